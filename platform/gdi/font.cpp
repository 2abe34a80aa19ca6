#include "platform/gdi/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/metrics.h"
#include "platform/system/log.h"

namespace platform {

struct FontFace {
    FT_Face face = nullptr;
    bool syntheticBold = false;
    ~FontFace() {
        if (face != nullptr) FT_Done_Face(face);
    }
};

namespace {

constexpr size_t kArenaStart = 16 * 1024;
constexpr const char* kFallbackRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFallbackBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

bool ignoreFontFiles = false;

FT_Library Library() {
    static FT_Library library = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    return library;
}

FcConfig* fontConfig = nullptr;

// Leak checkers see fontconfig's caches as lost unless it is shut down.
void FinishFontConfig() {
    FcConfigDestroy(fontConfig);
    fontConfig = nullptr;
    FcFini();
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

// The file fontconfig chooses for a pattern; false when it has none.
bool MatchFontFile(const FontRequest& request, char* path, size_t size, int* index) {
    FcConfig* config = FontConfig();
    if (config == nullptr) return false;
    char name[sizeof request.pattern + 8];
    std::snprintf(name, sizeof name, "%s%s", request.pattern, request.bold ? ":bold" : "");
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (pattern == nullptr) return false;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* file = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (found) {
        std::snprintf(path, size, "%s", reinterpret_cast<const char*>(file));
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

FT_Face OpenFace(const char* path, int index) {
    FT_Library library = Library();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path, index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

FT_Face FindFace(const FontRequest& request) {
    if (ignoreFontFiles) return nullptr;
    char path[512];
    int index = 0;
    if (MatchFontFile(request, path, sizeof path, &index))
        if (FT_Face face = OpenFace(path, index)) return face;
    const char* first = request.bold ? kFallbackBold : kFallbackRegular;
    const char* second = request.bold ? kFallbackRegular : kFallbackBold;
    if (FT_Face face = OpenFace(first, 0)) return face;
    return OpenFace(second, 0);
}

// The face's line in design units: hhea ascender and descender, or its box.
void DesignLine(FT_Face face, int* ascender, int* descender) {
    *ascender = face->ascender;
    *descender = -face->descender;
    if (*ascender + *descender <= 0) {
        *ascender = static_cast<int>(face->bbox.yMax);
        *descender = static_cast<int>(-face->bbox.yMin);
    }
    if (*ascender + *descender <= 0) {
        *ascender = face->units_per_EM * 4 / 5;
        *descender = face->units_per_EM / 5;
    }
}

int CeilPixels(double value) { return static_cast<int>(std::ceil(value - 1.0 / 64)); }

// Requests count their em in pixels at 72 dpi, a point a pixel; FreeType
// renders them at that resolution times the scale factor.
constexpr int kPointsPerInch = 72;
int CurrentResolution() { return static_cast<int>(std::lround(kPointsPerInch * ScaleFactor())); }

}  // namespace

bool SameRequest(const FontRequest& first, const FontRequest& second) {
    return std::strcmp(first.pattern, second.pattern) == 0 && first.bold == second.bold &&
           first.emPixels64 == second.emPixels64 && first.cellHeight == second.cellHeight;
}

void IgnoreFontFilesForTesting(bool ignore) { ignoreFontFiles = ignore; }

RealizedFont::RealizedFont(const FontRequest& request) : request_(request) {
    arena_.reserve(kArenaStart);
    if (FT_Face face = FindFace(request)) {
        face_ = std::make_unique<FontFace>();
        face_->face = face;
        face_->syntheticBold = request.bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
        hasReplacement_ = FT_Get_Char_Index(face, kReplacementCharacter) != 0;
        SetUpMetrics();
    } else {
        static bool warned = false;
        if (!warned) Warn("no font file could be loaded; text is drawn as boxes");
        warned = true;
        SetUpBox();
    }
    box_ = MakeBox();
}

RealizedFont::~RealizedFont() = default;

void RealizedFont::SetUpMetrics() {
    FT_Face face = face_->face;
    int ascender = 0;
    int descender = 0;
    DesignLine(face, &ascender, &descender);
    double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    int em64 = request_.emPixels64;
    if (em64 <= 0)
        em64 = static_cast<int>(request_.cellHeight * 64 * unitsPerEm / (ascender + descender));
    if (em64 < 64) em64 = 64;
    int resolution = CurrentResolution();
    FT_Set_Char_Size(face, 0, em64, resolution, resolution);
    double em = em64 / 64.0 * resolution / kPointsPerInch;
    double ascent = ascender * em / unitsPerEm;
    double line = (ascender + descender) * em / unitsPerEm;
    // The line is at least the line at factor 1 scaled, so that what is laid
    // out in lines (list rows, fields) grows with the factor as dialogs do.
    double scale = static_cast<double>(resolution) / kPointsPerInch;
    int scaledLine = static_cast<int>(std::lround(CeilPixels(line / scale) * scale));
    metrics_.height = static_cast<int16_t>(std::max(CeilPixels(line), scaledLine));
    metrics_.ascent = static_cast<int16_t>(std::min<int>(CeilPixels(ascent), metrics_.height));
    metrics_.descent = static_cast<int16_t>(metrics_.height - metrics_.ascent);
    metrics_.internalLeading =
        static_cast<int16_t>(std::max(0, metrics_.height - static_cast<int>(std::lround(em))));
    metrics_.externalLeading = 0;
    metrics_.maxCharWidth = static_cast<int16_t>((face->size->metrics.max_advance + 63) >> 6);
    int total = 0;
    for (const char* letter = kAlphabet; *letter != '\0'; ++letter) total += GlyphFor(*letter).advance;
    int letters = static_cast<int>(std::strlen(kAlphabet));
    metrics_.averageCharWidth = static_cast<int16_t>((total + letters / 2) / letters);
}

// Without a face every character is a box of the average width.
void RealizedFont::SetUpBox() {
    double scale = static_cast<double>(CurrentResolution()) / kPointsPerInch;
    int height = static_cast<int>(std::lround(request_.cellHeight * scale));
    if (request_.emPixels64 > 0) height = CeilPixels(request_.emPixels64 / 64.0 * 1.2 * scale);
    if (height < 4) height = 4;
    metrics_.height = static_cast<int16_t>(height);
    metrics_.ascent = static_cast<int16_t>((height * 4 + 2) / 5);
    metrics_.descent = static_cast<int16_t>(height - metrics_.ascent);
    metrics_.averageCharWidth = static_cast<int16_t>(std::max(2, height / 2));
    metrics_.maxCharWidth = metrics_.averageCharWidth;
}

// A hollow box one average width wide, its top at the cap height.
Glyph RealizedFont::MakeBox() {
    int width = std::max(2, metrics_.averageCharWidth - 1);
    int rows = std::max(2, metrics_.ascent - 1);
    Glyph glyph;
    glyph.ready = true;
    glyph.advance = metrics_.averageCharWidth;
    glyph.left = 0;
    glyph.top = static_cast<int16_t>(rows);
    glyph.width = static_cast<uint16_t>(width);
    glyph.rows = static_cast<uint16_t>(rows);
    glyph.offset = static_cast<uint32_t>(arena_.size());
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            bool edge = y == 0 || y == rows - 1 || x == 0 || x == width - 1;
            arena_.push_back(edge ? 255 : 0);
        }
    return glyph;
}

const Glyph& RealizedFont::GlyphFor(char32_t codePoint) {
    if (face_ == nullptr) return box_;
    if (codePoint == kReplacementCharacter && !hasReplacement_) return box_;
    Glyph& slot = codePoint < kLatinGlyphs ? latin_[codePoint] : OtherSlot(codePoint);
    if (!slot.ready) slot = Render(codePoint, &slot == &overflow_);
    return slot;
}

// Open addressing with linear probing; when every slot is taken the code
// point is rendered afresh into the overflow glyph each time it is drawn.
Glyph& RealizedFont::OtherSlot(char32_t codePoint) {
    size_t start = (codePoint * 2654435761u) % kOtherGlyphs;
    for (size_t probe = 0; probe < kOtherGlyphs; ++probe) {
        OtherGlyph& entry = others_[(start + probe) % kOtherGlyphs];
        if (entry.codePoint == codePoint) return entry.glyph;
        if (entry.codePoint == 0) {
            entry.codePoint = codePoint;
            return entry.glyph;
        }
    }
    overflow_.ready = false;
    return overflow_;
}

bool RealizedFont::Load(char32_t codePoint) {
    FT_Face face = face_->face;
    FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) return false;
    if (face_->syntheticBold) FT_GlyphSlot_Embolden(face->glyph);
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    return true;
}

// A glyph that FreeType cannot load is drawn as the box.
Glyph RealizedFont::Render(char32_t codePoint, bool intoScratch) {
    if (!Load(codePoint)) return box_;
    Glyph glyph;
    glyph.ready = true;
    FT_GlyphSlot slot = face_->face->glyph;
    glyph.advance = static_cast<int16_t>((slot->advance.x + 32) >> 6);
    glyph.left = static_cast<int16_t>(slot->bitmap_left);
    glyph.top = static_cast<int16_t>(slot->bitmap_top);
    const FT_Bitmap& bitmap = slot->bitmap;
    bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!gray && !mono) return glyph;  // colour bitmaps keep their advance and draw nothing
    glyph.width = static_cast<uint16_t>(bitmap.width);
    glyph.rows = static_cast<uint16_t>(bitmap.rows);
    glyph.scratch = intoScratch;
    Store(glyph, intoScratch ? scratch_ : arena_);
    return glyph;
}

// Copies the slot's bitmap, row after row with no padding, to the end of the
// arena (or to the start of the scratch buffer).
void RealizedFont::Store(Glyph& glyph, std::vector<uint8_t>& buffer) {
    const FT_Bitmap& bitmap = face_->face->glyph->bitmap;
    bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (&buffer == &scratch_) buffer.clear();
    glyph.offset = static_cast<uint32_t>(buffer.size());
    buffer.resize(buffer.size() + static_cast<size_t>(glyph.width) * glyph.rows);
    uint8_t* target = buffer.data() + glyph.offset;
    for (unsigned y = 0; y < glyph.rows; ++y) {
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (unsigned x = 0; x < glyph.width; ++x)
            *target++ = mono ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255 : row[x];
    }
}

namespace {

struct RealizedSlot {
    std::unique_ptr<RealizedFont> font;
    bool withoutFiles = false;
    int resolution = 0;
};

RealizedSlot realizedFonts[kMaxRealizedFonts];

int FindRealized(const FontRequest& request) {
    for (int i = 0; i < kMaxRealizedFonts; ++i) {
        const RealizedSlot& slot = realizedFonts[i];
        if (slot.font && slot.withoutFiles == ignoreFontFiles && slot.resolution == CurrentResolution() &&
            SameRequest(slot.font->Request(), request))
            return i;
    }
    return -1;
}

// An empty slot, else one whose font no object uses any more.
int FindRealizedRoom() {
    for (int i = 0; i < kMaxRealizedFonts; ++i)
        if (!realizedFonts[i].font) return i;
    for (int i = 0; i < kMaxRealizedFonts; ++i)
        if (realizedFonts[i].font->useCount == 0) return i;
    return -1;
}

}  // namespace

int RealizeFont(const FontRequest& request) {
    int index = FindRealized(request);
    if (index < 0) {
        index = FindRealizedRoom();
        if (index < 0) return -1;
        realizedFonts[index].font = std::make_unique<RealizedFont>(request);
        realizedFonts[index].withoutFiles = ignoreFontFiles;
        realizedFonts[index].resolution = CurrentResolution();
    }
    ++realizedFonts[index].font->useCount;
    return index;
}

RealizedFont& RealizedFontAt(int index) {
    assert(index >= 0 && index < kMaxRealizedFonts && realizedFonts[index].font);
    return *realizedFonts[index].font;
}

bool RealizedAtCurrentScale(int index) {
    return index >= 0 && index < kMaxRealizedFonts && realizedFonts[index].font &&
           realizedFonts[index].resolution == CurrentResolution();
}

void DropRealizedFont(int index) {
    if (index < 0 || index >= kMaxRealizedFonts || !realizedFonts[index].font) return;
    RealizedFont& font = *realizedFonts[index].font;
    assert(font.useCount > 0);
    if (font.useCount > 0) --font.useCount;
}

}  // namespace platform
