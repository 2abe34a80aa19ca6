// The bar protocol's click events: one JSON object a line, which i3bar and
// swaybar write to the status line's standard input when the user clicks a
// block. Only the fields the status line acts on are kept; a line that is
// no such object is not a click.
#include <cstring>

#include "app/follow.h"

namespace {

class ClickScanner {
public:
    ClickScanner(const char* text, size_t length) : at(text), end(text + length) {}

    bool Scan(BarClick* click) {
        SkipBlanks();
        while (at < end && (*at == ',' || *at == '[')) {  // between the array's elements
            ++at;
            SkipBlanks();
        }
        if (!Take('{')) return false;
        SkipBlanks();
        if (Take('}')) return false;
        bool nameMatches = true;
        for (;;) {
            char key[16];
            if (!ReadString(key, sizeof key)) return false;
            SkipBlanks();
            if (!Take(':')) return false;
            SkipBlanks();
            if (!ReadValue(key, click, &nameMatches)) return false;
            SkipBlanks();
            if (Take('}')) break;
            if (!Take(',')) return false;
            SkipBlanks();
        }
        SkipBlanks();
        return at == end && nameMatches && click->button >= 1 && click->button <= 9;
    }

private:
    bool ReadValue(const char* key, BarClick* click, bool* nameMatches) {
        if (std::strcmp(key, "name") == 0) {
            char name[16];
            if (!ReadString(name, sizeof name)) return false;
            *nameMatches = std::strcmp(name, "devezar") == 0;
            return true;
        }
        int* number = std::strcmp(key, "button") == 0       ? &click->button
                      : std::strcmp(key, "x") == 0          ? &click->x
                      : std::strcmp(key, "y") == 0          ? &click->y
                      : std::strcmp(key, "relative_y") == 0 ? &click->relativeY
                      : std::strcmp(key, "height") == 0     ? &click->height
                                                            : nullptr;
        if (number != nullptr) return ReadInteger(number);
        return SkipValue();
    }

    // A string, kept up to `size` - 1 bytes (the rest is read and dropped);
    // an escape keeps the character after the backslash.
    bool ReadString(char* text, size_t size) {
        if (!Take('"')) return false;
        size_t length = 0;
        while (at < end && *at != '"') {
            if (*at == '\\' && ++at == end) return false;
            if (length + 1 < size) text[length++] = *at;
            ++at;
        }
        text[length] = '\0';
        return Take('"');
    }

    // A whole number that fits in six digits, with its sign; a fraction or
    // an exponent after it is read and dropped.
    bool ReadInteger(int* number) {
        bool negative = Take('-');
        int digits = 0;
        int value = 0;
        for (; at < end && *at >= '0' && *at <= '9'; ++at, ++digits)
            if (digits < 6) value = value * 10 + (*at - '0');
        if (digits == 0 || digits > 6) return false;
        while (at < end &&
               (*at == '.' || *at == 'e' || *at == 'E' || *at == '+' || *at == '-' || (*at >= '0' && *at <= '9')))
            ++at;
        *number = negative ? -value : value;
        return true;
    }

    // Any other value: a string, or a run of the characters of numbers and
    // words, or an array or object up to its matching bracket.
    bool SkipValue() {
        if (at < end && *at == '"') {
            char ignored[1];
            return ReadString(ignored, sizeof ignored);
        }
        if (at < end && (*at == '[' || *at == '{')) return SkipNested();
        const char* start = at;
        while (at < end && std::strchr(",}] \t\r", *at) == nullptr) ++at;
        return at != start;
    }

    bool SkipNested() {
        int depth = 0;
        while (at < end) {
            if (*at == '"') {
                char ignored[1];
                if (!ReadString(ignored, sizeof ignored)) return false;
                continue;
            }
            if (*at == '[' || *at == '{') ++depth;
            if (*at == ']' || *at == '}') --depth;
            ++at;
            if (depth == 0) return true;
        }
        return false;
    }

    void SkipBlanks() {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\r')) ++at;
    }

    bool Take(char expected) {
        if (at == end || *at != expected) return false;
        ++at;
        return true;
    }

    const char* at;
    const char* end;
};

}  // namespace

bool ParseBarClick(const char* line, size_t length, BarClick* click) {
    *click = BarClick{};
    return ClickScanner(line, length).Scan(click);
}
