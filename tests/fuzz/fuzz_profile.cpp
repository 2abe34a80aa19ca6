// Any bytes as a profile file: parsing, look-ups, edits and serialising must
// neither crash nor leak, an unedited file must come back byte for byte, and
// after any edit the text in memory must be what a fresh read of it gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile_text.h"
#include "platform/utf8.h"

namespace {

using platform::ProfileText;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Every value the file holds, read through its own section and key names.
void ReadEverything(const ProfileText& text) {
    for (std::string_view section : text.SectionNames()) {
        for (std::string_view key : text.KeyNames(section)) {
            std::optional<std::string_view> value = text.Value(section, key);
            Check(value.has_value());
            for (size_t limit : {size_t{0}, size_t{1}, size_t{9}, size_t{99}}) {
                Check(Utf8CutBytes(value->data(), value->size(), limit) <= limit);
            }
        }
    }
}

void CheckRereadMatches(const ProfileText& text, std::string_view section, std::string_view key) {
    std::string bytes = text.Serialise();
    ProfileText reread = ProfileText::Parse(bytes);
    Check(reread.Serialise() == bytes);
    Check(reread.Value(section, key) == text.Value(section, key));
}

// The names and the value of the edits come from the input's first line,
// split at tabs, so the fuzzer can reach valid and invalid names alike.
struct Edit {
    std::string_view section = "A";
    std::string_view key = "k";
    std::string_view value = "v";
};

Edit EditFrom(std::string_view bytes) {
    Edit edit;
    std::string_view line = bytes.substr(0, std::min<size_t>(bytes.find('\n'), 64));
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return edit;
    edit.section = line.substr(0, tab);
    line.remove_prefix(tab + 1);
    tab = line.find('\t');
    edit.key = line.substr(0, tab);
    if (tab != std::string_view::npos) edit.value = line.substr(tab + 1);
    return edit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ProfileText text = ProfileText::Parse(bytes);
    Check(text.Serialise() == bytes);
    ReadEverything(text);

    Edit edit = EditFrom(bytes);
    std::string before = text.Serialise();
    bool accepted = text.Set(edit.section, edit.key, edit.value);
    Check(accepted == (ProfileText::IsValidSectionName(edit.section) && ProfileText::IsValidKeyName(edit.key)));
    if (!accepted) Check(text.Serialise() == before);
    if (accepted) {
        // A read after a write gives the written value, blanks and quotes at
        // its ends included; only line breaks become spaces.
        std::string written(edit.value);
        std::replace(written.begin(), written.end(), '\r', ' ');
        std::replace(written.begin(), written.end(), '\n', ' ');
        Check(text.Value(edit.section, edit.key) == std::optional<std::string_view>(written));
    }
    CheckRereadMatches(text, edit.section, edit.key);

    std::vector<std::string_view> sections = text.SectionNames();
    if (!sections.empty()) {
        std::vector<std::string_view> keys = text.KeyNames(sections.front());
        if (!keys.empty()) {
            std::string section(sections.front());
            std::string key(keys.front());
            text.RemoveKey(section, key);
            Check(!text.Value(section, key).has_value());
            CheckRereadMatches(text, section, key);
        }
    }
    std::string section(edit.section);
    text.RemoveSection(section);
    Check(!text.Value(section, edit.key).has_value());
    CheckRereadMatches(text, section, edit.key);
    ReadEverything(text);
    return 0;
}
