// Fonts as GDI draws them: a face found through fontconfig (and, for the
// characters it lacks, the faces fontconfig ranks after it), rendered by
// FreeType into antialiased grey glyphs, or colour ones from a colour face,
// that are cached per font and character. A font
// object of the table names a request; the realized font behind it is made
// at first use and shared by every object that asks for the same thing, so a
// dialog that creates its font each time it opens finds the glyphs ready.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi.h"

namespace platform {

constexpr int kMaxRealizedFonts = 16;
constexpr char32_t kLatinGlyphs = 0x250;  // code points below this live in a plain table
constexpr int kOtherGlyphs = 256;         // open hash for the rest
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr int kFinishedColors = 4;  // colour pairs a font keeps finished glyph pixels for

struct FontRequest {
    char pattern[40] = "sans";  // a fontconfig pattern such as "sans:bold"
    bool bold = false;
    int emPixels64 = 0;  // the em in 1/64 pixel, or 0 to fit cellHeight
    int cellHeight = 0;  // the line height wanted when emPixels64 is 0
};

bool SameRequest(const FontRequest& first, const FontRequest& second);

struct Glyph {
    bool ready = false;
    int16_t advance = 0;
    int16_t left = 0;  // bitmap origin from the pen position, y up from the baseline
    int16_t top = 0;
    uint16_t width = 0;
    uint16_t rows = 0;
    bool scratch = false;  // its coverage lies in the scratch buffer, not the arena
    bool color = false;    // four bytes a pixel, premultiplied blue, green, red, alpha
    uint32_t offset = 0;   // of its coverage bytes in the font's arena
    // Per colour pair of the font: 1 + the offset of the glyph's finished
    // pixels in that pair's store, 0 while they are not made.
    mutable uint32_t finished[kFinishedColors] = {};
    // The same for its whole cell (advance by line height), background
    // included; 0 while not made.
    mutable uint32_t cell[kFinishedColors] = {};
};

class FontFaces;  // the FreeType side, private to the GDI layer

class RealizedFont {
public:
    explicit RealizedFont(const FontRequest& request);
    ~RealizedFont();
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    const FontRequest& Request() const { return request; }
    const TEXTMETRIC& Metrics() const { return metrics; }
    bool HasFace() const { return faces != nullptr; }
    // The family of the face matched for the request; empty without one.
    const char* FamilyName() const;
    // The glyph of a code point, rendered on its first use. The reference
    // stays valid until the next call.
    const Glyph& GlyphFor(char32_t codePoint) {
        // A tick asks for each character of its line several times.
        if (codePoint < kLatinGlyphs && latin[codePoint].ready) return latin[codePoint];
        return LookUpGlyph(codePoint);
    }
    // How far left of its pen position the ink of any glyph given so far
    // begins (0 or less), and whether every such glyph moves the pen right
    // or not at all: together they say where a line's later glyphs can no
    // longer reach back.
    int LeastLeftBearing() const { return leastLeft; }
    // How far right of its cell (its pen position plus its advance) the ink
    // of any glyph given so far ends (0 or more): with the above, how far
    // the ink of a line's earlier glyphs can reach forward.
    int MostRightOverhang() const { return mostRight; }
    bool AdvancesForward() const { return advancesForward; }
    const uint8_t* Coverage(const Glyph& glyph) const {
        return (glyph.scratch ? scratch.data() : arena.data()) + glyph.offset;
    }

    // The colour pair (0xAARRGGBB pixels) whose finished glyphs a line in
    // those colours uses; the least recently used pair gives way to a new one.
    int FinishedColors(uint32_t text, uint32_t background);
    // A grey glyph's box as it looks blended onto the pair's background, made
    // on first use (width * rows pixels); null for a glyph not kept so.
    const uint32_t* FinishedPixels(const Glyph& glyph, int colors);
    // Whether a glyph's ink lies within its cell: its advance wide, the
    // line high.
    bool InkStaysInCell(const Glyph& glyph) const {
        return glyph.width == 0 || glyph.rows == 0 ||
               (glyph.left >= 0 && glyph.left + glyph.width <= glyph.advance && glyph.top <= metrics.ascent &&
                glyph.rows - glyph.top <= metrics.height - metrics.ascent);
    }
    // A glyph's whole cell in the pair's colours (advance * line height
    // pixels, row after row), made on first use; null for a glyph whose ink
    // leaves its cell, so that its neighbours' pixels depend on it. Like
    // FinishedPixels' pointer, it stays valid until the next call of either
    // makes new pixels.
    const uint32_t* FinishedCell(const Glyph& glyph, int colors) {
        // A tick asks for the cells of its changed characters, made long
        // since: found without the checks that made them.
        if (colors >= 0 && colors < kFinishedColors && glyph.cell[colors] != 0)
            return finished[colors].pixels.data() + glyph.cell[colors] - 1;
        return MakeFinishedCell(glyph, colors);
    }

    int useCount = 0;

private:
    struct FinishedStore {
        bool used = false;
        uint32_t text = 0;
        uint32_t background = 0;
        uint64_t lastUse = 0;
        std::vector<uint32_t> pixels;
    };

    struct OtherGlyph {
        char32_t codePoint = 0;  // 0: empty
        Glyph glyph;
    };

    const uint32_t* MakeFinishedCell(const Glyph& glyph, int colors);
    void SetUpMetrics();
    void MeasureInk(int* above, int* below);
    void SetUpBox();
    Glyph Render(char32_t codePoint, bool intoScratch);
    int LatinAdvance(char32_t codePoint);
    const Glyph& LookUpGlyph(char32_t codePoint);
    Glyph MakeBox();
    Glyph& OtherSlot(char32_t codePoint);

    FontRequest request;
    std::unique_ptr<FontFaces> faces;
    TEXTMETRIC metrics{};
    bool hasReplacement = false;
    Glyph box;
    Glyph latin[kLatinGlyphs];
    OtherGlyph others[kOtherGlyphs];
    Glyph overflow;  // a code point that found the open hash full
    int leastLeft = 0;
    int mostRight = 0;
    bool advancesForward = true;
    std::vector<uint8_t> arena;
    std::vector<uint8_t> scratch;
    FinishedStore finished[kFinishedColors];
    uint64_t finishedUses = 0;
};

// The index of the realized font for a request, shared and counted; -1 when
// every realized slot is in use by live objects.
int RealizeFont(const FontRequest& request);
RealizedFont& RealizedFontAt(int index);
void DropRealizedFont(int index);
// False once the scale factor has changed since the font was realized.
bool RealizedAtCurrentScale(int index);

// Tests run the layer as it would be on a desktop without font files.
void IgnoreFontFilesForTesting(bool ignore);
// Tests compare the ink of the candidate characters with every character's.
void MeasureEveryGlyphForTesting(bool every);

}  // namespace platform
