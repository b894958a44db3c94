#ifndef MORAVEL_ARENA_WORLDLOADER_H
#define MORAVEL_ARENA_WORLDLOADER_H

#include <string>

#include "arena/world.h"

// Reads world files (the format is described in worldloader.cpp and by
// WorldFormatHelp). Result codes: 0 loaded, 1 the file cannot be read,
// 2 a line is not understood, 3 a required item is missing or the items
// contradict each other. `error` receives a one-line message naming the
// file, the line and what to change.
class WorldLoader
{
public:
    static signed char LoadFile(const std::string& path, World& world, std::string& error);
    static signed char Parse(const std::string& text, const std::string& sourceName, World& world, std::string& error);
};

// The world-file format as printed by --help.
const char* WorldFormatHelp();

#endif
