// The text of one profile file as lines, with look-ups and edits on them.
// This unit knows nothing of files, folders or caching: it turns bytes into
// lines and lines back into bytes, so that everything a user put in the file
// (comments, blank lines, unknown sections, odd lines, the line ends and a
// byte order mark) comes back out unchanged, and only the lines an edit
// touches differ. The disk and cache layer (profile_store) and the fuzz
// target drive it on plain bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Section and key names match without regard to ASCII case and to blanks
// around them.
bool SameProfileName(std::string_view left, std::string_view right);

class ProfileText {
public:
    // A line ends in LF, in CR LF, in a run of CRs before an LF, or in a CR
    // alone, as files from other systems and old editors have them.
    static ProfileText Parse(std::string_view bytes);
    std::string Serialise() const;

    // Lines an edit adds end as the file's first line does (a run of CRs
    // before an LF as CR LF), or in a file without a line end as the
    // system's own text files do: CR LF on Windows, LF elsewhere.
    static std::string_view SystemLineEnd();

    // Names compare without regard to ASCII case, and blanks around the
    // names given here are dropped as they are in the file. With duplicate
    // sections or keys the first one in the file answers.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
    std::vector<std::string_view> SectionNames() const;
    std::vector<std::string_view> KeyNames(std::string_view section) const;

    // Refuses (false) a name that IsValidSectionName or IsValidKeyName
    // rejects. Line breaks in the value become spaces, so a value can never
    // add lines of its own to the file; a value with a blank or a double
    // quote at either end is stored inside double quotes, which Value()
    // takes off again.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Every duplicate goes, so that no older copy comes to light afterwards.
    void RemoveKey(std::string_view section, std::string_view key);
    void RemoveSection(std::string_view section);

    // Names that would read back as something else, or break the file into
    // other lines than the ones meant, are refused.
    static bool IsValidSectionName(std::string_view section);
    static bool IsValidKeyName(std::string_view key);

private:
    enum class LineKind { Section, Entry, Other };

    struct Line {
        LineKind kind = LineKind::Other;
        std::string end;  // the line's own end as it stands in the file, empty on a last line without one
        std::string text;
        // The section name or the key within `text`, and the value of an entry.
        size_t nameBegin = 0;
        size_t nameLength = 0;
        size_t valueBegin = 0;
        size_t valueLength = 0;

        std::string_view Name() const;
        std::string_view EntryValue() const;
    };

    static Line ParseLine(std::string_view text, std::string_view end);

    // The lines of each section are [header, next header); lines before the
    // first header belong to no section.
    size_t SectionEnd(size_t header) const;
    std::optional<size_t> FindEntry(std::string_view section, std::string_view key) const;
    std::optional<size_t> ScanForEntry(std::string_view section, std::string_view key) const;
    void MakeEntryLines() const;
    void AppendEntry(size_t header, std::string_view key, std::string_view value);
    void AppendSection(std::string_view section, std::string_view key, std::string_view value);
    void InsertLine(size_t position, Line line);
    void DropTrailingBlankLines();
    void JoinSplitLineEnds();

    // The line of each entry that answers for its section and key (the
    // first in the file), by the two names folded to lower case and joined
    // by a line feed, which no name holds. It is made by the first read
    // after an edit that added or removed lines, so a run of reads (the
    // setup dialog reads every stored format) costs one pass over the file
    // rather than one a read; edits look it up while it is there and scan
    // the lines otherwise.
    struct NameHash {
        using is_transparent = void;  // NOLINT(readability-identifier-naming): the standard library's name
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    mutable std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> entryLines;
    mutable bool entryLinesMade = false;

    std::vector<Line> lines;
    size_t byteOrderMarks = 0;
    std::string newLineEnd{SystemLineEnd()};
};

}  // namespace platform
