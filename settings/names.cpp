/*
 * Fills the month and day name tables in app from numbered settings keys, offering each slot's
 * current text as the default.
 */
#include "settings/names.h"

#include <cstdio>
#include <cstring>

#include "platform/profile.h"
#include "settings/settings_file.h"
#include "state/app_state.h"

namespace {

void LoadNameTable(const char* section, char (*slots)[kNameSize], int count) {
    for (int i = 1; i <= count; ++i) {
        char key[12];  // any int in decimal
        std::snprintf(key, sizeof key, "%d", i);
        char name[kNameSize];
        int length = GetPrivateProfileString(section, key, slots[i - 1], name, kNameSize, kSettingsFile);
        // The longest accepted name, 29 bytes, fills the 30-byte slot exactly with its NUL.
        if (length > 0 && length < kNameSize) std::memcpy(slots[i - 1], name, static_cast<size_t>(length) + 1);
    }
}

}  // namespace

void LoadNames() {
    LoadNameTable(kMonthsSection, app.monthNames, kMonthCount);
    LoadNameTable(kDaysSection, app.dayNames, kDayCount);
}
