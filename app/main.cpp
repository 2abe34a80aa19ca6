// The program's entry point: reads the command line, points the profile
// service at the settings folder, picks the display and hands over to
// WinMain; or prints the clock's line once for --expand, or every second
// for --follow.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/follow.h"
#include "app/options.h"
#include "app/winmain.h"
#include "format/expand_format.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/metrics.h"
#include "platform/profile.h"
#include "platform/program_names.h"
#include "platform/system.h"
#include "resources/resources.h"
#include "settings/names.h"
#include "settings/settings.h"
#include "state/app_state.h"

namespace {

// What was printed must reach its file: a full disk is a failure, said once.
int FinishOutput() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    std::fprintf(stderr, "devezar: cannot write the output: %s\n", std::strerror(errno));
    return 1;
}

// Prints the display text without the space the expansion adds at each end.
// Without a format of its own it shows the selected one of the settings.
// It only reads them: a first run's defaults stay in memory, and no folder
// or file is made.
int PrintExpansion(const char* format) {
    platform::SetProfilesReadOnly(true);
    if (format == nullptr) {
        LoadSettings();
        DeleteObject(app.backBrush);
        app.backBrush = HBRUSH{};
    }
    LoadNames();
    ExpandFormat(format != nullptr ? format : app.currentFormat, app.displayText);
    const char* text = app.displayText + 1;
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == ' ') --length;
    std::printf("%.*s\n", static_cast<int>(length), text);
    return FinishOutput();
}

// The scale factor from the command line (checked as it was read), else
// the environment, else the screen; false, and a line on standard error,
// for a bad DEVEZAR_SCALE.
bool ChooseScale(const CommandLine& line, double screenDpi) {
    const char* environment = platform::ProgramVariable("SCALE");
    platform::ScaleChoice choice = platform::ChooseScaleFactor(line.scale, environment, screenDpi);
    if (choice.badSource != nullptr) {
        std::fprintf(stderr, "devezar: %s must be a number from 0.5 to 4, not \"%s\"\n", choice.badSource,
                     line.scale != nullptr ? line.scale : environment);
        return false;
    }
    platform::SetScaleFactor(choice.factor);
    return true;
}

void SetDisplayVariable(const char* name) {
#ifdef _WIN32
    _putenv_s("DISPLAY", name);
#else
    setenv("DISPLAY", name, 1);
#endif
}

// The status line opens a display at the bar's first click, for the dialogs
// it opens: the one the command line or $DISPLAY names, as the clock would.
const CommandLine* followedLine = nullptr;

bool OpenDisplayForBar() {
    const char* driver = followedLine->displayDriver != nullptr ? followedLine->displayDriver
                                                                : platform::DefaultDisplayDriver();
    if (!platform::SelectDisplayDriver(driver, true)) return false;
    if (!ChooseScale(*followedLine, platform::ScreenDpi())) return false;
    InstallProgramResources();
    app.hInstance = HINSTANCE{1};
    return true;
}

int RunClock(const CommandLine& line) {
    if (line.displayDriver == nullptr && !platform::SelectDisplayDriver(platform::PreferredDisplayDriver())) return 1;
    if (!ChooseScale(line, platform::ScreenDpi())) return 2;
    InstallProgramResources();
    int exitCode = WinMain(HINSTANCE{1}, HINSTANCE{}, "", SW_SHOWNORMAL);
    platform::FlushProfiles();
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    platform::UseParentConsole();
#endif
    // Where the platform keeps our settings and cache, and the prefix of
    // the variables that steer it (DEVEZAR_SCALE, DEVEZAR_DRIVE_X).
    platform::SetProgramNames({.folder = "devezar", .variablePrefix = "DEVEZAR_"});
    CommandLine line = ParseCommandLine(argc, argv);
    if (line.configFolder != nullptr) platform::SetProfileFolder(line.configFolder);
    // A status line opens no display until a bar's click asks for a dialog.
    if (line.mode == CommandLine::Mode::Follow) {
        followedLine = &line;
        if (line.displayName != nullptr) SetDisplayVariable(line.displayName);
        return RunFollow(line.format, line.json, OpenDisplayForBar);
    }
    // A bad factor is refused before any display is opened.
    if (line.mode == CommandLine::Mode::Clock && !ChooseScale(line, 0)) return 2;
    // The X convention: the display named on the command line wins over
    // $DISPLAY, for us and for anything we start.
    if (line.displayName != nullptr) SetDisplayVariable(line.displayName);
    const char* driver = line.displayDriver;
    if (driver == nullptr && line.displayName != nullptr) driver = platform::DefaultDisplayDriver();
    if (line.mode == CommandLine::Mode::Clock) platform::ChooseStockFaces();
    if (line.mode != CommandLine::Mode::Error && driver != nullptr && !platform::SelectDisplayDriver(driver)) {
        std::fprintf(stderr, "devezar: no such display driver: %s (try 'devezar --help')\n", driver);
        return 2;
    }
    switch (line.mode) {
        case CommandLine::Mode::Help: WriteUsage(stdout); return FinishOutput();
        case CommandLine::Mode::Version: std::printf("devezar %s\n", DEVEZAR_VERSION); return FinishOutput();
        case CommandLine::Mode::Error:
            std::fprintf(stderr, "devezar: %s: %s (try 'devezar --help')\n", line.error, line.errorArgument);
            return 2;
        case CommandLine::Mode::Expand: return PrintExpansion(line.format);
        case CommandLine::Mode::Follow:
        case CommandLine::Mode::Clock: break;
    }
    return RunClock(line);
}
