// Text output with the DC's font: UTF-8 runs laid out glyph by glyph from the
// font's cache and blended onto the surface in the text colour. A cell is as
// wide as the run's advances and as high as the font's line; nothing is drawn
// outside it, so redrawing the same text in opaque mode gives the same pixels.
// That is what lets TextOut redraw only the characters of a line that
// changed since the last TextOut at the same place (text_line.cpp): a
// clock's caption changes a character or two a second.
#include "platform/gdi/text_run.h"

#include <algorithm>
#include <climits>

#include "platform/metrics.h"

namespace platform {

// Needs at least one readable byte, since the lead byte is read before available is checked.
// Malformed input yields kReplacementCharacter with *length left at 1, so a caller steps over one
// byte and tries again at the next, and its loop always advances.
char32_t DecodeUtf8(const char* text, int available, int* length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    unsigned lead = bytes[0];
    *length = 1;
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // A stray continuation byte (0x80 to 0xBF) has extra 0. A sequence takes extra + 1 bytes, so
    // one cut off by the end of the text is refused before its missing bytes are read.
    if (extra == 0 || lead > 0xF4 || extra >= available) return kReplacementCharacter;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t value = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return kReplacementCharacter;
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, such as C0 80 for 0, as well as surrogates and values past the
    // Unicode range.
    if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacementCharacter;
    *length = extra + 1;
    return value;
}

// Steps to the next character and leaves its place, advance and glyph in the cursor's fields.
// Measuring and drawing both go through here, so they agree on prefixes, tabs and widths.
bool RunCursor::Next() {
    x = penX;
    while (position < count) {
        start = position;
        underlined = false;
        // With prefixes on, "&F" yields an underlined F and "&&" a plain ampersand; the marker
        // itself takes no width.
        if (options.prefixes && text[position] == '&') {
            ++position;
            if (position >= count) return false;  // a lone "&" at the end draws nothing
            underlined = text[position] != '&';
        }
        int length = 1;
        codePoint = DecodeUtf8(text + position, count - position, &length);
        position += length;
        end = position;
        if (options.expandTabs && codePoint == '\t' && options.tabWidth > 0) {
            glyph = nullptr;
            // Moves to the next multiple of tabWidth from the run's start: with stops every 64, x
            // = 70 advances 58, and x = 64 a full 64. The null glyph tells DrawRun to paint
            // nothing.
            advance = options.tabWidth - x % options.tabWidth;
        } else {
            glyph = &font.GlyphFor(codePoint);
            advance = glyph->advance;
        }
        penX = x + advance;
        return true;
    }
    return false;
}

int MeasureRun(RealizedFont& font, const char* text, int count, const RunOptions& options) {
    RunCursor cursor(font, text, count, options);
    int width = 0;
    while (cursor.Next()) width = cursor.x + cursor.advance;
    return width;
}

namespace {

// A colour glyph brings its own colours, premultiplied by their alpha.
Pixel OverPixel(Pixel under, const uint8_t* bgra) {
    unsigned inverse = 255 - bgra[3];
    // The glyph's channel is already multiplied by its alpha, so only the pixel beneath is scaled;
    // 127 rounds the division to nearest. Blue 100 at alpha 128 over 200 gives 100 + 100 = 200.
    unsigned blue = bgra[0] + ((under & 0xFF) * inverse + 127) / 255;
    unsigned green = bgra[1] + (((under >> 8) & 0xFF) * inverse + 127) / 255;
    unsigned red = bgra[2] + (((under >> 16) & 0xFF) * inverse + 127) / 255;
    return 0xFF000000u | (std::min(red, 255u) << 16) | (std::min(green, 255u) << 8) | std::min(blue, 255u);
}

void BlendColorGlyph(Surface& surface, const Glyph& glyph, const uint8_t* pixels, const Box& box, const Box& visible) {
    for (int y = visible.top; y < visible.bottom; ++y) {
        // Skips the glyph's rows and columns that the clip cut off, at four bytes a pixel.
        const uint8_t* source = pixels +
                                (static_cast<size_t>(y - box.top) * glyph.width + (visible.left - box.left)) * 4;
        Pixel* row = surface.Row(y);
        for (int x = visible.left; x < visible.right; ++x, source += 4) row[x] = OverPixel(row[x], source);
    }
}

void BlendGlyph(Surface& surface, const RealizedFont& font, const Glyph& glyph, const Box& box, const Box& visible,
                Pixel color) {
    const uint8_t* coverage = font.Coverage(glyph);
    if (glyph.color) {
        BlendColorGlyph(surface, glyph, coverage, box, visible);
        return;
    }
    for (int y = visible.top; y < visible.bottom; ++y) {
        const uint8_t* source = coverage + static_cast<size_t>(y - box.top) * glyph.width;
        Pixel* row = surface.Row(y);
        for (int x = visible.left; x < visible.right; ++x) row[x] = BlendPixel(row[x], color, source[x - box.left]);
    }
}

// Overwrites what is there, so it suits only places that still show the plain background the
// finished pixels were blended with.
void CopyGlyph(Surface& surface, const Glyph& glyph, const Pixel* finished, const Box& box, const Box& visible) {
    const Pixel* from = finished + static_cast<size_t>(visible.top - box.top) * glyph.width + (visible.left - box.left);
    CopyPixelRows(surface.Row(visible.top) + visible.left, surface.width, from, glyph.width,
                  visible.right - visible.left, visible.bottom - visible.top);
}

}  // namespace

// Without a filled background, colors is -1 and every glyph is blended. Its initialiser reads
// color, which must therefore be declared before it in the class.
GlyphPainter::GlyphPainter(Surface& target, RealizedFont& realized, const DeviceContext& dc, bool onBackground)
    : surface(target),
      font(realized),
      color(PixelFromColor(dc.text)),
      colors(onBackground ? realized.FinishedColors(color, PixelFromColor(dc.background)) : -1),
      inkRight(INT_MIN) {}

void GlyphPainter::Paint(const Glyph& glyph, int penX, int baseline, const Box& clip) {
    if (glyph.width == 0 || glyph.rows == 0) return;
    Box box{penX + glyph.left, baseline - glyph.top, penX + glyph.left + glyph.width,
            baseline - glyph.top + glyph.rows};
    Box visible = Intersect(box, clip);
    // Finished pixels may be copied only right of all ink so far. If earlier ink ends at 20 and
    // this box starts at 19, copying would erase the overlap, so it is blended. Ink is noted even
    // for a glyph the clip hides.
    bool clear = colors >= 0 && box.left >= inkRight;
    inkRight = std::max(inkRight, box.right);
    if (visible.Empty()) return;
    const Pixel* finished = clear ? font.FinishedPixels(glyph, colors) : nullptr;
    if (finished != nullptr) CopyGlyph(surface, glyph, finished, box, visible);
    else BlendGlyph(surface, font, glyph, box, visible, color);
}

// Returns the run's full width even when the clip hides it or there is no surface. In opaque mode
// the cell is filled before the painter starts, because its copied glyphs rely on that background.
int DrawRun(Canvas& canvas, RealizedFont& font, int x, int y, const char* text, int count, const RunOptions& options,
            const Box& clip) {
    const TEXTMETRIC& metrics = font.Metrics();
    int width = MeasureRun(font, text, count, options);
    Box cell = Intersect(ToSurface(*canvas.dc, Box{x, y, x + width, y + metrics.height}), clip);
    if (cell.Empty() || canvas.surface == nullptr) return width;
    Surface& surface = *canvas.surface;
    if (canvas.dc->backgroundMode == OPAQUE) FillBox(surface, cell, PixelFromColor(canvas.dc->background));
    Pixel color = PixelFromColor(canvas.dc->text);
    int left = x + canvas.dc->target.originX;
    int baseline = y + canvas.dc->target.originY + metrics.ascent;
    GlyphPainter painter(surface, font, *canvas.dc, canvas.dc->backgroundMode == OPAQUE);
    RunCursor cursor(font, text, count, options);
    while (cursor.Next()) {
        if (cursor.glyph != nullptr) painter.Paint(*cursor.glyph, left + cursor.x, baseline, cell);
        if (cursor.underlined) {
            Box line{left + cursor.x, baseline + BorderWidth(), left + cursor.x + cursor.advance,
                     baseline + 2 * BorderWidth()};
            FillBox(surface, Intersect(line, cell), color);
            // A later glyph reaching left over the underline must be blended, not copied over it.
            painter.NoteInk(line.right);
        }
    }
    MarkDirty(surface, cell);
    return width;
}

}  // namespace platform

using namespace platform;

// Empty text, or a DC without a surface, counts as success with nothing drawn.
BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
    Canvas canvas;
    if (!OpenCanvas(dc, &canvas) || count < 0 || (count > 0 && text == nullptr)) return FALSE;
    if (count == 0 || canvas.surface == nullptr) return TRUE;
    DrawTextLine(canvas, FontOf(canvas.dc->font), x, y, text, count);
    return TRUE;
}

// Packs the width in the low word and the line height in the high word. Empty text still reports
// the height; 0 means a bad DC or bad arguments.
DWORD GetTextExtent(HDC dc, const char* text, int count) {
    DeviceContext* context = LookupDc(dc);
    if (context == nullptr || count < 0 || (count > 0 && text == nullptr)) return 0;
    RealizedFont& font = FontOf(context->font);
    int width = count > 0 ? MeasureRun(font, text, count, RunOptions{}) : 0;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(width), static_cast<WORD>(font.Metrics().height)));
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    DeviceContext* context = LookupDc(dc);
    if (context == nullptr || metrics == nullptr) return FALSE;
    *metrics = FontOf(context->font).Metrics();
    return TRUE;
}
