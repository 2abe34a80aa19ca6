/*
 * Turns the argument vector into one CommandLine in a single pass from left to right, and holds
 * the help text. The record keeps pointers into the argument strings, not copies, so those strings
 * must outlive it. Help and version end the pass on the spot; a mistake ends it through Failed,
 * which puts the message and the offending word in the record. Printing and acting on the mode are
 * left to the caller.
 */
#include "app/options.h"

#include <cstring>

#include "platform/metrics.h"

const char* const kUsage =
    "Usage: devezar [OPTION]...\n"
    "A small desktop clock that shows one line built from a format of $-variables.\n"
    "\n"
    "  --expand [FORMAT]   print the expansion of FORMAT (without FORMAT: the\n"
    "                      selected format) once and exit; --expand=FORMAT takes\n"
    "                      a format that begins with \"--\"\n"
    "  --follow [FORMAT]   print the expansion of FORMAT (or of the selected\n"
    "                      format) at once and then on every second, a line\n"
    "                      each, for a status bar, until stopped or until the\n"
    "                      reader goes; no window, no chime and no alarm\n"
    "  --json              with --follow: the JSON bar protocol of i3bar and\n"
    "                      swaybar\n"
    "  --config-dir DIR    keep devezar.ini in DIR instead of\n"
    "                      $XDG_CONFIG_HOME/devezar (else ~/.config/devezar)\n"
    "  --display-driver NAME\n"
    "                      the display to run on: win32 (the default on\n"
    "                      Windows), x11 (the default elsewhere, where it is\n"
    "                      built) or headless (in memory)\n"
    "  --display NAME      the X display to open (-display NAME too); without\n"
    "                      it, $DISPLAY\n"
    "  --scale F           draw everything F times as large (0.5 to 4, such as\n"
    "                      1.5); without it, $DEVEZAR_SCALE, else the screen's\n"
    "                      Xft.dpi (96 dpi is 1)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n";

namespace {

// An empty folder name would quietly stand for the default folder.
constexpr const char* kEmptyFolder = "option needs a folder, not an empty name";
constexpr const char* kBadScale = "the scale factor must be a number from 0.5 to 4";

// Only the verdict counts here: the record keeps the text, because the factor is chosen later
// among command line, environment and screen.
bool IsScale(const char* text) {
    double factor = 0;
    return platform::ParseScaleFactor(text, &factor);
}

// A text shorter than the prefix differs at its NUL, so the comparison stops there.
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Works on a copy of the record, so options read before the mistake stay set. Both pointers are
// stored as given and must outlive the call.
CommandLine Failed(CommandLine line, const char* error, const char* argument) {
    line.mode = CommandLine::Mode::Error;
    line.error = error;
    line.errorArgument = argument;
    return line;
}

}  // namespace

// Later options overwrite earlier ones field by field: "--expand $h --follow" ends in Follow mode,
// still with the format "$h".
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        bool hasNext = i + 1 < argc;
        // Returns at once, so later arguments go unchecked and "--json --help" still shows the
        // help; a mistake before it wins.
        if (std::strcmp(argument, "--help") == 0) {
            line.mode = CommandLine::Mode::Help;
            return line;
        } else if (std::strcmp(argument, "--version") == 0) {
            line.mode = CommandLine::Mode::Version;
            return line;
        } else if (std::strcmp(argument, "--expand") == 0) {
            line.mode = CommandLine::Mode::Expand;
            // The format is optional: a following word is taken unless it begins with "--", so
            // "-x" is a format. Stepping i past it keeps the loop from refusing it as a stray
            // argument.
            if (hasNext && !StartsWith(argv[i + 1], "--")) line.format = argv[++i];
        } else if (StartsWith(argument, "--expand=")) {
            line.mode = CommandLine::Mode::Expand;
            // Nothing after the "=" gives an empty format, which is not null and so does not
            // select the stored one.
            line.format = argument + std::strlen("--expand=");
        } else if (std::strcmp(argument, "--follow") == 0) {
            line.mode = CommandLine::Mode::Follow;
            if (hasNext && !StartsWith(argv[i + 1], "--")) line.format = argv[++i];
        } else if (StartsWith(argument, "--follow=")) {
            line.mode = CommandLine::Mode::Follow;
            line.format = argument + std::strlen("--follow=");
        } else if (std::strcmp(argument, "--json") == 0) {
            line.json = true;
        } else if (std::strcmp(argument, "--display-driver") == 0) {
            // A required value is whatever comes next, even a word that looks like an option:
            // "--display-driver --help" asks for a driver called "--help".
            if (!hasNext) return Failed(line, "option needs a driver name", argument);
            line.displayDriver = argv[++i];
        } else if (StartsWith(argument, "--display-driver=")) {
            line.displayDriver = argument + std::strlen("--display-driver=");
        } else if (std::strcmp(argument, "--display") == 0 || std::strcmp(argument, "-display") == 0) {
            if (!hasNext) return Failed(line, "option needs a display name", argument);
            line.displayName = argv[++i];
        } else if (StartsWith(argument, "--display=")) {
            line.displayName = argument + std::strlen("--display=");
        } else if (std::strcmp(argument, "--scale") == 0) {
            if (!hasNext) return Failed(line, "option needs a factor", argument);
            line.scale = argv[++i];
            // Reports the refused value, not the option's name.
            if (!IsScale(line.scale)) return Failed(line, kBadScale, line.scale);
        } else if (StartsWith(argument, "--scale=")) {
            line.scale = argument + std::strlen("--scale=");
            if (!IsScale(line.scale)) return Failed(line, kBadScale, line.scale);
        } else if (std::strcmp(argument, "--config-dir") == 0) {
            if (!hasNext) return Failed(line, "option needs a folder", argument);
            line.configFolder = argv[++i];
            if (line.configFolder[0] == '\0') return Failed(line, kEmptyFolder, argument);
        } else if (StartsWith(argument, "--config-dir=")) {
            line.configFolder = argument + std::strlen("--config-dir=");
            if (line.configFolder[0] == '\0') return Failed(line, kEmptyFolder, "--config-dir");
        } else if (std::strcmp(argument, "--") == 0) {
            // The end of the options; the clock takes no other arguments.
            if (hasNext) return Failed(line, "unexpected argument", argv[i + 1]);
        } else if (argument[0] != '-' || argument[1] == '\0') {
            // An empty argument or a lone "-" lands here too; the second character is read only
            // after a leading "-".
            return Failed(line, "unexpected argument", argument);
        } else {
            return Failed(line, "unknown option", argument);
        }
    }
    // Checked after the loop so that --json may stand before or after --follow.
    if (line.json && line.mode != CommandLine::Mode::Follow) return Failed(line, "option needs --follow", "--json");
    return line;
}
