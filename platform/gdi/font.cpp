#include "platform/gdi/font.h"

#include "platform/gdi/font_face.h"
#include "platform/gdi/internal.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/metrics.h"
#include "platform/system/log.h"

namespace platform {

namespace {

constexpr size_t kArenaStart = size_t{16} * 1024;
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The characters whose ink the line must hold: Latin with its accented
// capitals (Á, Ő), Greek and Cyrillic (Ё, Й). Faces declare an ascender
// that often stops short of them.
constexpr char32_t kMeasuredRanges[][2] = {{0x20, 0x7E}, {0xA0, 0x17F}, {0x386, 0x3CE}, {0x400, 0x45F}};

bool ignoreFontFiles = false;
bool measureEveryGlyph = false;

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

// Requests count their em in pixels at 96 dpi; FreeType renders them at that
// resolution times the scale factor, as an em that many times larger at the
// same resolution, so that fractional factors are exact.
double CurrentScale() { return ScaleFactor(); }

// Scaled, a line is at least the line at factor 1 times the factor, so that
// what is laid out in lines (list rows, fields, captions) grows with the
// factor as dialogs do.
void KeepScaledLine(int ascentAtOne, int descentAtOne, double scale, int* ascent, int* descent) {
    *ascent = std::max(*ascent, static_cast<int>(std::lround(ascentAtOne * scale)));
    *descent = std::max(*descent, static_cast<int>(std::lround((ascentAtOne + descentAtOne) * scale)) - *ascent);
}

// Room for a glyph's pixels at the end of the arena, or at the start of the
// scratch buffer; its offset goes into the glyph.
uint8_t* GlyphRoom(Glyph& glyph, std::vector<uint8_t>& buffer, bool scratch, size_t bytes) {
    if (scratch) buffer.clear();
    glyph.offset = static_cast<uint32_t>(buffer.size());
    buffer.resize(buffer.size() + bytes);
    return buffer.data() + glyph.offset;
}

// Copies a grey or mono bitmap, row after row with no padding.
void StoreGrey(Glyph& glyph, const FT_Bitmap& bitmap, std::vector<uint8_t>& buffer, bool scratch) {
    bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    glyph.width = static_cast<uint16_t>(bitmap.width);
    glyph.rows = static_cast<uint16_t>(bitmap.rows);
    uint8_t* target = GlyphRoom(glyph, buffer, scratch, static_cast<size_t>(glyph.width) * glyph.rows);
    for (unsigned y = 0; y < glyph.rows; ++y) {
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (unsigned x = 0; x < glyph.width; ++x) *target++ = mono ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255 : row[x];
    }
}

// The source pixels [first, last) under target pixel `index` of `targets`.
void SourceSpan(unsigned index, unsigned targets, unsigned sources, unsigned* first, unsigned* last) {
    *first = index * sources / targets;
    *last = std::max((index + 1) * sources / targets, *first + 1);
}

// The mean of a block of premultiplied BGRA pixels.
void AverageBlock(const FT_Bitmap& bitmap, unsigned x, unsigned y, unsigned width, unsigned rows, uint8_t* out) {
    unsigned left = 0, right = 0, top = 0, bottom = 0;
    SourceSpan(x, width, bitmap.width, &left, &right);
    SourceSpan(y, rows, bitmap.rows, &top, &bottom);
    unsigned sums[4] = {};
    for (unsigned row = top; row < bottom; ++row) {
        const uint8_t* pixel = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch +
                               static_cast<ptrdiff_t>(left) * 4;
        for (unsigned column = left; column < right; ++column, pixel += 4)
            for (int channel = 0; channel < 4; ++channel) sums[channel] += pixel[channel];
    }
    unsigned count = (right - left) * (bottom - top);
    for (int channel = 0; channel < 4; ++channel) out[channel] = static_cast<uint8_t>(sums[channel] / count);
}

// A colour bitmap comes at its strike's size and is stored at the line's:
// each pixel the mean of the strike's pixels under it.
void StoreColor(Glyph& glyph, FT_GlyphSlot slot, double scale, std::vector<uint8_t>& buffer, bool scratch) {
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0) return;
    unsigned width = std::max(1u, static_cast<unsigned>(std::lround(bitmap.width * scale)));
    unsigned rows = std::max(1u, static_cast<unsigned>(std::lround(bitmap.rows * scale)));
    glyph.color = true;
    glyph.width = static_cast<uint16_t>(width);
    glyph.rows = static_cast<uint16_t>(rows);
    glyph.advance = static_cast<int16_t>(std::lround(static_cast<double>(slot->advance.x) / 64.0 * scale));
    glyph.left = static_cast<int16_t>(std::lround(slot->bitmap_left * scale));
    glyph.top = static_cast<int16_t>(std::lround(slot->bitmap_top * scale));
    uint8_t* target = GlyphRoom(glyph, buffer, scratch, static_cast<size_t>(width) * rows * 4);
    for (unsigned y = 0; y < rows; ++y)
        for (unsigned x = 0; x < width; ++x, target += 4) AverageBlock(bitmap, x, y, width, rows, target);
}

}  // namespace

bool SameRequest(const FontRequest& first, const FontRequest& second) {
    return std::strcmp(first.pattern, second.pattern) == 0 && first.bold == second.bold &&
           first.emPixels64 == second.emPixels64 && first.cellHeight == second.cellHeight;
}

void IgnoreFontFilesForTesting(bool ignore) { ignoreFontFiles = ignore; }

bool FontFilesIgnored() { return ignoreFontFiles; }

void MeasureEveryGlyphForTesting(bool every) { measureEveryGlyph = every; }

RealizedFont::RealizedFont(const FontRequest& wanted) : request(wanted) {
    arena.reserve(kArenaStart);
    faces = FontFaces::Open(request);
    if (faces != nullptr) {
        hasReplacement = FT_Get_Char_Index(faces->Primary(), kReplacementCharacter) != 0;
        SetUpMetrics();
    } else {
        static bool warned = false;
        if (!warned) Warn("no font file could be loaded; text is drawn as boxes");
        warned = true;
        SetUpBox();
    }
    box = MakeBox();
    mostRight = std::max(mostRight, box.left + box.width - box.advance);
}

RealizedFont::~RealizedFont() = default;

const char* RealizedFont::FamilyName() const {
    const char* family = faces != nullptr ? faces->Primary()->family_name : nullptr;
    return family != nullptr ? family : "";
}

namespace {

// The face's 'loca' table (where each glyph's entry of 'glyf' starts), read
// once: one look-up of it a glyph cost as much as the glyph's own header.
bool ReadGlyphLocations(FT_Face face, std::vector<FT_Byte>* locations) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, TTAG_loca, 0, nullptr, &length) != 0 || length == 0) return false;
    locations->resize(length);
    return FT_Load_Sfnt_Table(face, TTAG_loca, 0, locations->data(), &length) == 0 && length == locations->size();
}

// A TrueType glyph's vertical extent in font units, from the header of its
// 'glyf' entry, which the font's compiler fills with the outline's box: the
// ink it reaches unhinted, read without loading the glyph. An empty glyph
// reaches nothing (top == bottom).
bool HeaderExtent(FT_Face face, const std::vector<FT_Byte>& locations, bool longOffsets, FT_UInt glyph, int* top,
                  int* bottom) {
    auto number = [](const FT_Byte* bytes, int size) {
        FT_ULong value = 0;
        for (int i = 0; i < size; ++i) value = (value << 8) | bytes[i];
        return value;
    };
    const size_t offsetSize = longOffsets ? 4 : 2;
    const size_t at = static_cast<size_t>(glyph) * offsetSize;
    if (at + 2 * offsetSize > locations.size()) return false;
    const int size = static_cast<int>(offsetSize);
    FT_ULong start = number(locations.data() + at, size) * (longOffsets ? 1 : 2);
    FT_ULong end = number(locations.data() + at + offsetSize, size) * (longOffsets ? 1 : 2);
    *top = *bottom = 0;
    if (end <= start) return true;
    FT_Byte header[10];
    FT_ULong length = sizeof header;
    if (FT_Load_Sfnt_Table(face, TTAG_glyf, static_cast<FT_Long>(start), header, &length) != 0 ||
        length != sizeof header)
        return false;
    *bottom = static_cast<int16_t>(number(header + 4, 2));
    *top = static_cast<int16_t>(number(header + 8, 2));
    return true;
}

// The measured characters whose ink may reach furthest above or below the
// baseline: for a TrueType face with outlines only, those whose unhinted
// extent comes within a pixel and a half of the furthest. Hinting (and the
// emboldening) moves the furthest glyphs by less than that against one
// another: measuring these gave what measuring every character gives on
// every TrueType face installed on the development machine (45 faces, 7 to
// 40 pixels, regular and emboldened), where a margin of half a pixel did
// not. False for another face, whose every character is measured.
bool InkCandidates(FT_Face face, std::vector<char32_t>* candidates) {
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    if (head == nullptr || FT_HAS_FIXED_SIZES(face) || FT_HAS_COLOR(face) || face->size == nullptr ||
        face->size->metrics.y_scale <= 0)
        return false;
    struct Extent {
        char32_t codePoint;
        int top;
        int bottom;
    };
    std::vector<FT_Byte> locations;
    if (!ReadGlyphLocations(face, &locations)) return false;
    std::vector<Extent> extents;
    int highest = INT_MIN;
    int lowest = INT_MAX;
    for (const auto& range : kMeasuredRanges)
        for (char32_t codePoint = range[0]; codePoint <= range[1]; ++codePoint) {
            FT_UInt glyph = FT_Get_Char_Index(face, codePoint);
            int top = 0;
            int bottom = 0;
            if (glyph == 0) continue;
            if (!HeaderExtent(face, locations, head->Index_To_Loc_Format != 0, glyph, &top, &bottom)) return false;
            if (top <= bottom) continue;
            extents.push_back({codePoint, top, bottom});
            highest = std::max(highest, top);
            lowest = std::min(lowest, bottom);
        }
    // A pixel and a half in font units: 96/64 pixel over the units' size.
    int margin = static_cast<int>(96.0 * 65536.0 / static_cast<double>(face->size->metrics.y_scale)) + 1;
    for (const Extent& extent : extents)
        if (extent.top >= highest - margin || extent.bottom <= lowest + margin) candidates->push_back(extent.codePoint);
    return true;
}

}  // namespace

// How far the ink of the measured characters reaches above and below the
// baseline at the face's size, as they are drawn. An outline glyph is
// hinted as for drawing but not rendered: its bitmap covers every pixel its
// outline's box touches, so the box's top and bottom, taken out to whole
// pixels, are the bitmap's (rendering was two fifths of the cost). Of a
// TrueType face only the candidates are loaded (a third of the characters
// or less), the others' extents being read from the font's headers.
void RealizedFont::MeasureInk(int* above, int* below) {
    FT_Face face = faces->Primary();
    *above = 0;
    *below = 0;
    auto measure = [&](char32_t codePoint) {
        if (FT_Get_Char_Index(face, codePoint) == 0 || !faces->Load(0, codePoint, false)) return;
        const FT_GlyphSlot slot = face->glyph;
        int top = slot->bitmap_top;
        int bottom = top - static_cast<int>(slot->bitmap.rows);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_BBox outlineBox;
            FT_Outline_Get_CBox(&slot->outline, &outlineBox);
            top = static_cast<int>((outlineBox.yMax + 63) >> 6);
            bottom = static_cast<int>(outlineBox.yMin >> 6);
        }
        if (top <= bottom) return;  // no ink
        *above = std::max(*above, top);
        *below = std::max(*below, -bottom);
    };
    std::vector<char32_t> candidates;
    if (!measureEveryGlyph && InkCandidates(face, &candidates)) {
        for (char32_t codePoint : candidates) measure(codePoint);
        return;
    }
    for (const auto& range : kMeasuredRanges)
        for (char32_t codePoint = range[0]; codePoint <= range[1]; ++codePoint) measure(codePoint);
}

// The em comes from the face's declared line (fitted to the cell when one is
// asked for); the ascent and descent are the larger of that line's and the
// ink's, so no accent or descender is cut by the cell.
void RealizedFont::SetUpMetrics() {
    FT_Face face = faces->Primary();
    int ascender = 0;
    int descender = 0;
    DesignLine(face, &ascender, &descender);
    double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    int em64 = request.emPixels64;
    if (em64 <= 0) em64 = static_cast<int>(request.cellHeight * 64 * unitsPerEm / (ascender + descender));
    if (em64 < 64) em64 = 64;
    // The ascent and descent at an em in 1/64 pixel.
    auto measure = [&](int size64, int* ascent, int* descent) {
        faces->SetSize(size64, 0);
        double size = size64 / 64.0;
        int line = CeilPixels((ascender + descender) * size / unitsPerEm);
        int declaredAscent = std::min(CeilPixels(ascender * size / unitsPerEm), line);
        int inkAbove = 0;
        int inkBelow = 0;
        // Measuring renders every glyph of the measured ranges: most of a
        // start-up once fontconfig is not loaded, so the figures are kept.
        const char* file = faces->PrimaryPath();
        int index = faces->PrimaryIndex();
        bool bold = faces->Entry(0).syntheticBold;
        if (!RememberedInk(file, index, bold, size64, &inkAbove, &inkBelow)) {
            MeasureInk(&inkAbove, &inkBelow);
            RememberInk(file, index, bold, size64, inkAbove, inkBelow);
        }
        *ascent = std::max(declaredAscent, inkAbove);
        *descent = std::max(line - declaredAscent, inkBelow);
    };
    double scale = CurrentScale();
    int ascentAtOne = 0;
    int descentAtOne = 0;
    if (scale != 1) measure(em64, &ascentAtOne, &descentAtOne);
    em64 = std::max(64, static_cast<int>(std::lround(em64 * scale)));
    int ascent = 0;
    int descent = 0;
    measure(em64, &ascent, &descent);
    double em = em64 / 64.0;
    KeepScaledLine(ascentAtOne, descentAtOne, scale, &ascent, &descent);
    metrics.ascent = static_cast<int16_t>(ascent);
    metrics.descent = static_cast<int16_t>(descent);
    metrics.height = static_cast<int16_t>(ascent + descent);
    faces->SetSize(em64, metrics.height);
    metrics.internalLeading = static_cast<int16_t>(std::max(0, metrics.height - static_cast<int>(std::lround(em))));
    metrics.externalLeading = 0;
    metrics.maxCharWidth = static_cast<int16_t>((face->size->metrics.max_advance + 63) >> 6);
    int total = 0;
    for (const char* letter = kAlphabet; *letter != '\0'; ++letter) total += LatinAdvance(*letter);
    int letters = static_cast<int>(std::strlen(kAlphabet));
    metrics.averageCharWidth = static_cast<int16_t>((total + letters / 2) / letters);
}

// Without a face every character is a box of the average width.
void RealizedFont::SetUpBox() {
    int height = static_cast<int>(std::lround(request.cellHeight * CurrentScale()));
    if (request.emPixels64 > 0) height = CeilPixels(request.emPixels64 / 64.0 * 1.2 * CurrentScale());
    if (height < 4) height = 4;
    metrics.height = static_cast<int16_t>(height);
    metrics.ascent = static_cast<int16_t>((height * 4 + 2) / 5);
    metrics.descent = static_cast<int16_t>(height - metrics.ascent);
    metrics.averageCharWidth = static_cast<int16_t>(std::max(2, height / 2));
    metrics.maxCharWidth = metrics.averageCharWidth;
}

// A hollow box one average width wide, its top at the cap height.
Glyph RealizedFont::MakeBox() {
    int width = std::max(2, metrics.averageCharWidth - 1);
    int rows = std::max(2, metrics.ascent - 1);
    Glyph glyph;
    glyph.ready = true;
    glyph.advance = metrics.averageCharWidth;
    glyph.left = 0;
    glyph.top = static_cast<int16_t>(rows);
    glyph.width = static_cast<uint16_t>(width);
    glyph.rows = static_cast<uint16_t>(rows);
    glyph.offset = static_cast<uint32_t>(arena.size());
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            bool edge = y == 0 || y == rows - 1 || x == 0 || x == width - 1;
            arena.push_back(edge ? 255 : 0);
        }
    return glyph;
}

const Glyph& RealizedFont::LookUpGlyph(char32_t codePoint) {
    if (faces == nullptr) return box;
    if (codePoint == kReplacementCharacter && !hasReplacement) return box;
    Glyph& slot = codePoint < kLatinGlyphs ? latin[codePoint] : OtherSlot(codePoint);
    if (!slot.ready) {
        slot = Render(codePoint, &slot == &overflow);
        if (slot.width > 0 && slot.rows > 0) {
            leastLeft = std::min<int>(leastLeft, slot.left);
            mostRight = std::max(mostRight, slot.left + slot.width - slot.advance);
        }
        advancesForward = advancesForward && slot.advance >= 0;
    }
    return slot;
}

// Open addressing with linear probing; when every slot is taken the code
// point is rendered afresh into the overflow glyph each time it is drawn.
Glyph& RealizedFont::OtherSlot(char32_t codePoint) {
    size_t start = (codePoint * 2654435761u) % kOtherGlyphs;
    for (size_t probe = 0; probe < kOtherGlyphs; ++probe) {
        OtherGlyph& entry = others[(start + probe) % kOtherGlyphs];
        if (entry.codePoint == codePoint) return entry.glyph;
        if (entry.codePoint == 0) {
            entry.codePoint = codePoint;
            return entry.glyph;
        }
    }
    overflow.ready = false;
    return overflow;
}

// A Latin glyph's advance as its rendering gives it, from its outline
// alone while it is not made: the average width of the alphabet needs no
// letter's pixels, and most letters are never drawn in a clock's font.
int RealizedFont::LatinAdvance(char32_t codePoint) {
    if (latin[codePoint].ready) return latin[codePoint].advance;
    int faceIndex = std::max(0, faces->FaceFor(codePoint));
    if (!faces->Load(faceIndex, codePoint, false)) return box.advance;
    return static_cast<int>((faces->Entry(faceIndex).face->glyph->advance.x + 32) >> 6);
}

// The glyph from the first face that has the character; one that no face
// has is the matched face's missing-glyph mark, and one that FreeType cannot
// load is drawn as the box.
Glyph RealizedFont::Render(char32_t codePoint, bool intoScratch) {
    int faceIndex = std::max(0, faces->FaceFor(codePoint));
    if (!faces->Load(faceIndex, codePoint)) return box;
    const FaceEntry& face = faces->Entry(faceIndex);
    FT_GlyphSlot slot = face.face->glyph;
    Glyph glyph;
    glyph.ready = true;
    glyph.advance = static_cast<int16_t>((slot->advance.x + 32) >> 6);
    glyph.left = static_cast<int16_t>(slot->bitmap_left);
    glyph.top = static_cast<int16_t>(slot->bitmap_top);
    glyph.scratch = intoScratch;
    std::vector<uint8_t>& buffer = intoScratch ? scratch : arena;
    switch (slot->bitmap.pixel_mode) {
        case FT_PIXEL_MODE_GRAY:
        case FT_PIXEL_MODE_MONO: StoreGrey(glyph, slot->bitmap, buffer, intoScratch); break;
        case FT_PIXEL_MODE_BGRA:
            StoreColor(glyph, slot, face.colorScale, buffer, intoScratch);
            glyph.top = std::min<int16_t>(glyph.top, metrics.ascent);  // an emoji stays within the cell
            break;
        default: break;  // other bitmaps keep their advance and draw nothing
    }
    return glyph;
}

int RealizedFont::FinishedColors(uint32_t text, uint32_t background) {
    int chosen = 0;
    for (int i = 0; i < kFinishedColors; ++i) {
        const FinishedStore& store = finished[i];
        if (store.used && store.text == text && store.background == background) {
            chosen = i;
            break;
        }
        if (!store.used || store.lastUse < finished[chosen].lastUse) chosen = i;
        if (!store.used) break;
    }
    FinishedStore& store = finished[chosen];
    if (!store.used || store.text != text || store.background != background) {
        // The store keeps its capacity, so colours that take turns allocate nothing.
        store.pixels.clear();
        for (Glyph& glyph : latin) glyph.finished[chosen] = glyph.cell[chosen] = 0;
        for (OtherGlyph& other : others) other.glyph.finished[chosen] = other.glyph.cell[chosen] = 0;
        store.used = true;
        store.text = text;
        store.background = background;
    }
    store.lastUse = ++finishedUses;
    return chosen;
}

const uint32_t* RealizedFont::FinishedPixels(const Glyph& glyph, int colors) {
    if (glyph.color || glyph.scratch || &glyph == &box || colors < 0 || colors >= kFinishedColors) return nullptr;
    FinishedStore& store = finished[colors];
    if (glyph.finished[colors] == 0) {
        size_t count = static_cast<size_t>(glyph.width) * glyph.rows;
        size_t offset = store.pixels.size();
        store.pixels.resize(offset + count);
        const uint8_t* coverage = Coverage(glyph);
        for (size_t i = 0; i < count; ++i)
            store.pixels[offset + i] = BlendPixel(store.background, store.text, coverage[i]);
        glyph.finished[colors] = static_cast<uint32_t>(offset + 1);
    }
    return store.pixels.data() + glyph.finished[colors] - 1;
}

const uint32_t* RealizedFont::MakeFinishedCell(const Glyph& glyph, int colors) {
    bool blank = glyph.width == 0 || glyph.rows == 0;
    if (glyph.advance <= 0 || !InkStaysInCell(glyph) || colors < 0 || colors >= kFinishedColors) return nullptr;
    if (glyph.cell[colors] == 0) {
        const uint32_t* ink = blank ? nullptr : FinishedPixels(glyph, colors);
        if (!blank && ink == nullptr) return nullptr;
        FinishedStore& store = finished[colors];
        size_t offset = store.pixels.size();
        store.pixels.resize(offset + static_cast<size_t>(glyph.advance) * metrics.height, store.background);
        ink = blank ? nullptr : store.pixels.data() + glyph.finished[colors] - 1;  // the resize may move them
        uint32_t* cell = store.pixels.data() + offset;
        int top = metrics.ascent - glyph.top;
        for (int y = 0; ink != nullptr && y < glyph.rows; ++y)
            std::copy_n(ink + static_cast<size_t>(y) * glyph.width, glyph.width,
                        cell + static_cast<size_t>(top + y) * glyph.advance + glyph.left);
        glyph.cell[colors] = static_cast<uint32_t>(offset + 1);
    }
    return finished[colors].pixels.data() + glyph.cell[colors] - 1;
}

namespace {

struct RealizedSlot {
    std::unique_ptr<RealizedFont> font;
    bool withoutFiles = false;
    double scale = 0;  // the factor it was realized at
};

RealizedSlot realizedFonts[kMaxRealizedFonts];

int FindRealized(const FontRequest& request) {
    for (int i = 0; i < kMaxRealizedFonts; ++i) {
        const RealizedSlot& slot = realizedFonts[i];
        if (slot.font && slot.withoutFiles == ignoreFontFiles && slot.scale == CurrentScale() &&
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
        realizedFonts[index].scale = CurrentScale();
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
           realizedFonts[index].scale == CurrentScale();
}

void DropRealizedFont(int index) {
    if (index < 0 || index >= kMaxRealizedFonts || !realizedFonts[index].font) return;
    RealizedFont& font = *realizedFonts[index].font;
    assert(font.useCount > 0);
    if (font.useCount > 0) --font.useCount;
}

}  // namespace platform
