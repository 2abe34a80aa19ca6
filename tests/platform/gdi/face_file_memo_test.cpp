// The memo of the face files fontconfig chose: what it gives back, what
// voids it, and that a font is opened from it and still found when the
// remembered file is gone.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/face_file_memo.h"
#include "platform/gdi/font.h"
#include "platform/gdi/font_catalogue.h"
#include "platform/gdi/font_face.h"
#include "platform/program_names.h"

namespace {

namespace fs = std::filesystem;
using platform::FaceFile;

constexpr const char* kMono = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";

FaceFile File(const char* path, int index = 0) {
    FaceFile file;
    std::snprintf(file.path, sizeof file.path, "%s", path);
    file.index = index;
    return file;
}

class FaceFileMemo : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("devezar-faces-" + std::to_string(getpid()));
        fs::create_directories(folder_ / "config");
        Keep("XDG_CACHE_HOME");
        Keep("XDG_CONFIG_HOME");
        Keep("LANG");
        setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        platform::SetProgramNames({.folder = "someclock", .variablePrefix = "SOMECLOCK_"});
        platform::ForgetFaceFileMemo();
        config_ = platform::FontConfig();
        ASSERT_NE(config_, nullptr);
    }
    void TearDown() override {
        for (auto& [name, value] : kept_)
            if (value.has_value()) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        platform::SetProgramNames({});
        platform::ForgetFaceFileMemo();
        fs::remove_all(folder_);
    }
    void Keep(const char* name) {
        const char* value = std::getenv(name);
        kept_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    // What a later run finds: the memo read again from its file.
    bool Recall(const char* name, FaceFile* file) {
        platform::ForgetFaceFileMemo();
        return platform::RememberedFaceFile(name, file);
    }
    // In the folder of the name the program told.
    fs::path MemoPath() const { return folder_ / "cache" / "someclock" / "faces"; }

    fs::path folder_;
    FcConfig* config_ = nullptr;
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

TEST_F(FaceFileMemo, GivesBackEachRequestsFileInALaterRun) {
    FaceFile file;
    EXPECT_FALSE(Recall("sans", &file));  // nothing remembered yet
    platform::RememberFaceFile(config_, "sans", File("/fonts/a b.ttf", 2));
    platform::RememberFaceFile(config_, "serif:bold", File("/fonts/c.ttc", 1));
    platform::RememberFaceFile(config_, "sans", File("/fonts/d.ttf"));  // a new choice replaces the old
    ASSERT_TRUE(Recall("sans", &file));
    EXPECT_STREQ(file.path, "/fonts/d.ttf");
    EXPECT_EQ(file.index, 0);
    ASSERT_TRUE(Recall("serif:bold", &file));
    EXPECT_STREQ(file.path, "/fonts/c.ttc");
    EXPECT_EQ(file.index, 1);
    EXPECT_FALSE(Recall("serif", &file));
}

// fontconfig would choose again after a change to what it reads or to the
// environment it reads it in.
TEST_F(FaceFileMemo, ChangesToFontconfigsFilesOrEnvironmentVoidIt) {
    FaceFile file;
    platform::RememberFaceFile(config_, "sans", File(kMono));
    ASSERT_TRUE(Recall("sans", &file));
    fs::create_directories(folder_ / "config" / "fontconfig");  // the user's configuration appears
    EXPECT_FALSE(Recall("sans", &file));

    platform::RememberFaceFile(config_, "sans", File(kMono));
    ASSERT_TRUE(Recall("sans", &file));
    setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_FALSE(Recall("sans", &file));
}

TEST_F(FaceFileMemo, DamagedFilesAreIgnored) {
    platform::RememberFaceFile(config_, "sans", File(kMono));
    std::string good;
    {
        std::ifstream in(MemoPath());
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_NE(good.find("face 0 sans\t"), std::string::npos);
    const std::string cases[] = {
        "",
        "face memo 0\n" + good.substr(good.find('\n') + 1),      // another layout
        good.substr(0, good.size() - 1),                         // the last line cut short
        good + "face x sans\t/x.ttf\n",                          // a line that does not parse
        good.substr(0, good.find("face ")),                      // watched paths, no faces
        good + "face 0 serif\t" + std::string(600, 'p') + "\n",  // a path longer than the buffer
        good + "ink 0 0 640\t/x.ttf\n",                          // an ink line short of figures
        // figures no measure gives: past an int's sums, beyond the em, below
        // zero, at no size, or a face index or time that cannot be
        good + "ink 0 0 640 2147483647 2147483647\t" + kMono + "\n",
        good + "ink 0 0 640 5000 3\t" + kMono + "\n",
        good + "ink 0 0 640 12 -2147483647\t" + kMono + "\n",
        good + "ink 0 0 0 12 3\t" + kMono + "\n",
        good + "ink 0 0 2147483647 12 3\t" + kMono + "\n",
        good + "ink 0 7 640 12 3\t" + kMono + "\n",
        good + "ink -1 0 640 12 3\t" + kMono + "\n",
        good + "face -1 serif\t" + kMono + "\n",
        good + "watch 5 2000000000 /etc\n",
    };
    for (const std::string& text : cases) {
        std::ofstream(MemoPath(), std::ios::trunc) << text;
        FaceFile file;
        EXPECT_FALSE(Recall("sans", &file)) << text;
        EXPECT_FALSE(Recall("serif", &file)) << text;
    }
}

// A memo that is not a plain file of a memo's size, or that names a face
// file that is no plain file, is dropped unread and written anew. An alarm
// ends the test should an open wait after all.
TEST_F(FaceFileMemo, SpecialFilesAreNeitherReadNorTrusted) {
    const fs::path special = folder_ / "special";
    fs::create_directories(special);
    ASSERT_EQ(mkfifo((special / "fifo").c_str(), 0600), 0);
    std::ofstream(special / "huge");
    fs::resize_file(special / "huge", 2 * platform::kMaxFaceFileBytes);  // sparse, too
    std::ofstream(special / "sparse");
    fs::resize_file(special / "sparse", 64 << 20);
    platform::RememberFaceFile(config_, "sans", File(kMono));
    std::string good;
    {
        std::ifstream in(MemoPath());
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    auto naming = [&](const fs::path& face) {
        return [&, face] {
            std::ofstream(MemoPath(), std::ios::trunc) << good << "face 0 serif\t" << face.string() << "\n";
        };
    };
    auto replaced = [&](const fs::path& target) {
        return [&, target] {
            fs::remove(MemoPath());
            fs::create_symlink(target, MemoPath());
        };
    };
    const Case cases[] = {
        {"the memo a FIFO",
         [&] {
             fs::remove(MemoPath());
             ASSERT_EQ(mkfifo(MemoPath().c_str(), 0600), 0);
         }},
        {"the memo a link to a FIFO", replaced(special / "fifo")},
        {"the memo a link to a good memo",
         [&] {
             std::ofstream(special / "memo") << good;
             replaced(special / "memo")();
         }},
        {"the memo over a megabyte",
         [&] { std::ofstream(MemoPath(), std::ios::trunc) << good << std::string(2 << 20, '\n'); }},
        {"a face a FIFO", naming(special / "fifo")},
        {"a face a device", naming("/dev/zero")},
        {"a face huge", naming(special / "huge")},
        {"a face sparse", naming(special / "sparse")},
    };
    alarm(20);
    for (const Case& c : cases) {
        c.make();
        FaceFile file;
        EXPECT_FALSE(Recall("sans", &file)) << c.name;
        // The next choice writes a good memo in its place.
        platform::RememberFaceFile(config_, "sans", File(kMono));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(MemoPath()))) << c.name;
        EXPECT_TRUE(Recall("sans", &file)) << c.name;
    }
    alarm(0);
    // Nor is a face file of that kind opened when fontconfig's answer is one.
    EXPECT_EQ(platform::CheckFaceFile((special / "fifo").c_str()), platform::FaceFileKind::Refused);
    EXPECT_EQ(platform::CheckFaceFile(kMono), platform::FaceFileKind::Plain);
}

// The cache folder, or a link to it, that is not the user's alone is not
// used: nothing is read from it and no memo is written into it.
TEST_F(FaceFileMemo, ACacheFolderThatIsNotTheUsersIsNotUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "folders of another user need root";
    constexpr uid_t kOther = 65534;
    const fs::path cache = folder_ / "cache";
    const fs::path elsewhere = folder_ / "elsewhere";
    struct Case {
        const char* name;
        uid_t folderOwner;
        fs::perms mode;
        uid_t linkOwner;
        bool used;
    };
    platform::RememberFaceFile(config_, "sans", File(kMono));
    std::string good;
    {
        std::ifstream in(MemoPath());
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(good.empty());
    const Case cases[] = {
        {"a link of the user's to a folder of the user's", 0, fs::perms::owner_all, 0, true},
        {"a link to another user's folder", kOther, fs::perms::all, 0, false},
        {"a link to a world-writable folder", 0, fs::perms::all, 0, false},
        {"another user's link to a folder of the user's", 0, fs::perms::owner_all, kOther, false},
    };
    for (const Case& c : cases) {
        fs::remove_all(cache);
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        fs::create_directories(cache);
        fs::permissions(elsewhere, c.mode);
        ASSERT_EQ(chown(elsewhere.c_str(), c.folderOwner, c.folderOwner), 0);
        fs::create_directory_symlink(elsewhere, MemoPath().parent_path());
        ASSERT_EQ(lchown(MemoPath().parent_path().c_str(), c.linkOwner, c.linkOwner), 0);
        platform::ForgetFaceFileMemo();
        platform::RememberFaceFile(config_, "sans", File(kMono));
        EXPECT_EQ(fs::exists(elsewhere / "faces"), c.used) << c.name;
        // Nor is a memo that someone put there read.
        std::ofstream(elsewhere / "faces", std::ios::trunc) << good;
        FaceFile file;
        EXPECT_EQ(Recall("sans", &file), c.used) << c.name;
    }
}

TEST_F(FaceFileMemo, FontsOpenTheRememberedFileAndFallBackWhenItIsGone) {
    platform::FontRequest request;
    platform::RememberFaceFile(config_, "sans", File(kMono));
    platform::ForgetFaceFileMemo();
    EXPECT_STREQ(platform::RealizedFont(request).FamilyName(), "Liberation Mono");

    platform::RememberFaceFile(config_, "sans", File("/nonexistent/face.ttf"));
    platform::ForgetFaceFileMemo();
    std::string family = platform::RealizedFont(request).FamilyName();
    EXPECT_FALSE(family.empty());
    EXPECT_NE(family, "Liberation Mono");
    // fontconfig's own choice took the missing file's place.
    FaceFile file;
    ASSERT_TRUE(Recall("sans", &file));
    EXPECT_STRNE(file.path, "/nonexistent/face.ttf");
}

// The measured ink is taken from the memo: an edited figure shows in the
// font's cell.
TEST_F(FaceFileMemo, FontsTakeTheirInkFromIt) {
    platform::FontRequest request;
    request.cellHeight = 16;
    int ascent = platform::RealizedFont(request).Metrics().ascent;
    std::string text;
    {
        std::ifstream in(MemoPath());
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t ink = text.find("\nink ");
    ASSERT_NE(ink, std::string::npos) << text;
    int index = 0, bold = 0, em64 = 0, above = 0, below = 0, consumed = 0;
    ASSERT_EQ(
        std::sscanf(text.c_str() + ink + 1, "ink %d %d %d %d %d\t%n", &index, &bold, &em64, &above, &below, &consumed),
        5);
    std::string edited = text.substr(0, ink + 1) + "ink " + std::to_string(index) + " " + std::to_string(bold) + " " +
                         std::to_string(em64) + " " + std::to_string(ascent + 9) + " " + std::to_string(below) + "\t" +
                         text.substr(ink + 1 + consumed);
    std::ofstream(MemoPath(), std::ios::trunc) << edited;
    platform::ForgetFaceFileMemo();
    EXPECT_EQ(platform::RealizedFont(request).Metrics().ascent, ascent + 9);
}

// The ink is measured from the characters that can reach furthest (their
// extents read from the font's headers), and comes out as when every
// character is measured, at sizes where hinting rounds differently. The
// figures compared are the memo's, the ink before the declared line is
// laid over it.
TEST_F(FaceFileMemo, InkOfTheFurthestCharactersIsEveryCharactersInk) {
    auto measuredInk = [&](bool every) {
        fs::remove(MemoPath());
        platform::ForgetFaceFileMemo();
        platform::MeasureEveryGlyphForTesting(every);
        for (const char* family : {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif"})
            for (int pixels : {7, 9, 11, 13, 14, 16, 18, 20, 24, 27})
                for (bool bold : {false, true}) {
                    platform::FontRequest request;
                    std::snprintf(request.pattern, sizeof request.pattern, "%s", family);
                    request.bold = bold;
                    request.emPixels64 = pixels * 64;
                    EXPECT_STREQ(platform::RealizedFont(request).FamilyName(), family);
                }
        platform::MeasureEveryGlyphForTesting(false);
        std::ifstream in(MemoPath());
        std::vector<std::string> inks;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("ink ", 0) == 0) inks.push_back(line);
        std::sort(inks.begin(), inks.end());
        return inks;
    };
    std::vector<std::string> every = measuredInk(true);
    EXPECT_EQ(every.size(), 4u * 10u * 2u);
    EXPECT_EQ(measuredInk(false), every);
}

// A request fontconfig answers is remembered with its other weight. The
// configuration is given back once no font's ranked faces need it, and a
// later miss loads it again: a request not remembered, and the ranked
// faces of a font made afterwards.
TEST_F(FaceFileMemo, TheConfigurationGivenBackIsLoadedAgainForALaterMiss) {
    const char32_t han = U'\u4E8C';
    const char32_t inNoFace = U'\U0010FFFD';
    platform::FontRequest request;
    request.cellHeight = 16;
    {
        platform::RealizedFont font(request);
        int hanAdvance = font.GlyphFor(han).advance;  // its ranked faces are listed now
        platform::ReleaseFontCatalogue();
        EXPECT_EQ(platform::FontConfig(), config_) << "given back while a ranked list used it";
        EXPECT_EQ(font.GlyphFor(U'\u6708').advance, hanAdvance);  // 月, from the same ranked face
        EXPECT_NE(hanAdvance, font.GlyphFor(inNoFace).advance);
    }
    FaceFile file;
    EXPECT_TRUE(Recall("sans:bold", &file));
    for (const char* pattern : {"serif", "monospace:bold"}) {
        platform::ReleaseFontCatalogue();
        std::snprintf(request.pattern, sizeof request.pattern, "%s", pattern);
        platform::RealizedFont font(request);
        EXPECT_FALSE(std::string(font.FamilyName()).empty()) << pattern;
        EXPECT_NE(font.GlyphFor(han).advance, font.GlyphFor(inNoFace).advance) << pattern;
        EXPECT_TRUE(Recall(pattern, &file)) << pattern;
    }
}

// A start's choice of the stock faces, before any font is made, leaves
// both weights in the memo, where the system and dialog fonts look.
TEST_F(FaceFileMemo, StockFacesChosenAtStartAreRememberedForBothWeights) {
    platform::ChooseStockFaces();
    for (const char* name : {"sans:bold", "sans"}) {
        FaceFile file;
        ASSERT_TRUE(Recall(name, &file)) << name;
        EXPECT_TRUE(fs::is_regular_file(file.path)) << name << ": " << file.path;
    }
}

// The configuration the catalogue loads chooses what fontconfig's own
// loading chooses, for the system's configuration and for a user's that
// prefers another sans face.
TEST_F(FaceFileMemo, TheLoadedConfigurationChoosesAsFontconfigsOwn) {
    auto matched = [](FcConfig* config, const char* name) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        FcChar8* file = nullptr;
        std::string chosen = match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch
                                 ? reinterpret_cast<const char*>(file)
                                 : "";
        FcBool hinting = FcFalse;
        if (match != nullptr && FcPatternGetBool(match, FC_HINTING, 0, &hinting) == FcResultMatch)
            chosen += hinting ? " hinted" : " unhinted";
        if (match != nullptr) FcPatternDestroy(match);
        return chosen;
    };
    const char* patterns[] = {"sans", "sans:bold", "serif", "monospace", "MS Sans Serif", "Helvetica:bold", "emoji"};
    auto expectSameChoices = [&](const char* setting) {
        FcConfig* own = FcInitLoadConfigAndFonts();
        ASSERT_NE(own, nullptr);
        for (const char* pattern : patterns)
            EXPECT_EQ(matched(platform::FontConfig(), pattern), matched(own, pattern)) << setting << ": " << pattern;
        FcConfigDestroy(own);
    };
    expectSameChoices("the system's configuration");

    fs::create_directories(folder_ / "config" / "fontconfig");
    std::ofstream(folder_ / "config" / "fontconfig" / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n<fontconfig><alias><family>sans-serif</family>"
           "<prefer><family>Liberation Mono</family></prefer></alias></fontconfig>\n";
    platform::ReleaseFontCatalogue();
    ASSERT_NE(platform::FontConfig(), nullptr);
    EXPECT_EQ(matched(platform::FontConfig(), "sans"), std::string(kMono) + " hinted");
    expectSameChoices("a user's configuration");
}

}  // namespace
