// Lines of a profile file: parsing, look-ups, edits and serialising.
// Every line the program writes is built by parsing its own text, so the
// lines in memory are always exactly what a fresh read of the file gives.
#include "platform/profile/profile_text.h"

#include <algorithm>
#include <unordered_set>

namespace platform {
namespace {

// Parse takes these bytes off before it splits lines, since a header on the first line would
// otherwise not begin with '[' and would be kept as an odd line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char character) { return character == ' ' || character == '\t'; }

// Only spaces and tabs go, so a stray CR stays part of the text. The result is a view into the
// same buffer, which Offset relies on.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Bytes outside A-Z pass through unchanged, so non-ASCII letters match only when their bytes are
// equal, whatever the locale.
char LowerAscii(char character) {
    return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a') : character;
}

bool SameName(std::string_view left, std::string_view right) {
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(),
                                                     [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

std::string LowerName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    return lower;
}

// The two names as the index of entries keys them, folded and joined by a
// line feed; nothing when they do not fit `room`, whose longest names are
// looked for by a scan.
constexpr size_t kFoldedNameRoom = 256;

std::optional<std::string_view> FoldedEntryName(std::string_view section, std::string_view key,
                                                char (&room)[kFoldedNameRoom]) {
    if (section.size() + 1 + key.size() > sizeof room) return std::nullopt;
    char* end = std::transform(section.begin(), section.end(), room, LowerAscii);
    *end++ = '\n';
    end = std::transform(key.begin(), key.end(), end, LowerAscii);
    return std::string_view(room, static_cast<size_t>(end - room));
}

// `part` must be a view into the buffer of `whole`, because the offset is the distance between the
// two pointers.
size_t Offset(std::string_view whole, std::string_view part) { return static_cast<size_t>(part.data() - whole.data()); }

// One pair of double quotes around a value keeps blanks at its ends that
// the trimming would drop; the quotes are not part of the value.
std::string_view Unquoted(std::string_view value) {
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value.remove_prefix(1);
        value.remove_suffix(1);
    }
    return value;
}

// A value that would lose something to the reader's trimming or unquoting
// is written inside quotes; any other value is written as it is.
std::string StoredValue(std::string_view value) {
    if (value.empty()) return {};
    // A quote at either end is guarded too: "a" with its own quotes is stored as ""a"", and
    // Unquoted takes off just the outer pair.
    bool guarded = IsBlank(value.front()) || IsBlank(value.back()) || value.front() == '"' || value.back() == '"';
    return guarded ? "\"" + std::string(value) + "\"" : std::string(value);
}

}  // namespace

bool SameProfileName(std::string_view left, std::string_view right) { return SameName(Trim(left), Trim(right)); }

std::string_view ProfileText::Line::Name() const { return std::string_view(text).substr(nameBegin, nameLength); }

std::string_view ProfileText::Line::EntryValue() const {
    return std::string_view(text).substr(valueBegin, valueLength);
}

ProfileText::Line ProfileText::ParseLine(std::string_view text, std::string_view end) {
    Line line;
    line.text = std::string(text);
    line.end = std::string(end);
    std::string_view whole = line.text;
    std::string_view content = Trim(whole);
    if (content.empty() || content.front() == ';') return line;
    if (content.front() == '[') {
        std::string_view name = content.substr(1);
        name = Trim(name.substr(0, name.find(']')));
        line.kind = LineKind::Section;
        line.nameBegin = Offset(whole, name);
        line.nameLength = name.size();
        return line;
    }
    size_t equals = content.find('=');
    if (equals == std::string_view::npos) return line;
    std::string_view key = Trim(content.substr(0, equals));
    if (key.empty()) return line;
    std::string_view value = Unquoted(Trim(content.substr(equals + 1)));
    line.kind = LineKind::Entry;
    line.nameBegin = Offset(whole, key);
    line.nameLength = key.size();
    line.valueBegin = value.empty() ? whole.size() : Offset(whole, value);
    line.valueLength = value.size();
    return line;
}

std::string_view ProfileText::SystemLineEnd() {
#if defined(_WIN32)
    return "\r\n";
#else
    return "\n";
#endif
}

namespace {

// The end of the line that begins the bytes: where its text stops and how
// many bytes its line end takes. A run of CRs before an LF is one line end
// (what a CR LF file gets from a tool that adds a CR to every LF); a CR
// with no LF after its run ends the line alone.
struct LineSplit {
    size_t textLength = 0;
    size_t endLength = 0;
};

LineSplit SplitLine(std::string_view bytes) {
    size_t stop = bytes.find_first_of("\r\n");
    if (stop == std::string_view::npos) return {bytes.size(), 0};
    size_t afterRun = bytes.find_first_not_of('\r', stop);
    if (afterRun != std::string_view::npos && bytes[afterRun] == '\n') return {stop, afterRun + 1 - stop};
    return {stop, 1};
}

// What new lines end with in a file whose first line end is `end`.
std::string_view NewLineEndLike(std::string_view end) {
    if (end == "\r") return "\r";
    return end.size() > 1 ? "\r\n" : "\n";
}

}  // namespace

ProfileText ProfileText::Parse(std::string_view bytes) {
    ProfileText profile;
    // Each byte order mark an editor put at the start is kept, and skipped.
    while (bytes.starts_with(kByteOrderMark)) {
        ++profile.byteOrderMarks;
        bytes.remove_prefix(kByteOrderMark.size());
    }
    bool lineEndSeen = false;
    while (!bytes.empty()) {
        LineSplit split = SplitLine(bytes);
        std::string_view end = bytes.substr(split.textLength, split.endLength);
        if (!lineEndSeen && !end.empty()) {
            profile.newLineEnd = NewLineEndLike(end);
            lineEndSeen = true;
        }
        profile.lines.push_back(ParseLine(bytes.substr(0, split.textLength), end));
        bytes.remove_prefix(split.textLength + split.endLength);
    }
    return profile;
}

std::string ProfileText::Serialise() const {
    std::string bytes;
    for (size_t mark = 0; mark < byteOrderMarks; ++mark) bytes += kByteOrderMark;
    for (const Line& line : lines) {
        bytes += line.text;
        bytes += line.end;
    }
    return bytes;
}

bool ProfileText::IsValidSectionName(std::string_view section) {
    // The explicit length 4 keeps the NUL in the set; a plain literal would stop before it. An
    // empty name is accepted.
    return section.find_first_of(std::string_view("]\r\n\0", 4)) == std::string_view::npos;
}

bool ProfileText::IsValidKeyName(std::string_view key) {
    // Trimming comes first because the reader trims too: " ;x" would read back as a comment.
    key = Trim(key);
    return !key.empty() && key.front() != ';' && key.front() != '[' &&
           key.find_first_of(std::string_view("=\r\n\0", 4)) == std::string_view::npos;
}

size_t ProfileText::SectionEnd(size_t header) const {
    size_t line = header + 1;
    while (line < lines.size() && lines[line].kind != LineKind::Section) ++line;
    return line;
}

void ProfileText::MakeEntryLines() const {
    if (entryLinesMade) return;
    entryLines.clear();
    std::string section;
    bool inSection = false;
    for (size_t index = 0; index < lines.size(); ++index) {
        const Line& line = lines[index];
        if (line.kind == LineKind::Section) {
            section = LowerName(line.Name());
            inSection = true;
        } else if (inSection && line.kind == LineKind::Entry) {
            entryLines.emplace(section + '\n' + LowerName(line.Name()), index);  // the first one stays
        }
    }
    entryLinesMade = true;
}

std::optional<size_t> ProfileText::FindEntry(std::string_view section, std::string_view key) const {
    section = Trim(section);
    key = Trim(key);
    char room[kFoldedNameRoom];
    std::optional<std::string_view> name = FoldedEntryName(section, key, room);
    if (!entryLinesMade || !name) return ScanForEntry(section, key);
    auto entry = entryLines.find(*name);
    if (entry == entryLines.end()) return std::nullopt;
    return entry->second;
}

std::optional<size_t> ProfileText::ScanForEntry(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (size_t index = 0; index < lines.size(); ++index) {
        const Line& line = lines[index];
        if (line.kind == LineKind::Section) {
            inSection = SameName(line.Name(), section);
        } else if (inSection && line.kind == LineKind::Entry && SameName(line.Name(), key)) {
            return index;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> ProfileText::Value(std::string_view section, std::string_view key) const {
    MakeEntryLines();
    std::optional<size_t> entry = FindEntry(section, key);
    if (!entry) return std::nullopt;
    return lines[*entry].EntryValue();
}

std::vector<std::string_view> ProfileText::SectionNames() const {
    std::vector<std::string_view> names;
    std::unordered_set<std::string> seen;
    for (const Line& line : lines) {
        // The set holds lower-case names for comparing, while the caller gets the spelling of the
        // first occurrence.
        if (line.kind == LineKind::Section && seen.insert(LowerName(line.Name())).second) {
            names.push_back(line.Name());
        }
    }
    return names;
}

std::vector<std::string_view> ProfileText::KeyNames(std::string_view section) const {
    section = Trim(section);
    std::vector<std::string_view> names;
    std::unordered_set<std::string> seen;
    bool inSection = false;
    for (const Line& line : lines) {
        if (line.kind == LineKind::Section) {
            inSection = SameName(line.Name(), section);
        } else if (inSection && line.kind == LineKind::Entry && seen.insert(LowerName(line.Name())).second) {
            names.push_back(line.Name());
        }
    }
    return names;
}

bool ProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
    // Both names are checked before anything changes, so a refused call leaves the lines as they
    // were.
    if (!IsValidSectionName(section) || !IsValidKeyName(key)) return false;
    section = Trim(section);
    key = Trim(key);
    std::string oneLine(value);
    // Line breaks are replaced before StoredValue looks at the ends: "a\n" becomes "a " and is
    // then quoted, so its blank survives the next read.
    std::replace(oneLine.begin(), oneLine.end(), '\r', ' ');
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    oneLine = StoredValue(oneLine);

    if (std::optional<size_t> entry = FindEntry(section, key)) {
        Line& line = lines[*entry];
        std::string existingKey(line.Name());
        // The file's spelling of the key and the line's own end stay, but blanks around the key
        // and value go: "  Key = 1" set to 2 becomes "Key=2".
        line = ParseLine(existingKey + "=" + oneLine, line.end);
        return true;
    }
    for (size_t index = 0; index < lines.size(); ++index) {
        if (lines[index].kind == LineKind::Section && SameName(lines[index].Name(), section)) {
            AppendEntry(index, key, oneLine);
            return true;
        }
    }
    AppendSection(section, key, oneLine);
    return true;
}

void ProfileText::AppendEntry(size_t header, std::string_view key, std::string_view value) {
    size_t end = SectionEnd(header);
    // The new entry goes after the last entry, or right below the header if there is none, so
    // trailing blanks and comments stay beneath it. With a header at 0, entries at 1 and 2 and a
    // blank at 3, it lands at 3.
    size_t position = header + 1;
    for (size_t index = header + 1; index < end; ++index) {
        if (lines[index].kind == LineKind::Entry) position = index + 1;
    }
    InsertLine(position, ParseLine(std::string(key) + "=" + std::string(value), newLineEnd));
}

void ProfileText::AppendSection(std::string_view section, std::string_view key, std::string_view value) {
    // A blank line sets the new section apart, unless the file is empty or already ends in one.
    if (!lines.empty() && !Trim(lines.back().text).empty()) {
        InsertLine(lines.size(), ParseLine("", newLineEnd));
    }
    InsertLine(lines.size(), ParseLine("[" + std::string(section) + "]", newLineEnd));
    InsertLine(lines.size(), ParseLine(std::string(key) + "=" + std::string(value), newLineEnd));
}

void ProfileText::InsertLine(size_t position, Line line) {
    // A last line without a line end gets one when something follows it.
    if (position > 0 && lines[position - 1].end.empty()) lines[position - 1].end = newLineEnd;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(position), std::move(line));
    JoinSplitLineEnds();
    entryLinesMade = false;
}

// In a file of mixed line ends an edit can put a line that ends in CRs
// alone before an empty line that ends in LF: read again, the two are one
// line end. They are joined here as the reader would join them, so that
// the lines stay what a fresh read gives.
void ProfileText::JoinSplitLineEnds() {
    auto onlyCarriageReturns = [](const std::string& end) {
        return !end.empty() && end.find_first_not_of('\r') == std::string::npos;
    };
    size_t kept = 0;
    for (size_t index = 0; index < lines.size(); ++index) {
        Line& line = lines[index];
        if (kept > 0 && onlyCarriageReturns(lines[kept - 1].end) && line.text.empty() &&
            line.end.find('\n') != std::string::npos) {
            lines[kept - 1].end += line.end;
            continue;
        }
        if (kept != index) lines[kept] = std::move(line);
        ++kept;
    }
    lines.resize(kept);
}

void ProfileText::RemoveKey(std::string_view section, std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    bool inSection = false;
    size_t kept = 0;
    for (size_t index = 0; index < lines.size(); ++index) {
        Line& line = lines[index];
        if (line.kind == LineKind::Section) inSection = SameName(line.Name(), section);
        bool doomed = inSection && line.kind == LineKind::Entry && SameName(line.Name(), key);
        if (!doomed) {
            if (kept != index) lines[kept] = std::move(line);
            ++kept;
        }
    }
    lines.resize(kept);
    JoinSplitLineEnds();
    entryLinesMade = false;
}

void ProfileText::RemoveSection(std::string_view section) {
    section = Trim(section);
    bool inSection = false;
    size_t kept = 0;
    for (size_t index = 0; index < lines.size(); ++index) {
        Line& line = lines[index];
        if (line.kind == LineKind::Section) inSection = SameName(line.Name(), section);
        if (!inSection) {
            if (kept != index) lines[kept] = std::move(line);
            ++kept;
        }
    }
    bool removedLast = kept < lines.size() && inSection;
    lines.resize(kept);
    entryLinesMade = false;
    if (removedLast) DropTrailingBlankLines();
    JoinSplitLineEnds();
}

void ProfileText::DropTrailingBlankLines() {
    // The kind test alone is not enough, as comments are of kind Other too; the loop stops at the
    // first one.
    while (!lines.empty() && lines.back().kind == LineKind::Other && Trim(lines.back().text).empty()) {
        lines.pop_back();
    }
}

}  // namespace platform
