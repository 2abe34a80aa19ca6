// The command line as words: options in any order, the format among or
// after them, each value as the next word or after "=", and each fault
// named with the word it is about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

using Mode = CommandLine::Mode;

// The program name goes in front because the parser expects the argc and argv of main, where word
// 0 is no argument. The vector is a copy, so the case tables stay as they are. It is gone when
// Parse returns, so a pointer in the result may point into the characters of a literal but must
// not point into the array.
CommandLine Parse(std::vector<const char*> words) {
    words.insert(words.begin(), "devezar");
    return ParseCommandLine(static_cast<int>(words.size()), words.data());
}

// Building a std::string from a null pointer is undefined, so null becomes a word of its own. That
// also keeps an absent value apart from an empty one: null gives "(none)", "" gives "".
std::string Text(const char* text) { return text != nullptr ? text : "(none)"; }

TEST(CommandLineTest, FollowAndExpandTakeTheirOptionsInAnyOrder) {
    struct Case {
        std::vector<const char*> words;
        Mode mode;
        const char* format;  // null: the selected format
        bool json;
        const char* folder;
    };
    // After "--" a word is the format even if it looks like an option, so "--$h" arrives whole; a
    // lone dash as in "-$h" needs no such help. A "--" at the end adds nothing. An option that
    // needs a value takes the next word whatever it is: in the last case "--expand" becomes the
    // folder and the mode stays Clock.
    const Case cases[] = {
        {{"--follow", "$h", "--json"}, Mode::Follow, "$h", true, nullptr},
        {{"--json", "--follow", "$h"}, Mode::Follow, "$h", true, nullptr},
        {{"--follow", "--json", "$h"}, Mode::Follow, "$h", true, nullptr},
        {{"--follow", "--json"}, Mode::Follow, nullptr, true, nullptr},
        {{"$h", "--follow"}, Mode::Follow, "$h", false, nullptr},
        {{"--follow", "--config-dir", "/c", "--json", "$h"}, Mode::Follow, "$h", true, "/c"},
        {{"--config-dir=/c", "--follow=$h", "--json"}, Mode::Follow, "$h", true, "/c"},
        {{"--follow", "--", "--$h"}, Mode::Follow, "--$h", false, nullptr},
        {{"--follow", "-$h"}, Mode::Follow, "-$h", false, nullptr},
        {{"--expand", "--config-dir", "/c"}, Mode::Expand, nullptr, false, "/c"},
        {{"--config-dir", "/c", "--expand", "$s"}, Mode::Expand, "$s", false, "/c"},
        {{"--expand", "--config-dir", "/c", "$s"}, Mode::Expand, "$s", false, "/c"},
        {{"--expand=--x"}, Mode::Expand, "--x", false, nullptr},
        {{"--expand", "$$", "--"}, Mode::Expand, "$$", false, nullptr},
        {{"--config-dir", "--expand"}, Mode::Clock, nullptr, false, "--expand"},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const char* word : c.words) words += std::string(word) + " ";
        // The cases share one loop, so the trace carries all the words of the case and a failed
        // check shows which command line it was.
        SCOPED_TRACE(words);
        CommandLine line = Parse(c.words);
        // A case that fails to parse shows up here first, so the parser's own message and word are
        // printed with the mismatch.
        EXPECT_EQ(line.mode, c.mode) << Text(line.error) << ": " << Text(line.errorArgument);
        EXPECT_EQ(Text(line.format), Text(c.format));
        EXPECT_EQ(line.json, c.json);
        EXPECT_EQ(Text(line.configFolder), Text(c.folder));
    }
}

TEST(CommandLineTest, EachValueComesAsTheNextWordOrAfterTheEqualsSign) {
    // Both spellings must give the same three values. The separate form also writes "-display"
    // with a single dash, which has to be taken as "--display" is.
    for (bool joined : {false, true}) {
        CommandLine line = joined ? Parse({"--display-driver=headless", "--display=:3", "--scale=1.5"})
                                  : Parse({"--display-driver", "headless", "-display", ":3", "--scale", "1.5"});
        SCOPED_TRACE(joined);
        EXPECT_EQ(line.mode, Mode::Clock);
        EXPECT_EQ(Text(line.displayDriver), "headless");
        EXPECT_EQ(Text(line.displayName), ":3");
        EXPECT_EQ(Text(line.scale), "1.5");
    }
}

TEST(CommandLineTest, FaultsNameTheWordTheyAreAbout) {
    struct Case {
        std::vector<const char*> words;
        const char* error;
        const char* argument;
    };
    // The word reported depends on the fault. An unwanted value gives the whole word,
    // "--json=yes"; an empty folder gives the option alone, "--config-dir", in both spellings; a
    // scale out of range gives just the value, "7". Whether --json has its --follow can be settled
    // only after the last word, since --follow may come later.
    const Case cases[] = {
        {{"extra"}, "unexpected argument", "extra"},
        {{"--", "extra"}, "unexpected argument", "extra"},
        {{"--expand", "$h", "more"}, "unexpected argument", "more"},
        {{"--follow", "--json", "$h", "$m"}, "unexpected argument", "$m"},
        {{"-"}, "unexpected argument", "-"},
        {{"--colour"}, "unknown option", "--colour"},
        {{"--displayx"}, "unknown option", "--displayx"},
        {{"--json=yes", "--follow"}, "option takes no value", "--json=yes"},
        {{"--json"}, "option needs --follow", "--json"},
        {{"--expand", "--json"}, "option needs --follow", "--json"},
        {{"--config-dir"}, "option needs a folder", "--config-dir"},
        {{"--config-dir="}, "option needs a folder, not an empty name", "--config-dir"},
        {{"--config-dir", ""}, "option needs a folder, not an empty name", "--config-dir"},
        {{"--scale"}, "option needs a factor", "--scale"},
        {{"--scale=7"}, "the scale factor must be a number from 0.5 to 4", "7"},
        {{"--display"}, "option needs a display name", "--display"},
        {{"--display-driver"}, "option needs a driver name", "--display-driver"},
    };
    for (const Case& c : cases) {
        // Some cases begin with the same word, so the label alone may not tell them apart; the
        // error text printed with it does. Each case needs at least one word for front() to be
        // valid.
        SCOPED_TRACE(c.words.front());
        CommandLine line = Parse(c.words);
        EXPECT_EQ(line.mode, Mode::Error);
        EXPECT_EQ(Text(line.error), c.error);
        EXPECT_EQ(Text(line.errorArgument), c.argument);
    }
}

// Words are read from left to right and the first decisive one settles the mode. "--help" before
// "--colour" gives Help, while "--colour" before "--help" is already an error.
TEST(CommandLineTest, HelpAndVersionWinOverWhatFollows) {
    EXPECT_EQ(Parse({"--follow", "--help", "--colour"}).mode, Mode::Help);
    EXPECT_EQ(Parse({"--version", "extra"}).mode, Mode::Version);
    EXPECT_EQ(Parse({"--colour", "--help"}).mode, Mode::Error);
}

}  // namespace
