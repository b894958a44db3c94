#ifndef MORAVEL_ROBOT_KHEPERA_KTEAMCOMMAND_H
#define MORAVEL_ROBOT_KHEPERA_KTEAMCOMMAND_H

#include <wx/string.h>

class CommLink;

// What the K-Team robots (the basic Khepera and the Koala) share: the one
// command-line exchange of their ASCII protocol and the scaling of a
// network's motor vector into two wheel commands.
class KTeamCommand
{
public:
    static constexpr signed char ERR_SEND = 1;
    static constexpr signed char ERR_NO_REPLY = 2;
    static constexpr signed char ERR_WRONG_REPLY = 3;

    // Sends `command` and receives one reply line into `reply`, exactly one
    // attempt. The reply must start with the command's first character in
    // lower case. 0 success; 1 the send failed (or there is no link); 2 no
    // reply line; 3 another letter. The link is synchronised after every
    // failure, so a late or stray reply cannot answer the next command.
    static signed char Exec(CommLink* link, const wxString& command, wxString& reply);

    // speeds[2], normally in [-1, 1], becomes a speed scale in [0, 1] (NaN
    // and values beyond are limited); each wheel is limited to [-1, 1] and
    // multiplied by the scale. The three values used are written back, and
    // the wheel commands are those values times 100, truncated toward zero.
    static void WheelCommands(float* speeds, signed char& speedL, signed char& speedR);
};

#endif
