// The classic profile calls as the settings code uses them: defaults,
// buffer cuts, integers, lists, and the names and values they refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/profile.h"
#include "tests/platform/profile/profile_fixture.h"

namespace {

using namespace std::string_literals;

// Runs text, integer and list calls against one small settings file in the fixture's temporary
// folder. A write changes the cached copy, which the next read sees at once, and reaches the disk
// at SyncProfiles, so a test syncs before it looks at the file. DiscardProfiles then empties the
// cache, so that the next read parses the file anew. The fixture's Read checks for a NUL at the
// returned length and cuts the text there, so a list read through it shows its names' own NULs but
// not the closing one.
class ProfileApiTest : public ProfileFixture {};

TEST_F(ProfileApiTest, AbsentKeysGiveTheDefaults) {
    EXPECT_EQ(Read("KEZ-Time", "Position", "0 0", 20), "0 0");
    // Without a buffer the answer is 0, not the length of the default.
    EXPECT_EQ(GetPrivateProfileString("KEZ-Time", "Position", "0 0", nullptr, 20, "test.ini"), 0);
    EXPECT_EQ(Read("KEZ-Time", "Text Color", "", 10), "");
    // A null default counts as an empty one.
    EXPECT_EQ(Read("KEZ-Time", "Text Color", nullptr, 10), "");
    EXPECT_EQ(GetPrivateProfileInt("KEZ-Time", "Format7", 65013, "test.ini"), 65013);
    // The answer has sixteen bits, so a default of -1 comes back as 65535.
    EXPECT_EQ(GetPrivateProfileInt("KEZ-Time", "Beep", -1, "test.ini"), 65535);
    // Reading alone must not create the file.
    EXPECT_FALSE(std::filesystem::exists(folder.File("test.ini")));
}

// No sync comes between, so both the text and the integer read must be answered from the pending
// changes.
TEST_F(ProfileApiTest, ReadAfterWriteSeesTheWrite) {
    EXPECT_TRUE(WritePrivateProfileString("Format7", "1", "$h2:$n2", "test.ini"));
    EXPECT_TRUE(WritePrivateProfileString("KEZ-Time", "Format7", "1", "test.ini"));
    EXPECT_EQ(Read("Format7", "1", "", 100), "$h2:$n2");
    EXPECT_EQ(GetPrivateProfileInt("KEZ-Time", "Format7", 65013, "test.ini"), 1);
    EXPECT_TRUE(WritePrivateProfileString("Format7", "1", "$s2", "test.ini"));
    EXPECT_EQ(Read("Format7", "1", "", 100), "$s2");
}

// An empty value is there: the text read is empty and the number 0; only
// an absent key gives the defaults.
TEST_F(ProfileApiTest, EmptyValueIsKeptAndReadsAsEmptyAndZero) {
    WritePrivateProfileString("Holidays", "2", ".14.", "test.ini");
    // The key has a value first, so this shows that an empty text replaces it; only a null value
    // removes the key.
    WritePrivateProfileString("Holidays", "2", "", "test.ini");
    EXPECT_EQ(Read("Holidays", "2", "fallback", 99), "");
    EXPECT_EQ(GetPrivateProfileInt("Holidays", "2", 7, "test.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Holidays", "3", 7, "test.ini"), 7u);
    // A null key asks for the names in the section, and a key with an empty value is still among
    // them.
    EXPECT_EQ(Read("Holidays", nullptr), "2\0"s);
    platform::SyncProfiles();
    EXPECT_EQ(folder.Read("test.ini"), Native("[Holidays]\n2=\n"));
}

TEST_F(ProfileApiTest, RemovingASectionAndRewritingItReplacesTheList) {
    for (const char* key : {"1", "2", "3"}) WritePrivateProfileString("Format7", key, key, "test.ini");
    WritePrivateProfileString("KEZ-Time", "Beep", "1", "test.ini");
    // A null key drops the whole section. Without this the old key 3 would outlive the shorter
    // list written next.
    EXPECT_TRUE(WritePrivateProfileString("Format7", nullptr, nullptr, "test.ini"));
    WritePrivateProfileString("Format7", "1", "b", "test.ini");
    WritePrivateProfileString("Format7", "2", "c", "test.ini");
    EXPECT_EQ(Read("Format7", "3", "", 100), "");
    EXPECT_EQ(Read("Format7", nullptr),
              "1\0"
              "2\0"s);
    platform::SyncProfiles();
    // The rewritten section is a new one, so it lands after KEZ-Time, set off by a blank line, and
    // not at its old place.
    EXPECT_EQ(folder.Read("test.ini"), Native("[KEZ-Time]\nBeep=1\n\n[Format7]\n1=b\n2=c\n"));
}

TEST_F(ProfileApiTest, NullValueRemovesTheKey) {
    // The key stands twice: were only the first removed, the read below would find 3 instead of
    // the default.
    folder.Write("test.ini", "[A]\nx=1\ny=2\nx=3\n");
    EXPECT_TRUE(WritePrivateProfileString("A", "x", nullptr, "test.ini"));
    EXPECT_EQ(Read("A", "x", "gone"), "gone");
    EXPECT_EQ(Read("A", "y"), "2");
}

// Blanks before the number are skipped and a minus is taken, but a plus is not. The result wraps
// at sixteen bits: 70000 - 65536 = 4464, and -24 gives 65536 - 24 = 65512. A value with no digits
// is 0, not the default 99, because the key exists.
TEST_F(ProfileApiTest, IntegersReadLeadingDigitsAsSixteenBits) {
    struct Case {
        const char* value;
        UINT expected;
    };
    const Case cases[] = {
        {"12", 12},     {"  7  ", 7},     {"12abc", 12},   {"abc", 0}, {"-", 0},   {"+5", 0}, {"-1", 65535},
        {"-24", 65512}, {"65013", 65013}, {"70000", 4464}, {"007", 7}, {"1 2", 1}, {"", 0},
    };
    for (const Case& test : cases) {
        WritePrivateProfileString("A", "n", test.value, "test.ini");
        EXPECT_EQ(GetPrivateProfileInt("A", "n", 99, "test.ini"), test.expected) << test.value;
    }
    WritePrivateProfileString("A", "n", "-1", "test.ini");
    // INT is signed and as wide as UINT here, so the cast turns 65535 back into -1.
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileInt("A", "n", 0, "test.ini")), -1);
}

// What is written reads back the same, from memory at once and from the
// file in a later run; hand-edited blanks around a bare value still go.
TEST_F(ProfileApiTest, ValuesSurviveTheRoundTripThroughTheFile) {
    // Values whose outer blanks or quotes could be lost or misread when the line is parsed again.
    const char* values[] = {
        "  $h2:$n2  ", " lead",  "trail\t", "   ", "\"",    "\"\"", "\"quoted\"",
        "say \"hi\"",  "\"open", "close\"", "",    "plain", " \" ",
    };
    for (size_t i = 0; i < std::size(values); ++i) {
        WritePrivateProfileString("A", std::to_string(i).c_str(), values[i], "test.ini");
        EXPECT_EQ(Read("A", std::to_string(i).c_str()), values[i]) << "in memory: [" << values[i] << "]";
    }
    // The order matters: the sync puts the values on disk before the cache is emptied, so the
    // second loop can only be answered from the file.
    platform::SyncProfiles();
    platform::DiscardProfiles();
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(Read("A", std::to_string(i).c_str()), values[i]) << "from the file: [" << values[i] << "]";
    }
    folder.Write("test.ini", "[KEZ-Time]\nBeep = 1 \nPosition =\t10 20\t\n");
    platform::DiscardProfiles();
    EXPECT_EQ(GetPrivateProfileInt("KEZ-Time", "Beep", 5, "test.ini"), 1u);
    EXPECT_EQ(Read("KEZ-Time", "Position"), "10 20");
}

// The size counts the closing NUL, so 4 leaves three bytes for text. With size 3 the two free
// bytes would hold "a" and half of é, so only "a" is given. Bytes that form no character are cut
// one by one.
TEST_F(ProfileApiTest, StringReadsCutToTheBufferOnCharacterBoundaries) {
    struct Case {
        const char* value;
        int size;
        std::string expected;
    };
    const Case cases[] = {
        {"abcdef", 4, "abc"},
        {"abc", 4, "abc"},
        {"abc", 1, ""},
        {"a\xC3\xA9z", 3, "a"},  // é does not fit in two bytes
        {"a\xC3\xA9z", 4, "a\xC3\xA9"},
        {"\xFF\xFE\xFD", 3, "\xFF\xFE"},
    };
    for (const Case& test : cases) {
        WritePrivateProfileString("A", "s", test.value, "test.ini");
        EXPECT_EQ(Read("A", "s", "", test.size), test.expected) << test.value << " " << test.size;
    }
    // The default is cut to the buffer just as a stored value is.
    EXPECT_EQ(Read("A", "absent", "0 0", 2), "0");

    char untouched[4] = "xyz";
    // With size 0 not even the closing NUL may be written.
    EXPECT_EQ(GetPrivateProfileString("A", "s", "", untouched, 0, "test.ini"), 0);
    EXPECT_STREQ(untouched, "xyz");
}

TEST_F(ProfileApiTest, ListsAreNulSeparatedEndedByASecondNul) {
    // Alpha and alpha are one section: it is listed once, under its first spelling, and its keys
    // are joined in file order.
    folder.Write("test.ini", "[Alpha]\nfirst=1\nsecond=2\n[Beta]\n[alpha]\nthird=3\n");
    char buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    // The answer counts each name's own NUL but not the closing one: 6 for Alpha and 5 for Beta
    // make 11.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buffer, 64, "test.ini"), 11);
    EXPECT_EQ(std::string(buffer, 12), "Alpha\0Beta\0\0"s);
    EXPECT_EQ(GetPrivateProfileString("ALPHA", nullptr, "", buffer, 64, "test.ini"), 19);
    EXPECT_EQ(std::string(buffer, 20), "first\0second\0third\0\0"s);
    // An empty list answers 0 and still writes both NULs.
    EXPECT_EQ(GetPrivateProfileString("Beta", nullptr, "", buffer, 10, "test.ini"), 0);
    EXPECT_EQ(std::string(buffer, 2), "\0\0"s);
}

// A list cut by the buffer answers the size less 2 and fills the buffer up
// to two NULs at its end, so that the caller sees the cut; one that fits
// exactly is no cut.
TEST_F(ProfileApiTest, ListsCutByTheBufferAnswerItsSizeLessTwo) {
    folder.Write("test.ini", "[A]\nfirst=1\nsecond=2\n\xC3\xA9t\xC3\xA9=3\n");
    struct Case {
        int size;
        int answer;
        std::string buffer;
    };
    // The names with their NULs take 6 + 7 + 6 = 19 bytes, so 20 hold the whole list. Size 19
    // leaves 17 for names: 13 go to the first two, and of the last four "ét" takes three. The
    // second é needs two bytes, so the one left over becomes a NUL before the closing pair.
    const Case cases[] = {
        {20, 19, "first\0second\0\xC3\xA9t\xC3\xA9\0\0"s},  // fits exactly
        {19, 17, "first\0second\0\xC3\xA9t\0\0\0"s},        // the last name cut before a character
        {10, 8, "first\0se\0\0"s},
        {7, 5, "first\0\0"s},  // the second name has no room at all
        {6, 4, "firs\0\0"s},
        {2, 0, "\0\0"s},
    };
    for (const Case& test : cases) {
        // One byte more than the call is told of, to show that nothing is written past the size.
        std::string buffer(static_cast<size_t>(test.size) + 1, '#');
        EXPECT_EQ(GetPrivateProfileString("A", nullptr, "", buffer.data(), test.size, "test.ini"), test.answer)
            << test.size;
        EXPECT_EQ(buffer, test.buffer + "#") << test.size;
    }
}

// The default loses its trailing blanks, as a value does, and keeps its
// leading ones.
TEST_F(ProfileApiTest, TheDefaultLosesItsTrailingBlanks) {
    EXPECT_EQ(Read("A", "absent", "default  "), "default");
    EXPECT_EQ(Read("A", "absent", "  lead\t \t"), "  lead");
    EXPECT_EQ(Read("A", "absent", "   "), "");
    EXPECT_EQ(GetPrivateProfileString("A", "absent", "default  ", nullptr, 0, "test.ini"), 0);
}

// Files from other systems: each line end reads the same, and a write
// keeps all the rest of the file, with its own line ends, and finds its
// keys again after a fresh read.
TEST_F(ProfileApiTest, FilesOfAnyLineEndAreReadAndKeptThroughAWrite) {
    struct Case {
        const char* name;
        std::string file;
        std::string written;
    };
    // Top joins the end of its own section, not the end of the file. After CR CR LF lines the new
    // line ends in plain CR LF while the old ones stay as they were. Both byte order marks are
    // skipped in reading yet kept in the file, and a last line without an end gets none.
    const Case cases[] = {
        {"CR", "; old editor\r[KEZ-Time]\rBeep=1\r[Format7]\r1=$h2\r2=$n2\r",
         "; old editor\r[KEZ-Time]\rBeep=1\rTop=0\r[Format7]\r1=$h2\r2=$n2\r"},
        {"CR LF", "; old editor\r\n[KEZ-Time]\r\nBeep=1\r\n[Format7]\r\n1=$h2\r\n2=$n2\r\n",
         "; old editor\r\n[KEZ-Time]\r\nBeep=1\r\nTop=0\r\n[Format7]\r\n1=$h2\r\n2=$n2\r\n"},
        {"CR CR LF", "; old editor\r\r\n[KEZ-Time]\r\r\nBeep=1\r\r\n[Format7]\r\r\n1=$h2\r\r\n2=$n2\r\r\n",
         "; old editor\r\r\n[KEZ-Time]\r\r\nBeep=1\r\r\nTop=0\r\n[Format7]\r\r\n1=$h2\r\r\n2=$n2\r\r\n"},
        {"two byte order marks, LF", "\xEF\xBB\xBF\xEF\xBB\xBF[KEZ-Time]\nBeep=1\n[Format7]\n1=$h2\n2=$n2",
         "\xEF\xBB\xBF\xEF\xBB\xBF[KEZ-Time]\nBeep=1\nTop=0\n[Format7]\n1=$h2\n2=$n2"},
    };
    for (const Case& test : cases) {
        folder.Write("test.ini", test.file);
        // Otherwise the reads would be answered from the previous case's cached file.
        platform::DiscardProfiles();
        EXPECT_EQ(GetPrivateProfileInt("KEZ-Time", "Beep", 9, "test.ini"), 1u) << test.name;
        EXPECT_EQ(Read("Format7", "2"), "$n2") << test.name;
        EXPECT_EQ(Read(nullptr, nullptr), "KEZ-Time\0Format7\0"s) << test.name;
        EXPECT_TRUE(WritePrivateProfileString("KEZ-Time", "Top", "0", "test.ini"));
        platform::SyncProfiles();
        EXPECT_EQ(folder.Read("test.ini"), test.written) << test.name;
        platform::DiscardProfiles();
        EXPECT_EQ(Read("Format7", "1"), "$h2") << test.name;
        EXPECT_EQ(GetPrivateProfileInt("KEZ-Time", "Top", 9, "test.ini"), 0u) << test.name;
    }
}

TEST_F(ProfileApiTest, OnlyBareFileNamesAreServed) {
    // The folder exists, so a refusal of sub/test.ini comes from the name and not from a missing
    // folder.
    std::filesystem::create_directories(folder.File("sub"));
    const char* refused[] = {nullptr,        "", ".", "..", "../test.ini", "sub/test.ini", "/tmp/test.ini", "a..b.ini",
                             "sub\\test.ini"};
    for (const char* name : refused) {
        const char* shown = name != nullptr ? name : "(null)";
        EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", name)) << shown;
        char buffer[8];
        // A refused name reads like an absent key: the default is given, here with its length of
        // 4.
        EXPECT_EQ(GetPrivateProfileString("A", "k", "dflt", buffer, 8, name), 4) << shown;
        EXPECT_EQ(GetPrivateProfileInt("A", "k", 5, name), 5) << shown;
    }
    // Any change accepted by mistake would reach the disk here, where the checks below would find
    // it.
    platform::SyncProfiles();
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("sub")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("test.ini")));
}

// A section or key name with a line break is refused outright, whereas a value is taken with each
// CR and LF turned into a blank.
TEST_F(ProfileApiTest, WritesThatCouldInjectLinesAreDefused) {
    folder.Write("test.ini", "[A]\nk=1\n");
    EXPECT_FALSE(WritePrivateProfileString("A]\n[B", "k", "v", "test.ini"));
    EXPECT_FALSE(WritePrivateProfileString("A", "k=2\n[B]\nj", "v", "test.ini"));
    // An empty key is an error, unlike a null key, which removes the section.
    EXPECT_FALSE(WritePrivateProfileString("A", "", "v", "test.ini"));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "test.ini"));
    EXPECT_TRUE(WritePrivateProfileString("A", "k", "1\r\n[B]\nj=2", "test.ini"));
    platform::SyncProfiles();
    // CR LF became two blanks and the single LF one, so the value stays on its own line.
    EXPECT_EQ(folder.Read("test.ini"), "[A]\nk=1  [B] j=2\n");
    platform::DiscardProfiles();
    // Read afresh from the file, the bracketed text is still part of the value and starts no
    // section.
    EXPECT_EQ(Read("B", "j", "absent"), "absent");
}

}  // namespace
