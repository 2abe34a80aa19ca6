// The program's entry point: reads the command line, points the profile
// service at the settings folder and runs what was asked for. Until the
// clock window exists, starting without options prints the clock's line once.
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/options.h"
#include "format/expand_format.h"
#include "platform/display/display_driver.h"
#include "platform/profile.h"
#include "settings/names.h"

namespace {

// Prints the display text without the space the expansion adds at each end.
int PrintExpansion(const char* format) {
    LoadNames();
    ExpandFormat(format != nullptr ? format : app.currentFormat, app.displayText);
    const char* text = app.displayText + 1;
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == ' ') --length;
    std::printf("%.*s\n", static_cast<int>(length), text);
    platform::SyncProfiles();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line = ParseCommandLine(argc, argv);
    if (line.configFolder != nullptr) platform::SetProfileFolder(line.configFolder);
    if (line.mode != CommandLine::Mode::Error && line.displayDriver != nullptr &&
        !platform::SelectDisplayDriver(line.displayDriver)) {
        std::fprintf(stderr, "devezar: no such display driver: %s (try 'devezar --help')\n", line.displayDriver);
        return 2;
    }
    switch (line.mode) {
        case CommandLine::Mode::Help:
            std::fputs(kUsage, stdout);
            return 0;
        case CommandLine::Mode::Version:
            std::printf("devezar %s\n", DEVEZAR_VERSION);
            return 0;
        case CommandLine::Mode::Error:
            std::fprintf(stderr, "devezar: %s: %s (try 'devezar --help')\n", line.error,
                         line.errorArgument);
            return 2;
        case CommandLine::Mode::Expand:
            return PrintExpansion(line.format);
        case CommandLine::Mode::Clock:
            break;
    }
    return PrintExpansion(nullptr);
}
