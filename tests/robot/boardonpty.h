#ifndef MORAVEL_TESTS_ROBOT_BOARDONPTY_H
#define MORAVEL_TESTS_ROBOT_BOARDONPTY_H

#include <string>
#include <vector>

#include "comm/serialport.h"
#include "support/scriptedboard.h"

// A scripted packet board on the far end of a pseudo-terminal and the
// serial port that reaches it, with short waits, so that a silent board
// costs a fraction of a second. Start the board once its script is set.
struct BoardOnPty
{
    BoardOnPty() : board(ScriptedBoard::PTY) { Reach(port); }

    // Sets `serial` up for the board: its device and short waits (the port
    // waits up to 50 of them for a reply: a quarter of a second).
    void Reach(SerialPort& serial) const
    {
        SerialTimeouts t;
        t.readIntervalMs = 5;
        t.readTotalMs = 5;
        serial.SetCommPort(board.DevicePath());
        serial.SetTimeouts(t);
    }

    // "p0 p1 ..." for `count` values from `first` in steps of `step` (modulo 256).
    static std::string Series(int count, int first, int step)
    {
        std::vector<unsigned char> bytes;
        for (int i = 0; i < count; ++i)
            bytes.push_back((unsigned char)(first + i * step));
        return ScriptedBoard::Hex(std::string(bytes.begin(), bytes.end()));
    }

    ScriptedBoard board;
    SerialPort port;
};

#endif
