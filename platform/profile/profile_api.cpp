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

// Names one after another, each with its NUL, the list ended by one more NUL.
// A name that does not fit is cut and ends the list. Returns the bytes
// written before the final NUL.
int CopyList(const std::vector<std::string_view>& names, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    size_t limit = static_cast<size_t>(size) - 1;  // the last byte is for the final NUL
    size_t position = 0;
    for (std::string_view name : names) {
        if (position >= limit) break;
        name = AsCText(name);
        size_t length = Utf8CutBytes(name.data(), name.size(), limit - position - 1);
        if (length == 0) break;
        std::memcpy(buffer + position, name.data(), length);
        buffer[position + length] = '\0';
        position += length + 1;
        if (length < name.size()) break;
    }
    buffer[position] = '\0';
    if (position + 1 < static_cast<size_t>(size)) buffer[position + 1] = '\0';
    return static_cast<int>(position);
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
    const char* fallback = defaultText != nullptr ? defaultText : "";
    if (profile == nullptr) {
        if (section == nullptr || key == nullptr) return platform::CopyList({}, buffer, size);
        return platform::CopyText(fallback, buffer, size);
    }
    const platform::ProfileText& text = profile->Text();
    if (section == nullptr) return platform::CopyList(text.SectionNames(), buffer, size);
    if (key == nullptr) return platform::CopyList(text.KeyNames(section), buffer, size);
    std::optional<std::string_view> value = text.Value(section, key);
    return platform::CopyText(value ? *value : std::string_view(fallback), buffer, size);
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
