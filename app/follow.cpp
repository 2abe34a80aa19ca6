// The status-line mode: the format engine on a one-second beat, with standard
// output in place of the clock window. Each second is one wait, a look at the
// settings file's identity, an expansion and one flushed write; nothing on
// that path touches the heap.
#include "app/follow.h"

#include <cerrno>
#include <cstring>

#include "format/expand_format.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "platform/utf8.h"
#include "settings/names.h"
#include "settings/settings.h"
#include "state/app_state.h"

namespace {

// The longest line: every byte of a display text escaped as \u00XX, and
// the block around it.
constexpr size_t kLineSize = 6 * kFormatSize + 64;

// A line under construction; what would pass its end is dropped.
struct LineWriter {
    char text[kLineSize];
    size_t length = 0;

    void Append(const char* bytes, size_t count) {
        if (count > kLineSize - length) count = kLineSize - length;
        std::memcpy(text + length, bytes, count);
        length += count;
    }
    void Append(const char* bytes) { Append(bytes, std::strlen(bytes)); }
};

// The display text without the space the expansion puts at each end.
void ShownText(const char** text, size_t* length) {
    *text = app.displayText + 1;
    *length = std::strlen(*text);
    if (*length > 0 && (*text)[*length - 1] == ' ') --*length;
}

// A bar reads one update a line: a line break inside the text would split it.
void AppendPlain(LineWriter& line, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        char character = (text[i] == '\n' || text[i] == '\r') ? ' ' : text[i];
        line.Append(&character, 1);
    }
}

void AppendJsonControl(LineWriter& line, unsigned char byte) {
    switch (byte) {
        case '\b': line.Append("\\b"); return;
        case '\f': line.Append("\\f"); return;
        case '\n': line.Append("\\n"); return;
        case '\r': line.Append("\\r"); return;
        case '\t': line.Append("\\t"); return;
        default: break;
    }
    static const char kHex[] = "0123456789abcdef";
    char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
    line.Append(escape, sizeof escape);
}

// JSON strings must be UTF-8: a byte that begins no valid sequence (a name
// typed in another code page) becomes U+FFFD, as the clock draws it.
void AppendJsonString(LineWriter& line, const char* text, size_t length) {
    for (size_t at = 0; at < length;) {
        unsigned char byte = static_cast<unsigned char>(text[at]);
        size_t bytes = Utf8CharacterBytes(text + at, length - at);
        if (byte == '"' || byte == '\\') {
            char escape[] = {'\\', static_cast<char>(byte)};
            line.Append(escape, sizeof escape);
        } else if (byte < 0x20) {
            AppendJsonControl(line, byte);
        } else if (bytes == 1 && byte >= 0x80) {
            line.Append("\xEF\xBF\xBD");
        } else {
            line.Append(text + at, bytes);
        }
        at += bytes;
    }
}

bool WriteAll(std::FILE* out, const LineWriter& line) {
    return std::fwrite(line.text, 1, line.length, out) == line.length && std::fflush(out) == 0;
}

int64_t NextWholeSecond() { return (platform::NowMilliseconds() / 1000 + 1) * 1000; }

// Until the next line is due: the start of the next second, or at once for
// a refresh signal. A reload signal reads the settings afresh (a file the
// reader cannot tell has changed, or one whose folder was swapped) and the
// wait goes on. False for a stop.
bool WaitForNextLine(const char* format) {
    int64_t deadline = NextWholeSecond();
    for (;;) {
        if (!platform::WaitUntil(deadline)) return false;
        platform::WakeSignal signal = platform::TakeWakeSignal();
        if (signal != platform::WakeSignal::Reload) return true;
        platform::DiscardProfiles();
        LoadFollowedSettings(format);
    }
}

// A reader that went away, or a stop that cut a write short, is the normal
// end of a status line; anything else is worth a word.
int EndAfterFailedWrite() {
    if (platform::WriteFailedForGoneReader() || platform::StopRequested()) return 0;
    std::fprintf(stderr, "devezar: cannot write the status line: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

void LoadFollowedSettings(const char* format) {
    const AppState fresh;
    std::memcpy(app.monthNames, fresh.monthNames, sizeof app.monthNames);
    std::memcpy(app.dayNames, fresh.dayNames, sizeof app.dayNames);
    LoadNames();
    if (format != nullptr) return;
    std::memcpy(app.currentFormat, fresh.currentFormat, sizeof app.currentFormat);
    LoadSelectedFormat();
}

bool WriteFollowOpening(std::FILE* out, bool json) {
    if (!json) return true;
    LineWriter line;
    line.Append("{\"version\":1}\n[\n");
    return WriteAll(out, line);
}

bool WriteFollowLine(std::FILE* out, const char* format, bool json, bool first) {
    if (platform::SyncProfiles()) LoadFollowedSettings(format);
    ExpandFormatQuietly(format != nullptr ? format : app.currentFormat, app.displayText);
    const char* text = nullptr;
    size_t length = 0;
    ShownText(&text, &length);
    LineWriter line;
    if (json) {
        line.Append(first ? "[{\"full_text\":\"" : ",[{\"full_text\":\"");
        AppendJsonString(line, text, length);
        line.Append("\",\"name\":\"devezar\"}]");
    } else {
        AppendPlain(line, text, length);
    }
    line.Append("\n");
    return WriteAll(out, line);
}

int RunFollow(const char* format, bool json) {
    platform::SetProfilesReadOnly(true);  // a status line only reads the settings
    platform::CatchStopSignals();
    platform::CatchWakeSignals();
    LoadFollowedSettings(format);
    if (!WriteFollowOpening(stdout, json)) return EndAfterFailedWrite();
    for (bool first = true;; first = false) {
        if (!WriteFollowLine(stdout, format, json, first)) return EndAfterFailedWrite();
        if (!WaitForNextLine(format)) return 0;
    }
}
