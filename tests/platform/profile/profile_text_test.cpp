// The profile parser on bytes: what look-ups find in odd files, where edits
// put their lines, and that everything else in the file comes back unchanged.
#include "platform/profile/profile_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/utf8.h"

namespace {

using platform::ProfileText;
using namespace std::string_literals;

// That is 1,048,576 characters with no line end, equals sign or bracket, so as a line it is one
// the parser skips, and as a whole file it is a single line without an end.
const std::string kLongLine(1 << 20, 'x');

// New files are written as the system's text files are.
#if defined(_WIN32)
const std::string kNative = "\r\n";
#else
const std::string kNative = "\n";
#endif

// The file is a std::string so that it can hold NUL bytes; a literal with NULs needs the s suffix,
// or the conversion from const char* stops at the first one. In expected, nullopt means the key is
// not found, while "" means it is there with an empty value.
struct LookupCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(ProfileTextTest, LookUps) {
    const LookupCase cases[] = {
        {"plain", "[A]\nk=v\n", "A", "k", "v"},
        {"names ignore ASCII case", "[Kez-TIME]\nBeep=1\n", "KEZ-time", "bEEP", "1"},
        {"blanks around names and values", "  [ A ]  \n\t k \t=  v  w \t\n", "A", "k", "v  w"},
        {"blanks around the names asked for", "[A]\nk=v\n", " A ", "\tk ", "v"},
        {"empty value is a value", "[A]\nk=\n", "A", "k", ""},
        {"quotes keep blanks", "[A]\nk = \"  v \" \n", "A", "k", "  v "},
        {"one pair of quotes only", "[A]\nk=\"\"v\"\"\n", "A", "k", "\"v\""},
        {"a lone quote stays", "[A]\nk=\"\n", "A", "k", "\""},
        {"quotes inside stay", "[A]\nk=a \"b\" c\n", "A", "k", "a \"b\" c"},
        {"value keeps its own equals signs", "[A]\nk=a=b\n", "A", "k", "a=b"},
        {"comment line", "[A]\n;k=v\n  ; k=w\n", "A", "k", std::nullopt},
        {"CRLF", "[A]\r\nk=v\r\n", "A", "k", "v"},
        {"byte order mark", "\xEF\xBB\xBF[A]\nk=v", "A", "k", "v"},
        {"text after the bracket", "[A] ; the main one\nk=v\n", "A", "k", "v"},
        {"other sections' keys", "[A]\nj=1\n[B]\nk=v\n", "A", "k", std::nullopt},
        {"keys before any section", "k=v\n[A]\n", "A", "k", std::nullopt},
        {"line without equals skipped", "[A]\nk\nk v\nk=v\n", "A", "k", "v"},
        {"empty key is no key", "[A]\n=v\n", "A", "", std::nullopt},
        {"duplicate key: first wins", "[A]\nk=1\nK=2\n", "A", "k", "1"},
        {"duplicate sections: first key wins", "[A]\nk=1\n[a]\nk=2\n", "A", "k", "1"},
        {"duplicate sections read as one", "[A]\nj=0\n[B]\nk=3\n[a]\nk=2\n", "A", "k", "2"},
        {"binary garbage and NULs", "\xFF\xFE\0[A\0\n[A]\n\x80\x81\0\n\0=\0\nk=v\n"s, "A", "k", "v"},
        {"two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
        {"CR alone ends a line", "[A]\rk=v\rj=w\r", "A", "j", "w"},
        {"a run of CRs before LF is one line end", "[A]\r\r\nk=v\r\r\r\nj=w\r\r\n", "A", "k", "v"},
        {"line ends mixed", "[A]\rk=v\r\n[B]\nj=w", "B", "j", "w"},
        {"megabyte line", "[A]\n" + kLongLine + "\nk=v\n", "A", "k", "v"},
        {"megabyte value", "[A]\nk=" + kLongLine + "\n", "A", "k", kLongLine},
    };
    for (const LookupCase& test : cases) {
        ProfileText text = ProfileText::Parse(test.file);
        std::optional<std::string_view> value = text.Value(test.section, test.key);
        // The value comes back as a view that owns nothing, so it is copied while text is still
        // alive. Testing the optional first keeps a missing key apart from an empty value.
        std::optional<std::string> got = value ? std::optional<std::string>(*value) : std::nullopt;
        EXPECT_EQ(got, test.expected) << test.name;
    }
}

TEST(ProfileTextTest, SerialisingAnUneditedFileGivesItsBytesBack) {
    // These cover what a parser could easily tidy by accident: a missing last line end, blanks
    // around the equals sign, doubled byte order marks, runs of CR and NUL bytes.
    const std::string files[] = {
        "",
        "\xEF\xBB\xBF",
        "[A]\nk=v",
        "[A]\r\nk = v \r\n\r\n; note\r\n",
        "mixed\r\nends\nand\rlone CR\n\n\n",
        "\xEF\xBB\xBF\xEF\xBB\xBF[A]\r\r\nk=v\r\r\r",
        "[A]\rk=v\r\r;\r\r\n\r",
        "\0\xFF\n[\n]\n=\n==\n"s,
        kLongLine,
    };
    for (const std::string& file : files) {
        // Without an edit not even a last line end is added: "[A]\nk=v" comes back as it was,
        // though adding a key after such a line does give it one.
        EXPECT_EQ(ProfileText::Parse(file).Serialise(), file);
    }
}

// The edit works on the parsed text in place and may make several calls; after is the whole file
// expected once they have all run.
struct EditCase {
    const char* name;
    std::string before;
    std::function<void(ProfileText&)> edit;
    std::string after;
};

TEST(ProfileTextTest, Edits) {
    // A new key goes straight after the last key line of its section, not at the section's end. In
    // the second case z=3 lands below x=1, so the comment and blank line leading up to [B] stay
    // with [B].
    const EditCase cases[] = {
        {"replace keeps the key's spelling, neighbours and line ends", "; top\r\n[A]\r\nBeep = 1\r\ny=2\r\n",
         [](ProfileText& text) { text.Set("a", "BEEP", "9"); }, "; top\r\n[A]\r\nBeep=9\r\ny=2\r\n"},
        {"new key after the section's last key, before its blank lines", "[A]\nx=1\n; about B\n\n[B]\ny=2\n",
         [](ProfileText& text) { text.Set("A", "z", "3"); }, "[A]\nx=1\nz=3\n; about B\n\n[B]\ny=2\n"},
        {"new key in a section without keys", "[A]\n\n[B]\n", [](ProfileText& text) { text.Set("A", "z", "3"); },
         "[A]\nz=3\n\n[B]\n"},
        {"new section after a blank line, last line given its end", "[A]\nx=1",
         [](ProfileText& text) { text.Set("B", "y", "2"); }, "[A]\nx=1\n\n[B]\ny=2\n"},
        {"a file of CR line ends gets CR lines", "[A]\rk=v\r; end\r",
         [](ProfileText& text) {
             // The first call adds inside an existing section, above the trailing comment; the
             // second finds no [B] and appends a blank line, the header and the key. Both must
             // pick up the lone CR from the file.
             text.Set("A", "j", "1");
             text.Set("B", "y", "2");
         },
         "[A]\rk=v\rj=1\r; end\r\r[B]\ry=2\r"},
        {"CRs before LF: new lines end in CR LF", "[A]\r\r\nk=v\r\r\n",
         [](ProfileText& text) { text.Set("A", "j", "1"); }, "[A]\r\r\nk=v\r\r\nj=1\r\n"},
        {"CR lines before an empty LF line read as one line end", "[A]\n[B]\rk=v\r\n\n",
         [](ProfileText& text) { text.RemoveKey("B", "k"); }, "[A]\n[B]\r\n"},
        {"a last line without its end gets the file's", "[A]\rk=v", [](ProfileText& text) { text.Set("A", "j", "1"); },
         "[A]\rk=v\rj=1\r"},
        {"new lines take the file's line end", "[A]\r\nx=1\r\n",
         [](ProfileText& text) {
             text.Set("A", "w", "0");
             text.Set("B", "y", "2");
         },
         "[A]\r\nx=1\r\nw=0\r\n\r\n[B]\r\ny=2\r\n"},
        {"first section of an empty file: the system's line end", "",
         [](ProfileText& text) { text.Set(" A ", " x ", "1"); }, "[A]" + kNative + "x=1" + kNative},
        {"a file without a line end: the system's", "; note", [](ProfileText& text) { text.Set("A", "x", "1"); },
         "; note" + kNative + kNative + "[A]" + kNative + "x=1" + kNative},
        {"byte order marks kept", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\n", [](ProfileText& text) { text.Set("A", "x", "1"); },
         "\xEF\xBB\xBF\xEF\xBB\xBF[A]\nx=1\n"},
        {"empty value kept", "[A]\nx=1\n", [](ProfileText& text) { text.Set("A", "x", ""); }, "[A]\nx=\n"},
        {"line breaks in a value become spaces", "[A]\n",
         [](ProfileText& text) { text.Set("A", "x", "1\r\n[B]\nk=v"); }, "[A]\nx=1  [B] k=v\n"},
        {"lines the parser skips are kept", "junk\n[A]\n???\nx=1\n\x01\x02\n",
         [](ProfileText& text) { text.Set("A", "x", "2"); }, "junk\n[A]\n???\nx=2\n\x01\x02\n"},
        {"removing a section removes all of that name", "[A]\nx=1\n\n[B]\ny=2\n\n[a]\nz=3\n",
         [](ProfileText& text) { text.RemoveSection("A"); }, "[B]\ny=2\n"},
        {"removing a key removes every duplicate", "[A]\nx=1\nX=2\nw=0\n[B]\nx=3\n[a]\n x =4\n",
         [](ProfileText& text) { text.RemoveKey("A", "x"); }, "[A]\nw=0\n[B]\nx=3\n[a]\n"},
        {"removing what is absent changes nothing", "[A]\nx=1\n",
         [](ProfileText& text) {
             // Three ways to be absent: a key missing from a section that exists, a section that
             // does not exist although its key name occurs under [A], and a whole section.
             text.RemoveKey("A", "y");
             text.RemoveKey("B", "x");
             text.RemoveSection("C");
         },
         "[A]\nx=1\n"},
        {"a list rewritten in order after removing its section", "[F]\n1=a\n2=b\n3=c\n\n[K]\nk=1\n",
         [](ProfileText& text) {
             // Set replaces only the key it names, so without this removal 3=c would survive the
             // shorter list. Removing the section also means that the first Set creates [F] anew
             // at the end of the file, and the second adds below it, so the order of calls becomes
             // the order of lines.
             text.RemoveSection("F");
             text.Set("F", "1", "x");
             text.Set("F", "2", "y");
         },
         "[K]\nk=1\n\n[F]\n1=x\n2=y\n"},
    };
    for (const EditCase& test : cases) {
        ProfileText text = ProfileText::Parse(test.before);
        test.edit(text);
        std::string after = text.Serialise();
        EXPECT_EQ(after, test.after) << test.name;
        // What is in memory after an edit is what a fresh read would give,
        // line for line: a further edit of either gives the same bytes.
        ProfileText reread = ProfileText::Parse(after);
        EXPECT_EQ(reread.Serialise(), after) << test.name;
        // Equal bytes do not prove equal lines. After k is removed from "[B]\rk=v\r\n\n", the CR
        // of the header meets the LF of the empty line; kept as two lines in memory they would
        // serialise the same, but the next key would go between them, while a fresh read sees one
        // CR LF. The list holds pointers so that the edits reach the two objects themselves.
        for (ProfileText* copy : {&text, &reread}) {
            copy->Set("B", "again", "1");
            copy->RemoveKey("A", "x");
        }
        EXPECT_EQ(text.Serialise(), reread.Serialise()) << test.name;
    }
}

TEST(ProfileTextTest, ValueAfterEditMatchesAFreshRead) {
    ProfileText text = ProfileText::Parse("[A]\nx=1\n");
    // Blanks around an unquoted value are dropped on reading, so this one survives the round trip
    // only if the written line protects them, as a pair of quotes does.
    text.Set("A", "x", "  padded  ");
    // Value must give the text as written, with a space for the line break, and not the string
    // passed in; a raw break would leave "lines" on a line of its own.
    text.Set("A", "y", "two\nlines");
    ProfileText reread = ProfileText::Parse(text.Serialise());
    for (const char* key : {"x", "y"}) {
        EXPECT_EQ(text.Value("A", key), reread.Value("A", key)) << key;
    }
    // The loop only shows that both reads agree; these fixed values rule out both being wrong in
    // the same way.
    EXPECT_EQ(text.Value("A", "x"), "  padded  ");
    EXPECT_EQ(text.Value("A", "y"), "two lines");
}

// Reads between edits that add, move and remove lines find what a fresh
// parse of the same text finds, duplicates and any case included.
TEST(ProfileTextTest, ReadsBetweenEditsMatchAFreshRead) {
    // [A] and [a] read as one section: x is in both parts, so the first one hides "dup", while z
    // is found only in the later part.
    ProfileText text = ProfileText::Parse("[A]\nx=1\n[b]\nx=2\ny=3\n[a]\nx=dup\nz=4\n");
    // The names vary in case and blanks, and some are absent at first, so that look-ups also cover
    // keys that appear or vanish as the edits go on.
    const std::pair<const char*, const char*> names[] = {{"A", "x"}, {" a ", "Z"}, {"B", "x"},  {"b", "y"},
                                                         {"C", "w"}, {"A", "new"}, {"b", "new"}};
    // The edits run in this order on the same text, each building on the last. The empty one comes
    // first so that the file is also compared before any change.
    const std::function<void()> edits[] = {
        [] {},
        [&] { text.Set("A", "new", "5"); },    // a line inside the first section moves the rest
        [&] { text.Set("a", "X", "first"); },  // the first duplicate changes in place
        [&] { text.RemoveKey("A", "x"); },     // every copy goes, the later one too
        [&] { text.Set("C", "w", "6"); },      // a new section at the end
        [&] { text.RemoveSection("b"); },
        [&] { text.Set("b", "new", "7"); },
        [&] { text.Set(std::string(300, 's'), "k", "long"); },  // names too long for the index
    };
    for (const auto& edit : edits) {
        edit();
        ProfileText reread = ProfileText::Parse(text.Serialise());
        // Looking up all the names after every edit means that a position remembered from before
        // the edit would show up as a difference from the fresh parse.
        for (auto [section, key] : names)
            EXPECT_EQ(text.Value(section, key), reread.Value(section, key)) << text.Serialise() << section << key;
    }
    EXPECT_EQ(text.Value(std::string(300, 's'), "K"), "long");
    EXPECT_EQ(text.Value("a", "z"), "4");
    // Had RemoveKey taken only the first x, the "dup" in the later [a] would now be found.
    EXPECT_EQ(text.Value("a", "x"), std::nullopt);
}

TEST(ProfileTextTest, NamesThatWouldBreakTheFileAreRefused) {
    // Written out, these would read back as something else: key "a=b" with value "v" would become
    // key a with value "b=v", a leading semicolon makes a comment, and a line break splits the
    // line. " [k" shows that a leading blank does not hide the bracket.
    const std::pair<const char*, const char*> refused[] = {
        {"a]b", "k"}, {"a\nb", "k"}, {"a\rb", "k"}, {"A", "a=b"}, {"A", ""},
        {"A", "  "},  {"A", "a\nb"}, {"A", "a\rb"}, {"A", ";k"},  {"A", " [k"},
    };
    for (auto [section, key] : refused) {
        ProfileText text = ProfileText::Parse("[A]\nk=1\n");
        EXPECT_FALSE(text.Set(section, key, "v")) << section << " / " << key;
        // A refused Set must leave no trace, such as a header for a section that was about to be
        // created.
        EXPECT_EQ(text.Serialise(), "[A]\nk=1\n") << section << " / " << key;
    }
    // A text that was never parsed accepts edits as an empty file does. An empty section name is
    // allowed, unlike an empty key, and brackets or semicolons are refused only where they would
    // change how the line reads: "k;[x" starts with neither.
    ProfileText text;
    EXPECT_TRUE(text.Set("", "k", "v"));
    EXPECT_TRUE(text.Set("a[b;c", "k;[x", "v"));
    EXPECT_EQ(text.Value("a[b;c", "k;[x"), "v");
}

TEST(ProfileTextTest, ListsNameEachSectionAndKeyOnceInFileOrder) {
    // The second [MONTHS] adds only key 3, as its 2 repeats an earlier key; the comment and the
    // line without an equals sign give no key. The spelling listed is that of the first header.
    ProfileText text = ProfileText::Parse(
        "[Months]\n1=Jan\n2=Feb\n[Days]\n1=Sun\n[MONTHS]\n3=Mar\n2=Dup\n; 4=x\nnone\n");
    auto sections = text.SectionNames();
    // ASSERT ends the test here on a wrong size, so that the indexing below cannot run past the
    // end.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0], "Months");
    EXPECT_EQ(sections[1], "Days");
    auto keys = text.KeyNames("months");
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], "1");
    EXPECT_EQ(keys[1], "2");
    EXPECT_EQ(keys[2], "3");
    EXPECT_TRUE(text.KeyNames("Absent").empty());
}

}  // namespace
