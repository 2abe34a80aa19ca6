// The status-line mode: the format engine on a one-second beat, with standard
// output in place of the clock window. Each second is one wait, a look at the
// settings file's identity, an expansion and one flushed write; nothing on
// that path touches the heap.
#include "app/follow.h"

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

// A control character: C0, DEL, or C1 (U+0080 to U+009F, two bytes in
// UTF-8), which terminals and bars read as commands.
bool IsControl(const char* text, size_t bytes) {
    auto first = static_cast<unsigned char>(text[0]);
    if (bytes == 1) return first < 0x20 || first == 0x7F;
    return bytes == 2 && first == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0;
}

// A bar reads one update a line, and shows what it is given: a line break
// inside the text would split it, another control character would act on
// the bar or the terminal, and a byte that is not UTF-8 would be shown as
// the bar pleases. Each control character becomes a space and each stray
// byte U+FFFD, as the clock draws it.
void AppendPlain(LineWriter& line, const char* text, size_t length) {
    for (size_t at = 0; at < length;) {
        size_t bytes = Utf8CharacterBytes(text + at, length - at);
        if (IsControl(text + at, bytes)) line.Append(" ");
        else if (bytes == 1 && static_cast<unsigned char>(text[at]) >= 0x80) line.Append("\xEF\xBF\xBD");
        else line.Append(text + at, bytes);
        at += bytes;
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

// A colour of the palette as the bar protocol writes it, "#rrggbb".
void AppendColor(LineWriter& line, const char* key, int16_t index) {
    static const char kHex[] = "0123456789abcdef";
    COLORREF color = Palette16[index & 15];
    BYTE parts[] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    line.Append("\",\"");
    line.Append(key);
    line.Append("\":\"#");
    char digits[6];
    for (size_t i = 0; i < 3; ++i) {
        digits[2 * i] = kHex[parts[i] >> 4];
        digits[2 * i + 1] = kHex[parts[i] & 15];
    }
    line.Append(digits, sizeof digits);
}

// One block of the bar protocol: the text and the clock's colours; its
// markup is none, so that no text of a format or a name is read as Pango
// markup.
void AppendJsonBlock(LineWriter& line, const char* text, size_t length, bool first) {
    line.Append(first ? "[{\"full_text\":\"" : ",[{\"full_text\":\"");
    AppendJsonString(line, text, length);
    AppendColor(line, "color", app.textColorIndex);
    AppendColor(line, "background", app.backColorIndex);
    line.Append("\",\"markup\":\"none\",\"name\":\"devezar\"}]");
}

bool WriteAll(std::FILE* out, const LineWriter& line) {
    return std::fwrite(line.text, 1, line.length, out) == line.length && std::fflush(out) == 0;
}

}  // namespace

void LoadFollowedSettings(const char* format) {
    const AppState fresh;
    std::memcpy(app.monthNames, fresh.monthNames, sizeof app.monthNames);
    std::memcpy(app.dayNames, fresh.dayNames, sizeof app.dayNames);
    LoadNames();
    app.textColorIndex = fresh.textColorIndex;
    app.backColorIndex = fresh.backColorIndex;
    LoadColors();
    if (format != nullptr) return;
    std::memcpy(app.currentFormat, fresh.currentFormat, sizeof app.currentFormat);
    LoadSelectedFormat();
}

bool WriteFollowOpening(std::FILE* out, bool json) {
    if (!json) return true;
    LineWriter line;
    line.Append("{\"version\":1,\"click_events\":true}\n[\n");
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
        AppendJsonBlock(line, text, length, first);
    } else {
        AppendPlain(line, text, length);
    }
    line.Append("\n");
    return WriteAll(out, line);
}
