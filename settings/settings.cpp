#include "settings/settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gdi.h"
#include "platform/profile.h"
#include "settings/settings_file.h"
#include "state/app_state.h"

namespace {

// What "Format7" of the main section reads as when the key is absent: the
// file has never been through a start, so the default formats are written.
constexpr UINT kFirstRunSentinel = 65013;

// The main section's key for the selected format's number shares its name
// with the section that holds the format list.
constexpr const char* kFormatNumberKey = "Format7";

constexpr int kPositionSize = 20;
constexpr int kColorSize = 10;
constexpr int kValueSize = 50;

// Reads the two numbers of "%d %d" the way sscanf would, but with strtol,
// whose out-of-range result is defined; a number that does not scan leaves
// its field as it is.
void LoadPosition() {
    char text[kPositionSize];
    if (GetPrivateProfileString(kMainSection, "Position", "0 0", text, kPositionSize, kSettingsFile) <= 0) return;
    int16_t* fields[] = {&app.posX, &app.posY};
    const char* cursor = text;
    for (int16_t* field : fields) {
        char* end = nullptr;
        long number = std::strtol(cursor, &end, 10);
        if (end == cursor) return;
        *field = static_cast<int16_t>(number);
        cursor = end;
    }
}

// Leading blanks and tabs, an optional sign, then digits up to the first other
// character; no digits give 0. The buffer holds at most nine characters, so
// the number cannot overflow.
int ParseColorNumber(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int number = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) number = number * 10 + (*text - '0');
    return negative ? -number : number;
}

void LoadColorIndex(const char* key, int16_t* index) {
    char text[kColorSize];
    if (GetPrivateProfileString(kMainSection, key, "", text, kColorSize, kSettingsFile) <= 0) return;
    *index = static_cast<int16_t>(((ParseColorNumber(text) % 16) + 16) % 16);
}

// LoadSettings is meant to run once, before the clock window's class exists.
// A brush left by an earlier call is deleted so a second call leaks nothing;
// were it already a registered class's background, DeleteObject would refuse
// and log, and the class would keep it.
void CreateBackBrush() {
    if (app.backBrush != HBRUSH{}) DeleteObject(app.backBrush);
    app.backBrush = CreateSolidBrush(Palette16[app.backColorIndex]);
}

void WriteDefaultFormats() {
    for (int i = 0; i < kDefaultFormatCount; ++i) {
        char key[12];  // any int in decimal
        std::snprintf(key, sizeof key, "%d", i + 1);
        WritePrivateProfileString(kFormatSection, key, DefaultFormats[i], kSettingsFile);
    }
}

void LoadFormatNumbered() {
    char key[12];  // any int in decimal
    std::snprintf(key, sizeof key, "%d", app.formatNumber);
    char format[kFormatSize];
    int length = GetPrivateProfileString(kFormatSection, key, "", format, kFormatSize, kSettingsFile);
    if (length > 0 && length < kFormatSize) std::memcpy(app.currentFormat, format, static_cast<size_t>(length) + 1);
}

void LoadFormat() {
    UINT number = GetPrivateProfileInt(kMainSection, kFormatNumberKey, kFirstRunSentinel, kSettingsFile);
    app.formatNumber = static_cast<int16_t>(number);
    if (number == kFirstRunSentinel) {
        WriteDefaultFormats();
        app.formatNumber = 1;
    }
    LoadFormatNumbered();
}

void LoadInteger(const char* key, uint16_t* field) {
    *field = static_cast<uint16_t>(GetPrivateProfileInt(kMainSection, key, *field, kSettingsFile));
}

void SaveNumber(const char* section, const char* key, int number) {
    char value[kValueSize];
    std::snprintf(value, sizeof value, "%d", number);
    WritePrivateProfileString(section, key, value, kSettingsFile);
}

void SaveNameTable(const char* section, const char (*slots)[kNameSize], int count) {
    for (int i = 1; i <= count; ++i) {
        char key[12];  // any int in decimal
        std::snprintf(key, sizeof key, "%d", i);
        WritePrivateProfileString(section, key, slots[i - 1], kSettingsFile);
    }
}

}  // namespace

void LoadSettings() {
    LoadPosition();
    LoadColors();
    CreateBackBrush();
    LoadFormat();
    LoadInteger("Beep", &app.beepCount);
    LoadInteger("Top", &app.alwaysOnTop);
    LoadInteger("Beep Type", &app.beepType);
    LoadInteger("Alarm Hour", &app.alarmHour);
    LoadInteger("Alarm Min", &app.alarmMinute);
}

void LoadColors() {
    LoadColorIndex("Text Color", &app.textColorIndex);
    LoadColorIndex("Back Color", &app.backColorIndex);
}

void LoadSelectedFormat() {
    UINT number = GetPrivateProfileInt(kMainSection, kFormatNumberKey, kFirstRunSentinel, kSettingsFile);
    if (number == kFirstRunSentinel) {
        // What the first start will write and select.
        app.formatNumber = 1;
        std::snprintf(app.currentFormat, kFormatSize, "%s", DefaultFormats[0]);
        return;
    }
    app.formatNumber = static_cast<int16_t>(number);
    LoadFormatNumbered();
}

void SaveSettings() {
    char position[kValueSize];
    std::snprintf(position, sizeof position, "%d %d", app.posX, app.posY);
    WritePrivateProfileString(kMainSection, "Position", position, kSettingsFile);
    SaveNumber(kMainSection, kFormatNumberKey, app.formatNumber);
    SaveNumber(kMainSection, "Beep", app.beepCount);
    SaveNumber(kMainSection, "Beep Type", app.beepType);
    SaveNumber(kMainSection, "Alarm Hour", app.alarmHour);
    SaveNumber(kMainSection, "Alarm Min", app.alarmMinute);
    SaveNumber(kMainSection, "Top", app.alwaysOnTop);
    SaveNumber(kMainSection, "Text Color", app.textColorIndex);
    SaveNumber(kMainSection, "Back Color", app.backColorIndex);
    char key[12];  // any int in decimal
    std::snprintf(key, sizeof key, "%d", app.formatNumber);
    WritePrivateProfileString(kFormatSection, key, app.currentFormat, kSettingsFile);
    SaveNameTable(kMonthsSection, app.monthNames, kMonthCount);
    SaveNameTable(kDaysSection, app.dayNames, kDayCount);
}
