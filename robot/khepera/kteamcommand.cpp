/*
 * Exec sends, receives and checks the reply letter, in that order, and stops at the first failing
 * step; WheelCommands is arithmetic alone and needs no link.
 */
#include "robot/khepera/kteamcommand.h"

#include <cmath>

#include "comm/commlink.h"
#include "robot/motorvalue.h"

signed char KTeamCommand::Exec(CommLink* link, const wxString& command, wxString& reply)
{
    if (!link || command.empty())
        return ERR_SEND;
    const wxUniChar expected = wxString(command[0]).Lower()[0];
    if (link->SendString(command) != 0)
    {
        link->Synchronize();
        return ERR_SEND;
    }
    reply.clear();
    if (link->ReceiveString(reply) != 0)
    {
        link->Synchronize();
        return ERR_NO_REPLY;
    }
    if (!reply.empty() && reply[0] == expected)
        return 0;
    link->Synchronize();
    return ERR_WRONG_REPLY;
}

void KTeamCommand::WheelCommands(float* speeds, signed char& speedL, signed char& speedR)
{
    // For {0.5, -1, 0} the scale is 0.5 and the commands are 25 and -50.
    float scale = (speeds[2] + 1.0f) / 2.0f;
    // NaN needs its own test, since it compares false with both limits.
    if (std::isnan(scale) || scale < 0.0f)
        scale = 0.0f;
    else if (scale > 1.0f)
        scale = 1.0f;
    speeds[2] = scale;
    for (int wheel = 0; wheel < 2; ++wheel)
        speeds[wheel] = ClampUnit(speeds[wheel]) * scale;
    // Both values lie in [-1, 1]: the commands stay within -100 ... 100.
    speedL = (signed char)(int)(speeds[0] * 100.0f);
    speedR = (signed char)(int)(speeds[1] * 100.0f);
}
