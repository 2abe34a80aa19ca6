// The command line: a table of options, one row each. Every option that
// takes a value takes it as the next word or after "=" in the same word,
// by the same rule; options come in any order, and the format of --expand
// or --follow may also stand on its own among or after them.
#include "app/options.h"

#include <cstring>
#include <initializer_list>

#include "platform/display.h"
#include "platform/metrics.h"

namespace {

// What a row does with its value: null, or an error and the word it is
// about.
struct Complaint {
    const char* error = nullptr;
    const char* argument = nullptr;
};

// The kind decides how ApplyOption looks for a value. A Value row accepts even a word that looks
// like an option, so "--display --json" takes "--json" as the display name, while a Format row
// leaves such a word for the loop.
enum class Takes {
    Nothing,
    Value,   // the next word, however it begins
    Format,  // optional: the next word unless it is an option
};

// `apply` receives null for a Nothing row and may receive null for a Format row. A Value row's
// `apply` always gets a string, perhaps an empty one, because ApplyOption fails first when no word
// is left. `missing` is read for Value rows only, so the other rows leave it null.
struct Option {
    const char* name;
    const char* alias;  // another spelling, or null
    Takes takes;
    const char* missing;  // said when a value is missing
    Complaint (*apply)(CommandLine& line, const char* value);
};

// An empty folder name would quietly stand for the default folder.
constexpr const char* kEmptyFolder = "option needs a folder, not an empty name";
constexpr const char* kBadScale = "the scale factor must be a number from 0.5 to 4";

// Only the verdict is used here. The parsed number is dropped, and the CommandLine keeps the text
// as it was typed.
bool IsScale(const char* text) {
    double factor = 0;
    return platform::ParseScaleFactor(text, &factor);
}

// The last mode given wins, but a null format leaves an earlier one in place: "--expand A
// --follow" ends in Follow mode with format A.
Complaint SetMode(CommandLine& line, CommandLine::Mode mode, const char* format) {
    line.mode = mode;
    if (format != nullptr) line.format = format;
    return {};
}

constexpr Option kOptions[] = {
    {"--help", nullptr, Takes::Nothing, nullptr,
     [](CommandLine& line, const char*) { return SetMode(line, CommandLine::Mode::Help, nullptr); }},
    {"--version", nullptr, Takes::Nothing, nullptr,
     [](CommandLine& line, const char*) { return SetMode(line, CommandLine::Mode::Version, nullptr); }},
    {"--expand", nullptr, Takes::Format, nullptr,
     [](CommandLine& line, const char* format) { return SetMode(line, CommandLine::Mode::Expand, format); }},
    {"--follow", nullptr, Takes::Format, nullptr,
     [](CommandLine& line, const char* format) { return SetMode(line, CommandLine::Mode::Follow, format); }},
    {"--json", nullptr, Takes::Nothing, nullptr,
     [](CommandLine& line, const char*) {
         // The need for --follow can't be checked here, since --follow may come later on the line;
         // Finish checks it.
         line.json = true;
         return Complaint{};
     }},
    {"--config-dir", nullptr, Takes::Value, "option needs a folder",
     [](CommandLine& line, const char* folder) {
         line.configFolder = folder;
         // The complaint names the option, because the value at fault is empty and would show
         // nothing.
         return folder[0] == '\0' ? Complaint{kEmptyFolder, "--config-dir"} : Complaint{};
     }},
    {"--display-driver", nullptr, Takes::Value, "option needs a driver name",
     [](CommandLine& line, const char* name) {
         line.displayDriver = name;
         return Complaint{};
     }},
    {"--display", "-display", Takes::Value, "option needs a display name",
     [](CommandLine& line, const char* name) {
         line.displayName = name;
         return Complaint{};
     }},
    {"--scale", nullptr, Takes::Value, "option needs a factor",
     [](CommandLine& line, const char* factor) {
         line.scale = factor;
         // Here the complaint names the value itself, as the word that was typed is what explains
         // the error.
         return IsScale(factor) ? Complaint{} : Complaint{kBadScale, factor};
     }},
};

// The row that `argument` names, alone or as "NAME=VALUE" (then `value`
// points after the "=").
const Option* FindOption(const char* argument, const char** value) {
    *value = nullptr;
    // The order of the rows doesn't matter, although "--display" is a prefix of
    // "--display-driver": a name matches only when the word ends right after it or goes on with
    // "=". For "--display-driver" the character after "--display" is "-", so that row is passed
    // over.
    for (const Option& option : kOptions) {
        for (const char* name : {option.name, option.alias}) {
            if (name == nullptr) continue;
            size_t length = std::strlen(name);
            if (std::strncmp(argument, name, length) != 0) continue;
            if (argument[length] == '\0') return &option;
            // The value points into the argument itself. "--scale=" yields an empty string and not
            // null, so it counts as a value given, and the next word isn't taken in its place.
            if (argument[length] == '=') {
                *value = argument + length + 1;
                return &option;
            }
        }
    }
    return nullptr;
}

// Any word beginning with "--" counts, even an unknown one or "--" alone, so that a mistyped
// option after --expand is reported and not taken as the format. The lookup adds "-display", which
// has a single dash; another word such as "-x" can still be a format.
bool IsOption(const char* word) {
    const char* value = nullptr;
    return std::strncmp(word, "--", 2) == 0 || FindOption(word, &value) != nullptr;
}

// Works on a copy, so callers can assign the result back to the line they passed. Fields set
// before the fault keep their values.
CommandLine Failed(CommandLine line, const char* error, const char* argument) {
    line.mode = CommandLine::Mode::Error;
    line.error = error;
    line.errorArgument = argument;
    return line;
}

// Runs one option's row at argv[*at], taking its value from the next word
// where it takes one there; false, with the line failed, for a fault.
bool ApplyOption(CommandLine& line, const Option& option, const char* inlineValue, int argc, const char* const* argv,
                 int* at) {
    // Kept before the index moves on, so that an error names the option and not its value.
    const char* argument = argv[*at];
    const char* value = inlineValue;
    bool hasNext = *at + 1 < argc;
    if (option.takes == Takes::Nothing && value != nullptr) {
        line = Failed(line, "option takes no value", argument);
        return false;
    }
    if (option.takes == Takes::Value && value == nullptr) {
        if (!hasNext) {
            line = Failed(line, option.missing, argument);
            return false;
        }
        // Moving the caller's index makes the parsing loop step over the value, which would
        // otherwise be read again as an argument.
        value = argv[++*at];
    }
    if (option.takes == Takes::Format && value == nullptr && hasNext && !IsOption(argv[*at + 1])) value = argv[++*at];
    Complaint complaint = option.apply(line, value);
    if (complaint.error == nullptr) return true;
    line = Failed(line, complaint.error, complaint.argument);
    return false;
}

// A word that is no option: the format of --expand or --follow, wherever
// it stands; one only.
bool TakeWord(CommandLine& line, const char** word, const char* argument) {
    // The word is only remembered, as the --expand or --follow it belongs to may come after it.
    if (*word == nullptr) {
        *word = argument;
        return true;
    }
    line = Failed(line, "unexpected argument", argument);
    return false;
}

// The checks that need the whole line, run once every argument is read. In "--expand A B" the
// option takes A, so B is left as the word and is refused because a format is already set. In
// Clock mode any such word is refused.
CommandLine Finish(CommandLine line, const char* word) {
    bool formatted = line.mode == CommandLine::Mode::Expand || line.mode == CommandLine::Mode::Follow;
    if (word != nullptr && (!formatted || line.format != nullptr)) return Failed(line, "unexpected argument", word);
    if (word != nullptr) line.format = word;
    if (line.json && line.mode != CommandLine::Mode::Follow) return Failed(line, "option needs --follow", "--json");
    return line;
}

}  // namespace

// Parsing stops at the first fault. The result's strings point into `argv` or at literals, so
// `argv` must outlive it.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    const char* word = nullptr;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const char* value = nullptr;
        const Option* option = optionsEnded ? nullptr : FindOption(argument, &value);
        if (option != nullptr) {
            if (!ApplyOption(line, *option, value, argc, argv, &i)) return line;
            // Returns without Finish, so later arguments aren't looked at and "--json --help"
            // still shows the help.
            if (line.mode == CommandLine::Mode::Help || line.mode == CommandLine::Mode::Version) return line;
        } else if (!optionsEnded && std::strcmp(argument, "--") == 0) {
            // From here on each argument is a plain word, even a second "--". "--expand -- -x"
            // thus gives the format "-x".
            optionsEnded = true;
        } else if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
            // A lone "-" and an empty argument also come here as words.
            if (!TakeWord(line, &word, argument)) return line;
        } else {
            return Failed(line, "unknown option", argument);
        }
    }
    return Finish(line, word);
}

// The text is written by hand apart from the list of drivers, so a new row in kOptions needs its
// lines here too.
void WriteUsage(std::FILE* out) {
    std::fputs(
        "Usage: devezar [OPTION]... [FORMAT]\n"
        "A small desktop clock that shows one line built from a format of $-variables.\n"
        "\n"
        "  --expand [FORMAT]   print the expansion of FORMAT (without FORMAT: the\n"
        "                      selected format) once and exit; --expand=FORMAT takes\n"
        "                      a format that begins with \"--\"\n"
        "  --follow [FORMAT]   print the expansion of FORMAT (or of the selected\n"
        "                      format) at once and then on every second, a line\n"
        "                      each, for a status bar, until stopped or until the\n"
        "                      reader goes; no window, no chime and no alarm;\n"
        "                      SIGUSR1 prints a line at once, SIGHUP reads the\n"
        "                      settings again\n"
        "  --json              with --follow: the JSON bar protocol of i3bar and\n"
        "                      swaybar\n"
        "  --config-dir DIR    keep devezar.ini in DIR instead of\n"
        "                      $XDG_CONFIG_HOME/devezar (else ~/.config/devezar)\n"
        "  --display-driver NAME\n"
        "                      the display to run on:\n",
        out);
    // Names are padded to ten columns to line up the descriptions. The driver at index 0 is the
    // one marked as the default.
    for (int i = 0; i < platform::DisplayDriverCount(); ++i) {
        const platform::DisplayDriverInfo& driver = platform::DisplayDriverAt(i);
        std::fprintf(out, "                        %-10s%s%s\n", driver.name, driver.description,
                     i == 0 ? " (the default)" : "");
    }
    std::fputs(
        "  --display NAME      the X display to open (-display NAME too); without\n"
        "                      it, $DISPLAY\n"
        "  --scale F           draw everything F times as large (0.5 to 4, such as\n"
        "                      1.5); without it, $DEVEZAR_SCALE, else the screen's\n"
        "                      Xft.dpi (96 dpi is 1) or the Wayland output's scale\n"
        "  --help              show this help and exit\n"
        "  --version           show the version and exit\n"
        "\n"
        "FORMAT may also stand after the options (after \"--\" when it begins with\n"
        "\"-\"). A line holds at most 99 bytes (about 33 CJK characters): the rest\n"
        "is cut. An option's value is the next word, or follows \"=\" in the same word.\n",
        out);
}
