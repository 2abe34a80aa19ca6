// The scale factor and the fixed metrics it scales.
#include "platform/metrics.h"

#include "platform/program_names.h"

#include <cmath>
#include <cstring>

namespace platform {
namespace {

// SetScaleFactor keeps this in range, and each metric reads it anew, so a change shows at the next
// call but not in sizes a caller has already stored.
double factor = 1.0;

// Digits, optionally a point and more digits; nothing else.
bool ParseDecimal(const char* text, const char** end, double* value) {
    // Parsing stops at the first character that does not fit and hands its position back in end,
    // so the caller judges what follows. "1.25" gives 1 + 2 * 0.1 + 5 * 0.01, while ".5" and "1."
    // fail and leave both outputs untouched.
    const char* c = text;
    double whole = 0;
    int digits = 0;
    for (; *c >= '0' && *c <= '9'; ++c, ++digits) whole = whole * 10 + (*c - '0');
    if (digits == 0) return false;
    if (*c == '.') {
        ++c;
        double place = 0.1;
        int decimals = 0;
        for (; *c >= '0' && *c <= '9'; ++c, ++decimals, place /= 10) whole += (*c - '0') * place;
        if (decimals == 0) return false;
    }
    *end = c;
    *value = whole;
    return true;
}

}  // namespace

void SetScaleFactor(double value) {
    // Written as a negation so that NaN, which fails every comparison, also becomes the minimum.
    if (!(value >= kMinScaleFactor)) value = kMinScaleFactor;
    if (value > kMaxScaleFactor) value = kMaxScaleFactor;
    factor = value;
}

double ScaleFactor() { return factor; }

// Halves round away from zero: 17 pixels at a factor of 1.5 are 25.5 and become 26.
int ScaledPixels(int pixels) { return static_cast<int>(std::lround(pixels * factor)); }

int ScaledLine(int pixels) {
    int scaled = ScaledPixels(pixels);
    // A positive width never rounds away to nothing, so thin lines stay visible; zero and negative
    // widths pass through.
    return pixels > 0 && scaled < 1 ? 1 : scaled;
}

bool ParseScaleFactor(const char* text, double* result) {
    if (text == nullptr) return false;
    const char* end = nullptr;
    double value = 0;
    // The number must take up the whole text, so "1.5x" is refused.
    if (!ParseDecimal(text, &end, &value) || *end != '\0') return false;
    if (value < kMinScaleFactor || value > kMaxScaleFactor) return false;
    *result = value;
    return true;
}

double DpiFromResources(const char* resources) {
    if (resources == nullptr) return 0;
    static const char kName[] = "Xft.dpi:";
    for (const char* line = resources; *line != '\0';) {
        // The name counts only at the start of a line, and the first such line decides: a
        // malformed value there gives 0 without a look at later lines.
        if (std::strncmp(line, kName, sizeof kName - 1) == 0) {
            const char* value = line + sizeof kName - 1;
            while (*value == ' ' || *value == '\t') ++value;
            const char* end = nullptr;
            double dpi = 0;
            if (!ParseDecimal(value, &end, &dpi)) return 0;
            while (*end == ' ' || *end == '\t') ++end;
            return (*end == '\n' || *end == '\0') && dpi > 0 ? dpi : 0;
        }
        const char* next = std::strchr(line, '\n');
        if (next == nullptr) break;
        line = next + 1;
    }
    return 0;
}

ScaleChoice ChooseScaleFactor(const char* option, const char* environment, double screenDpi) {
    ScaleChoice choice;
    // The option outranks the environment, which outranks the screen. A bad value is reported in
    // badSource and does not fall through to the next source.
    if (option != nullptr) {
        if (!ParseScaleFactor(option, &choice.factor)) choice.badSource = "--scale";
        return choice;
    }
    if (environment != nullptr && environment[0] != '\0') {
        // Static, so a pointer to it outlives the call; if the name cannot be built, the initial
        // text remains.
        static char variable[64] = "the environment";
        ProgramVariableName("SCALE", variable, sizeof variable);
        if (!ParseScaleFactor(environment, &choice.factor)) choice.badSource = variable;
        return choice;
    }
    if (screenDpi > 0) {
        // A screen's figure is clamped into range, where a typed one would be refused.
        double fromScreen = screenDpi / kReferenceDpi;
        if (fromScreen < kMinScaleFactor) fromScreen = kMinScaleFactor;
        if (fromScreen > kMaxScaleFactor) fromScreen = kMaxScaleFactor;
        choice.factor = fromScreen;
    }
    return choice;
}

int BorderWidth() { return ScaledLine(1); }
int DialogFrameWidth() { return ScaledLine(4); }
int CaptionPadding() { return ScaledLine(3); }
int CheckBoxSize() { return ScaledPixels(12); }
int CheckBoxTextGap() { return ScaledPixels(4); }
int ScrollBarWidth() { return ScaledPixels(17); }
int IconSize() { return ScaledPixels(32); }
int ListRowIndent() { return ScaledPixels(2); }

}  // namespace platform
