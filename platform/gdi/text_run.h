// A run of UTF-8 text as the text calls lay it out: character after
// character with its glyph and its place, optionally reading "&x" as an
// underlined x and expanding tabs. Laying out touches only the font's glyph
// cache, so a run of cached glyphs costs no allocation.
#pragma once

#include "platform/gdi/internal.h"

namespace platform {

// Decodes the character at the start of text (available > 0 bytes). A byte
// that does not begin a well-formed sequence decodes alone as U+FFFD, so each
// invalid byte shows as one replacement mark.
char32_t DecodeUtf8(const char* text, int available, int* length);

struct RunOptions {
    bool prefixes = false;  // "&x" underlines x, "&&" is one "&"
    bool expandTabs = false;
    int tabWidth = 0;  // tab stops, from the run's start
};

class RunCursor {
public:
    RunCursor(RealizedFont& realized, const char* run, int length, const RunOptions& runOptions)
        : font(realized), text(run), count(length), options(runOptions) {}

    // Moves to the next character; false at the end of the run.
    bool Next();

    int start = 0;  // bytes of the current character, its "&" included
    int end = 0;
    char32_t codePoint = 0;
    int x = 0;  // from the run's start
    int advance = 0;
    const Glyph* glyph = nullptr;  // null for an expanded tab
    bool underlined = false;

private:
    RealizedFont& font;
    const char* text;
    int count;
    RunOptions options;
    int position = 0;
    int penX = 0;
};

int MeasureRun(RealizedFont& font, const char* text, int count, const RunOptions& options);

// Puts the glyphs of one line onto the surface in order, each clipped. In
// opaque mode the line's cell is plain background until ink lands on it, so
// a glyph whose box no earlier ink reaches gets its finished pixels copied
// from the font, the very pixels blending would give; the rest are blended.
class GlyphPainter {
public:
    GlyphPainter(Surface& surface, RealizedFont& font, const DeviceContext& dc, bool onBackground);

    void Paint(const Glyph& glyph, int penX, int baseline, const Box& clip);
    // Ink that is not a glyph's (an underline) reaches as far as `right`.
    void NoteInk(int right) { inkRight = right > inkRight ? right : inkRight; }

private:
    Surface& surface;
    RealizedFont& font;
    Pixel color;
    int colors;
    int inkRight;
};

// Draws a run with its cell's top-left corner at x, y (DC coordinates),
// never outside the cell or the clip (surface coordinates). In opaque mode
// the cell is filled with the background colour first. Returns the width.
int DrawRun(Canvas& canvas, RealizedFont& font, int x, int y, const char* text, int count, const RunOptions& options,
            const Box& clip);

// TextOut's line: an opaque line short enough is remembered with the
// surface, and when the surface still shows the last one at the same place
// only the characters that differ are drawn again, with the pixels a full
// redraw gives.
void DrawTextLine(Canvas& canvas, RealizedFont& font, int x, int y, const char* text, int count);

}  // namespace platform
