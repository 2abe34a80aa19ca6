// The program's own names, which the platform uses where it keeps files or
// reads its environment; it has none of its own. Free of the classic types,
// so that the files written for Windows may include it too.
#pragma once

#include <cstddef>

namespace platform {

// The program's own names, told once at start-up before anything else of
// the platform runs: the folder its settings and its cache are kept in
// (under $XDG_CONFIG_HOME and $XDG_CACHE_HOME, on Windows %APPDATA%), and
// the prefix of the environment variables that steer the platform (PREFIX
// SCALE, PREFIX DRIVE_X). Until it is told, the platform has no settings or
// cache folder of its own and reads no such variable.
struct ProgramNames {
    const char* folder = "";
    const char* variablePrefix = "";
};
void SetProgramNames(const ProgramNames& names);  // copies them
const char* ProgramFolderName();                  // "" until told
// The variable's name, prefix and `suffix` ("SCALE"), NUL-terminated in
// `name`; false, and nothing written, untold or when it does not fit.
bool ProgramVariableName(const char* suffix, char* name, size_t size);
// Its value; null when it is unset or empty, or untold.
const char* ProgramVariable(const char* suffix);

}  // namespace platform
