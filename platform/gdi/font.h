// Fonts as GDI draws them: a face found through fontconfig, rendered by
// FreeType into antialiased grey glyphs that are cached per font. A font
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
constexpr int kOtherGlyphs = 256;          // open hash for the rest
constexpr char32_t kReplacementCharacter = 0xFFFD;

struct FontRequest {
    char pattern[40] = "sans";  // a fontconfig pattern such as "sans:bold"
    bool bold = false;
    int emPixels64 = 0;         // the em in 1/64 pixel, or 0 to fit cellHeight
    int cellHeight = 0;         // the line height wanted when emPixels64 is 0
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
    uint32_t offset = 0;   // of its coverage bytes in the font's arena
};

struct FontFace;  // the FreeType side, private to font.cpp

class RealizedFont {
public:
    explicit RealizedFont(const FontRequest& request);
    ~RealizedFont();
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    const FontRequest& Request() const { return request_; }
    const TEXTMETRIC& Metrics() const { return metrics_; }
    bool HasFace() const { return face_ != nullptr; }
    // The glyph of a code point, rendered on its first use. The reference
    // stays valid until the next call.
    const Glyph& GlyphFor(char32_t codePoint);
    const uint8_t* Coverage(const Glyph& glyph) const {
        return (glyph.scratch ? scratch_.data() : arena_.data()) + glyph.offset;
    }

    int useCount = 0;

private:
    struct OtherGlyph {
        char32_t codePoint = 0;  // 0: empty
        Glyph glyph;
    };

    void SetUpMetrics();
    void SetUpBox();
    Glyph Render(char32_t codePoint, bool intoScratch);
    Glyph MakeBox();
    bool Load(char32_t codePoint);
    void Store(Glyph& glyph, std::vector<uint8_t>& buffer);
    Glyph& OtherSlot(char32_t codePoint);

    FontRequest request_;
    std::unique_ptr<FontFace> face_;
    TEXTMETRIC metrics_{};
    bool hasReplacement_ = false;
    Glyph box_;
    Glyph latin_[kLatinGlyphs];
    OtherGlyph others_[kOtherGlyphs];
    Glyph overflow_;  // a code point that found the open hash full
    std::vector<uint8_t> arena_;
    std::vector<uint8_t> scratch_;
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

}  // namespace platform
