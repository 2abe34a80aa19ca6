// The classic profile calls on top of the cache: argument checks, the copy
// into the caller's byte buffer and the integer reading. Everything here
// works on the cached text and never touches the disk itself.
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/profile.h"
#include "platform/profile/profile_store.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// A value handed to C code ends at its first NUL, as the caller will see it.
std::string_view AsCText(std::string_view text) { return text.substr(0, text.find('\0')); }

int CopyText(std::string_view text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    std::string_view shown = AsCText(text);
    size_t length = Utf8CutBytes(shown.data(), shown.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// Names one after another, each with its NUL, the list ended by one more NUL;
// returns the bytes before that last NUL. A list that does not fit is cut
// (its last name on a character boundary) and ends with two NULs at the
// buffer's end, and the answer is then the size less 2, as a caller that
// tests for the cut expects.
int CopyList(const std::vector<std::string_view>& names, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    size_t whole = static_cast<size_t>(size);
    size_t needed = 1;
    for (std::string_view name : names) needed += AsCText(name).size() + 1;
    if (needed > whole) {
        std::memset(buffer, 0, whole);
        size_t room = whole > 2 ? whole - 2 : 0;
        size_t position = 0;
        for (std::string_view name : names) {
            if (position >= room) break;
            name = AsCText(name);
            size_t length = Utf8CutBytes(name.data(), name.size(), room - position);
            std::memcpy(buffer + position, name.data(), length);
            position += length + 1;
        }
        return static_cast<int>(room);
    }
    size_t position = 0;
    for (std::string_view name : names) {
        name = AsCText(name);
        std::memcpy(buffer + position, name.data(), name.size());
        position += name.size();
        buffer[position++] = '\0';
    }
    buffer[position] = '\0';
    if (position + 1 < whole) buffer[position + 1] = '\0';
    return static_cast<int>(position);
}

// A default loses its trailing blanks, as a value in the file does.
std::string_view TrimmedDefault(const char* defaultText) {
    std::string_view text = defaultText != nullptr ? defaultText : "";
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Leading decimal digits with an optional minus sign, kept to 16 bits as the
// classic interface returns them: "-1" reads as 65535. Blanks before the
// number (kept by quotes) are skipped, as they always were without quotes.
UINT ParseProfileInteger(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    UINT value = 0;
    for (char character : text) {
        if (character < '0' || character > '9') break;
        value = static_cast<UINT>(value * 10 + (character - '0'));
    }
    return negative ? static_cast<UINT>(-value) : value;
}

}  // namespace
}  // namespace platform

int GetPrivateProfileString(const char* section, const char* key, const char* defaultText, char* buffer, int size,
                            const char* fileName) {
    platform::CachedProfile* profile = platform::FindProfile(fileName);
    std::string_view fallback = platform::TrimmedDefault(defaultText);
    if (profile == nullptr) {
        if (section == nullptr || key == nullptr) return platform::CopyList({}, buffer, size);
        return platform::CopyText(fallback, buffer, size);
    }
    const platform::ProfileText& text = profile->Text();
    if (section == nullptr) return platform::CopyList(text.SectionNames(), buffer, size);
    if (key == nullptr) return platform::CopyList(text.KeyNames(section), buffer, size);
    std::optional<std::string_view> value = text.Value(section, key);
    return platform::CopyText(value ? *value : fallback, buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName) {
    UINT fallback = static_cast<UINT>(defaultValue);
    platform::CachedProfile* profile = platform::FindProfile(fileName);
    if (profile == nullptr || section == nullptr || key == nullptr) return fallback;
    std::optional<std::string_view> value = profile->Text().Value(section, key);
    if (!value) return fallback;
    return platform::ParseProfileInteger(platform::AsCText(*value));
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName) {
    platform::CachedProfile* profile = platform::FindProfile(fileName);
    if (profile == nullptr) return FALSE;
    if (section == nullptr) {
        // All three null is the classic way to ask for the cache to be
        // flushed: what is pending is written, and what another process
        // wrote to the file since it was last looked at is read now.
        if (key != nullptr || value != nullptr) return FALSE;
        platform::SyncProfiles();
        profile->Refresh();
        return TRUE;
    }
    if (key == nullptr) {
        profile->RemoveSection(section);
        return TRUE;
    }
    if (value == nullptr) {
        profile->RemoveKey(section, key);
        return TRUE;
    }
    return profile->Set(section, key, value) ? TRUE : FALSE;
}
