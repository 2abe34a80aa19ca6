#include "platform/gdi/font_face.h"

#include FT_SYNTHESIS_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr const char* kFallbackRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFallbackBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

FcConfig* fontConfig = nullptr;
// Where the live fonts keep their sorted lists: fontconfig is shut down at
// exit before the fonts go, so it destroys the lists itself and clears them.
// One more than the realized slots: a font is made before the one it
// replaces in its slot is gone.
FcFontSet** sortedListOwners[kMaxRealizedFonts + 1];

void ForgetSortedList(FcFontSet** owner) {
    for (FcFontSet**& slot : sortedListOwners)
        if (slot == owner) slot = nullptr;
}

bool RememberSortedList(FcFontSet** owner) {
    for (FcFontSet**& slot : sortedListOwners)
        if (slot == nullptr) {
            slot = owner;
            return true;
        }
    return false;
}

// Leak checkers see fontconfig's caches as lost unless it is shut down.
void FinishFontConfig() {
    for (FcFontSet**& owner : sortedListOwners)
        if (owner != nullptr) {
            FcFontSetDestroy(*owner);
            *owner = nullptr;
            owner = nullptr;
        }
    FcConfigDestroy(fontConfig);
    fontConfig = nullptr;
    FcFini();
}

// The request as fontconfig's pattern, substituted as for a match; null when
// the pattern does not parse.
FcPattern* RequestPattern(FcConfig* config, const FontRequest& request) {
    char name[sizeof request.pattern + 8];
    std::snprintf(name, sizeof name, "%s%s", request.pattern, request.bold ? ":bold" : "");
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (pattern == nullptr) return nullptr;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

bool PatternFile(FcPattern* pattern, const char** file, int* index) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &path) != FcResultMatch) return false;
    *file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    return true;
}

// The file fontconfig chooses for a pattern; false when it has none.
bool MatchFontFile(const FontRequest& request, char* path, size_t size, int* index) {
    FcConfig* config = FontConfig();
    if (config == nullptr) return false;
    FcPattern* pattern = RequestPattern(config, request);
    if (pattern == nullptr) return false;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    const char* file = nullptr;
    bool found = PatternFile(match, &file, index);
    if (found) std::snprintf(path, size, "%s", file);
    FcPatternDestroy(match);
    return found;
}

// A face that can be drawn at any size, or a colour face of bitmap strikes.
FT_Face OpenFace(const char* path, int index, bool colorBitmapsToo) {
    FT_Library library = FontLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path, index, &face) != 0) return nullptr;
    bool colorStrikes = FT_HAS_COLOR(face) && face->num_fixed_sizes > 0;
    if (!FT_IS_SCALABLE(face) && !(colorBitmapsToo && colorStrikes)) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

FT_Face FindFace(const FontRequest& request) {
    char path[512];
    int index = 0;
    if (MatchFontFile(request, path, sizeof path, &index))
        if (FT_Face face = OpenFace(path, index, false)) return face;
    const char* first = request.bold ? kFallbackBold : kFallbackRegular;
    const char* second = request.bold ? kFallbackRegular : kFallbackBold;
    if (FT_Face face = OpenFace(first, 0, false)) return face;
    return OpenFace(second, 0, false);
}

// The characters that Unicode shows as emoji by default (its
// Emoji_Presentation property): the pictographic planes and the symbols of
// the first plane that carry it.
bool IsEmoji(char32_t codePoint) {
    static constexpr char32_t kRanges[][2] = {
        {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
        {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
        {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
        {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
        {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
        {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
        {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F300, 0x1F320}, {0x1F32D, 0x1F335},
        {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0},
        {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
        {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4},
        {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7},
        {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0},
        {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    };
    if (codePoint < kRanges[0][0]) return false;
    for (const auto& range : kRanges)
        if (codePoint >= range[0] && codePoint <= range[1]) return true;
    return false;
}

// The face's line in design units: hhea ascender and descender, or its box.
double DesignLine(FT_Face face) {
    int line = face->ascender - face->descender;
    if (line <= 0) line = static_cast<int>(face->bbox.yMax - face->bbox.yMin);
    if (line <= 0) line = face->units_per_EM;
    return line;
}

}  // namespace

FT_Library FontLibrary() {
    static FT_Library library = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    return library;
}

FcConfig* FontConfig() {
    static bool tried = false;
    if (!tried) {
        tried = true;
        fontConfig = FcInitLoadConfigAndFonts();
        if (fontConfig != nullptr) std::atexit(FinishFontConfig);
    }
    return fontConfig;
}

std::unique_ptr<FontFaces> FontFaces::Open(const FontRequest& request) {
    if (FontFilesIgnored()) return nullptr;
    FT_Face face = FindFace(request);
    if (face == nullptr) return nullptr;
    return std::unique_ptr<FontFaces>(new FontFaces(request, face));
}

FontFaces::FontFaces(const FontRequest& request, FT_Face primary) : request_(request) {
    faces_[0].face = primary;
    faces_[0].syntheticBold = request.bold && (primary->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    count_ = 1;
}

FontFaces::~FontFaces() {
    if (sorted_ != nullptr) {
        ForgetSortedList(&sorted_);
        FcFontSetDestroy(sorted_);
    }
    for (int i = 0; i < count_; ++i) FT_Done_Face(faces_[i].face);
}

void FontFaces::SetSize(int em64, int lineHeight) {
    em64_ = em64;
    lineHeight_ = lineHeight;
    FT_Set_Char_Size(faces_[0].face, 0, em64, 72, 72);
}

// A fallback takes the matched face's em unless its own line would be
// taller than the font's; a colour bitmap face is scaled to the line.
void FontFaces::SizeFallback(FaceEntry& entry) {
    FT_Face face = entry.face;
    if (!FT_IS_SCALABLE(face)) {
        FT_Select_Size(face, 0);
        double strike = static_cast<double>(face->size->metrics.ascender - face->size->metrics.descender) / 64;
        if (strike <= 0) strike = face->available_sizes[0].height;
        entry.colorScale = strike > 0 ? lineHeight_ / strike : 1;
        return;
    }
    double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    double line = DesignLine(face) * em64_ / 64 / unitsPerEm;
    int em64 = em64_;
    if (lineHeight_ > 0 && line > lineHeight_) em64 = static_cast<int>(em64_ * lineHeight_ / line);
    FT_Set_Char_Size(face, 0, em64 < 64 ? 64 : em64, 72, 72);
}

// fontconfig's faces for the request, best first, made on the first
// character the matched face lacks and kept for the program's life.
FcFontSet* FontFaces::Sorted() {
    if (sortTried_) return sorted_;
    sortTried_ = true;
    FcConfig* config = FontConfig();
    if (config == nullptr) return nullptr;
    FcPattern* pattern = RequestPattern(config, request_);
    if (pattern == nullptr) return nullptr;
    FcResult result = FcResultNoMatch;
    sorted_ = FcFontSort(config, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (sorted_ != nullptr && !RememberSortedList(&sorted_)) {
        FcFontSetDestroy(sorted_);
        sorted_ = nullptr;
    }
    return sorted_;
}

int FontFaces::OpenFallback(int sortedIndex) {
    for (int i = 1; i < count_; ++i)
        if (faces_[i].sortedIndex == sortedIndex) return i;
    if (count_ == kMaxFontFaces) return -1;
    const char* file = nullptr;
    int index = 0;
    if (!PatternFile(sorted_->fonts[sortedIndex], &file, &index)) return -1;
    FT_Face face = OpenFace(file, index, true);
    if (face == nullptr) return -1;
    FaceEntry& entry = faces_[count_];
    entry.face = face;
    entry.sortedIndex = sortedIndex;
    entry.color = FT_HAS_COLOR(face) != 0;
    entry.syntheticBold = request_.bold && !entry.color && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    SizeFallback(entry);
    return count_++;
}

// The first face of the sorted list that has the character (a colour face
// when `colorOnly`); -1 when there is none.
int FontFaces::FirstFaceWith(char32_t codePoint, bool colorOnly) {
    FcFontSet* sorted = Sorted();
    if (sorted == nullptr) return -1;
    for (int i = 0; i < sorted->nfont; ++i) {
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
            !FcCharSetHasChar(charset, codePoint))
            continue;
        FcBool color = FcFalse;
        if (colorOnly && (FcPatternGetBool(sorted->fonts[i], FC_COLOR, 0, &color) != FcResultMatch || !color))
            continue;
        int face = OpenFallback(i);
        if (face > 0 && FT_Get_Char_Index(faces_[face].face, codePoint) != 0) return face;
    }
    return -1;
}

// Emoji that are shown as pictures by default come from a colour face when
// one is installed, though the text face may have a plain glyph for them.
int FontFaces::FaceFor(char32_t codePoint) {
    if (IsEmoji(codePoint) && !faces_[0].color) {
        int face = FirstFaceWith(codePoint, true);
        if (face > 0) return face;
    }
    if (FT_Get_Char_Index(faces_[0].face, codePoint) != 0) return 0;
    return FirstFaceWith(codePoint, false);
}

bool FontFaces::Load(int faceIndex, char32_t codePoint) {
    const FaceEntry& entry = faces_[faceIndex];
    FT_Face face = entry.face;
    FT_Int32 flags = entry.color ? FT_LOAD_COLOR : FT_LOAD_TARGET_LIGHT;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, codePoint), flags) != 0) return false;
    if (entry.syntheticBold) FT_GlyphSlot_Embolden(face->glyph);
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    return true;
}

}  // namespace platform
