// The program's command line.
#pragma once

#include <cstdio>

struct CommandLine {
    enum class Mode { Clock, Expand, Follow, Help, Version, Error };
    Mode mode = Mode::Clock;
    const char* format = nullptr;         // --expand or --follow FORMAT; null: the selected format
    bool json = false;                    // --json: --follow speaks the bar protocol
    const char* configFolder = nullptr;   // --config-dir DIR
    const char* displayDriver = nullptr;  // --display-driver NAME
    const char* displayName = nullptr;    // --display NAME (or -display NAME): the X display
    const char* scale = nullptr;          // --scale F: the window system's scale factor
    const char* error = nullptr;          // what was wrong, for Mode::Error
    const char* errorArgument = nullptr;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// Writes the text of --help, with the display drivers of this build.
void WriteUsage(std::FILE* out);
