// Text output with the DC's font: UTF-8 runs laid out glyph by glyph from the
// font's cache and blended onto the surface in the text colour. A cell is as
// wide as the run's advances and as high as the font's line; nothing is drawn
// outside it, so redrawing the same text in opaque mode gives the same pixels.
// That is what lets TextOut redraw only the characters of a line that
// changed since the last TextOut at the same place: a clock's caption
// changes a character or two a second.
#include "platform/gdi/text_run.h"

#include <algorithm>
#include <climits>

#include "platform/metrics.h"

namespace platform {

char32_t DecodeUtf8(const char* text, int available, int* length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    unsigned lead = bytes[0];
    *length = 1;
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || lead > 0xF4 || extra >= available) return kReplacementCharacter;
    char32_t value = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return kReplacementCharacter;
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacementCharacter;
    *length = extra + 1;
    return value;
}

bool RunCursor::Next() {
    x = penX;
    while (position < count) {
        start = position;
        underlined = false;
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
    unsigned blue = bgra[0] + ((under & 0xFF) * inverse + 127) / 255;
    unsigned green = bgra[1] + (((under >> 8) & 0xFF) * inverse + 127) / 255;
    unsigned red = bgra[2] + (((under >> 16) & 0xFF) * inverse + 127) / 255;
    return 0xFF000000u | (std::min(red, 255u) << 16) | (std::min(green, 255u) << 8) | std::min(blue, 255u);
}

void BlendColorGlyph(Surface& surface, const Glyph& glyph, const uint8_t* pixels, const Box& box, const Box& visible) {
    for (int y = visible.top; y < visible.bottom; ++y) {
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

void CopyGlyph(Surface& surface, const Glyph& glyph, const Pixel* finished, const Box& box, const Box& visible) {
    for (int y = visible.top; y < visible.bottom; ++y)
        std::copy_n(finished + static_cast<size_t>(y - box.top) * glyph.width + (visible.left - box.left),
                    visible.right - visible.left, surface.Row(y) + visible.left);
}

// Puts the glyphs of one line onto the surface in order, each clipped. In
// opaque mode the line's cell is plain background until ink lands on it, so
// a glyph whose box no earlier ink reaches gets its finished pixels copied
// from the font, the very pixels blending would give; the rest are blended.
class GlyphPainter {
public:
    GlyphPainter(Surface& surface, RealizedFont& font, const DeviceContext& dc, bool onBackground)
        : surface(surface),
          font(font),
          color(PixelFromColor(dc.text)),
          colors(onBackground ? font.FinishedColors(color, PixelFromColor(dc.background)) : -1) {}

    void Paint(const Glyph& glyph, int penX, int baseline, const Box& clip) {
        Box box{penX + glyph.left, baseline - glyph.top, penX + glyph.left + glyph.width,
                baseline - glyph.top + glyph.rows};
        if (glyph.width == 0 || glyph.rows == 0) return;
        Box visible = Intersect(box, clip);
        bool clear = colors >= 0 && box.left >= inkRight;
        inkRight = std::max(inkRight, box.right);
        if (visible.Empty()) return;
        const Pixel* finished = clear ? font.FinishedPixels(glyph, colors) : nullptr;
        if (finished != nullptr) CopyGlyph(surface, glyph, finished, box, visible);
        else BlendGlyph(surface, font, glyph, box, visible, color);
    }

    // Ink that is not a glyph's (an underline) reaches as far as `right`.
    void NoteInk(int right) { inkRight = std::max(inkRight, right); }

private:
    Surface& surface;
    RealizedFont& font;
    Pixel color;
    int colors;
    int inkRight = INT_MIN;
};

}  // namespace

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
            painter.NoteInk(line.right);
        }
    }
    MarkDirty(surface, cell);
    return width;
}

namespace {

// A TextOut line decoded once, for the memo to keep and compare.
struct DecodedLine {
    int count = 0;
    char32_t codePoints[kTextMemoCharacters];
};

// False for a line longer than a memo keeps.
bool DecodeLine(const char* text, int count, DecodedLine* line) {
    line->count = 0;
    for (int position = 0; position < count;) {
        if (line->count == kTextMemoCharacters) return false;
        auto byte = static_cast<unsigned char>(text[position]);
        if (byte < 0x80) {  // most of a clock's line
            line->codePoints[line->count++] = byte;
            ++position;
            continue;
        }
        int length = 1;
        line->codePoints[line->count++] = DecodeUtf8(text + position, count - position, &length);
        position += length;
    }
    return true;
}

bool SameBox(const Box& first, const Box& second) {
    return first.left == second.left && first.top == second.top && first.right == second.right &&
           first.bottom == second.bottom;
}

// Whether the surface still shows the memo's line exactly where this one
// would go, drawn in the same font and colours, with nothing drawn since.
bool MemoStands(const Canvas& canvas, const RealizedFont& font, int left, int top) {
    const Surface& surface = *canvas.surface;
    const TextMemo& memo = surface.textMemo;
    return memo.valid && memo.changes == surface.changes && memo.left == left && memo.top == top &&
           SameBox(BoxOf(memo.clip), canvas.area) && memo.text == canvas.dc->text &&
           memo.background == canvas.dc->background && memo.font == &font && memo.hasFace == font.HasFace() &&
           SameRequest(memo.request, font.Request());
}

void Remember(const Canvas& canvas, const RealizedFont& font, int left, int top, const DecodedLine& line) {
    Surface& surface = *canvas.surface;
    TextMemo& memo = surface.textMemo;
    memo.valid = true;
    memo.changes = surface.changes;
    memo.left = left;
    memo.top = top;
    memo.clip = RectOf(canvas.area);
    memo.text = canvas.dc->text;
    memo.background = canvas.dc->background;
    memo.font = &font;
    memo.request = font.Request();
    memo.hasFace = font.HasFace();
    memo.count = line.count;
    std::copy_n(line.codePoints, line.count, memo.codePoints);
}

int Advances(RealizedFont& font, const char32_t* codePoints, int from, int to) {
    int width = 0;
    for (int i = from; i < to; ++i) width += font.GlyphFor(codePoints[i]).advance;
    return width;
}

// Columns from the line's start, right end excluded.
struct Columns {
    int left = 0;
    int right = 0;
};

// Widens the columns to the ink of characters [from, to), the first of
// them at penX: a glyph's bearings can reach into its neighbours' cells.
void CoverInk(RealizedFont& font, const char32_t* codePoints, int from, int to, int penX, Columns* columns) {
    for (int i = from; i < to; ++i) {
        const Glyph& glyph = font.GlyphFor(codePoints[i]);
        if (glyph.width > 0 && glyph.rows > 0) {
            columns->left = std::min(columns->left, penX + glyph.left);
            columns->right = std::max(columns->right, penX + glyph.left + glyph.width);
        }
        penX += glyph.advance;
    }
}

// Draws the given columns of the line exactly as a full TextOut draws them:
// the background, then every glyph in order, each clipped to the columns.
void RedrawColumns(Canvas& canvas, RealizedFont& font, int left, int top, const DecodedLine& line, int width,
                   const Columns& columns) {
    const TEXTMETRIC& metrics = font.Metrics();
    Box cell = Intersect(Box{left, top, left + width, top + metrics.height}, canvas.area);
    Box span = Intersect(Box{left + columns.left, top, left + columns.right, top + metrics.height}, cell);
    if (span.Empty()) return;
    Surface& surface = *canvas.surface;
    FillBox(surface, span, PixelFromColor(canvas.dc->background));
    GlyphPainter painter(surface, font, *canvas.dc, true);
    int baseline = top + metrics.ascent;
    int penX = left;
    for (int i = 0; i < line.count; ++i) {
        // Once the pen is this far past the span, no later glyph's ink
        // reaches back into it.
        if (penX + font.LeastLeftBearing() >= span.right && font.AdvancesForward()) break;
        const Glyph& glyph = font.GlyphFor(line.codePoints[i]);
        int inkRight = penX + glyph.left + glyph.width;
        if (inkRight <= span.left) {  // wholly left of the span: only its ink counts
            if (glyph.width > 0 && glyph.rows > 0) painter.NoteInk(inkRight);
        } else {
            painter.Paint(glyph, penX, baseline, span);
        }
        penX += glyph.advance;
    }
    MarkDirty(surface, span);
}

// The memo's line and the new one, split into a shared start, the
// characters that differ, and a shared end that stays at the same x.
struct Difference {
    int shared = 0;   // characters of the shared start
    int startX = 0;   // where the first differing character is
    int oldEnd = 0;   // the differing characters end here in the memo's line
    int newEnd = 0;   // and here in the new one
    int oldEndX = 0;  // the x of those ends
    int newEndX = 0;
    int newWidth = 0;
};

Difference FindDifference(RealizedFont& font, const TextMemo& memo, const DecodedLine& line) {
    Difference found;
    while (found.shared < memo.count && found.shared < line.count &&
           memo.codePoints[found.shared] == line.codePoints[found.shared])
        found.startX += font.GlyphFor(line.codePoints[found.shared++]).advance;
    found.oldEnd = memo.count;
    found.newEnd = line.count;
    found.oldEndX = found.startX + Advances(font, memo.codePoints, found.shared, memo.count);
    found.newEndX = found.startX + Advances(font, line.codePoints, found.shared, line.count);
    found.newWidth = found.newEndX;
    // A shared end keeps its place only if the two lines are as wide.
    if (found.oldEndX != found.newEndX) return found;
    while (found.oldEnd > found.shared && found.newEnd > found.shared &&
           memo.codePoints[found.oldEnd - 1] == line.codePoints[found.newEnd - 1]) {
        int advance = font.GlyphFor(line.codePoints[--found.newEnd]).advance;
        --found.oldEnd;
        found.oldEndX -= advance;
        found.newEndX -= advance;
    }
    return found;
}

// Every pixel outside the differing characters' cells and ink is covered by
// the same glyphs at the same places in both lines, so only those columns
// are drawn again. The old line's end counts too: where a wider old line
// ended, the new cell's background must come back.
void RedrawDifferences(Canvas& canvas, RealizedFont& font, int left, int top, const DecodedLine& line) {
    const TextMemo& memo = canvas.surface->textMemo;
    Difference difference = FindDifference(font, memo, line);
    if (difference.shared == memo.count && difference.shared == line.count) return;
    Columns columns{std::min({difference.startX, difference.oldEndX, difference.newEndX}),
                    std::max({difference.startX, difference.oldEndX, difference.newEndX})};
    CoverInk(font, memo.codePoints, difference.shared, difference.oldEnd, difference.startX, &columns);
    CoverInk(font, line.codePoints, difference.shared, difference.newEnd, difference.startX, &columns);
    RedrawColumns(canvas, font, left, top, line, difference.newWidth, columns);
}

// An opaque line short enough for the memo is remembered; when the surface
// still shows the last one at the same place, only what differs is drawn.
void DrawTextLine(Canvas& canvas, RealizedFont& font, int x, int y, const char* text, int count) {
    DecodedLine line;
    if (canvas.dc->backgroundMode != OPAQUE || !DecodeLine(text, count, &line)) {
        DrawRun(canvas, font, x, y, text, count, RunOptions{}, canvas.area);
        return;
    }
    int left = x + canvas.dc->target.originX;
    int top = y + canvas.dc->target.originY;
    if (MemoStands(canvas, font, left, top)) RedrawDifferences(canvas, font, left, top, line);
    else DrawRun(canvas, font, x, y, text, count, RunOptions{}, canvas.area);
    Remember(canvas, font, left, top, line);
}

}  // namespace

}  // namespace platform

using namespace platform;

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
    Canvas canvas;
    if (!OpenCanvas(dc, &canvas) || count < 0 || (count > 0 && text == nullptr)) return FALSE;
    if (count == 0 || canvas.surface == nullptr) return TRUE;
    DrawTextLine(canvas, FontOf(canvas.dc->font), x, y, text, count);
    return TRUE;
}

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
