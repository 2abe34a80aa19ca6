/*
 * Prints printf-style warnings to standard error behind the program's name, with a count and a
 * quiet switch shared by the whole process.
 */
#include "platform/system/log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/system/machine.h"

namespace platform {
namespace {
int warnings = 0;
bool quiet = false;
}  // namespace

void Warn(const char* format, ...) {
    ++warnings;
    // Quiet stops only the output; the count has already gone up.
    if (quiet) return;
    std::va_list arguments;
    va_start(arguments, format);
    std::fprintf(stderr, "%s: ", machine::ProgramName());
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
}

int WarningCount() { return warnings; }

void SetWarningsQuiet(bool beQuiet) { quiet = beQuiet; }

}  // namespace platform
