// Text output with the DC's font: UTF-8 runs laid out glyph by glyph from the
// font's cache and blended onto the surface in the text colour. A cell is as
// wide as the run's advances and as high as the font's line; nothing is drawn
// outside it, so redrawing the same text in opaque mode gives the same pixels.
#include "platform/gdi/text_run.h"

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
    x = penX_;
    while (position_ < count_) {
        start = position_;
        underlined = false;
        if (options_.prefixes && text_[position_] == '&') {
            ++position_;
            if (position_ >= count_) return false;  // a lone "&" at the end draws nothing
            underlined = text_[position_] != '&';
        }
        int length = 1;
        codePoint = DecodeUtf8(text_ + position_, count_ - position_, &length);
        position_ += length;
        end = position_;
        if (options_.expandTabs && codePoint == '\t' && options_.tabWidth > 0) {
            glyph = nullptr;
            advance = options_.tabWidth - x % options_.tabWidth;
        } else {
            glyph = &font_.GlyphFor(codePoint);
            advance = glyph->advance;
        }
        penX_ = x + advance;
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

void BlendGlyph(Surface& surface, const RealizedFont& font, const Glyph& glyph, int penX, int baseline,
                Pixel color, const Box& clip) {
    Box box{penX + glyph.left, baseline - glyph.top, penX + glyph.left + glyph.width,
            baseline - glyph.top + glyph.rows};
    Box visible = Intersect(box, clip);
    if (visible.Empty()) return;
    const uint8_t* coverage = font.Coverage(glyph);
    for (int y = visible.top; y < visible.bottom; ++y) {
        const uint8_t* source = coverage + static_cast<size_t>(y - box.top) * glyph.width;
        Pixel* row = surface.Row(y);
        for (int x = visible.left; x < visible.right; ++x) row[x] = BlendPixel(row[x], color, source[x - box.left]);
    }
}

}  // namespace

int DrawRun(Canvas& canvas, RealizedFont& font, int x, int y, const char* text, int count,
            const RunOptions& options, const Box& clip) {
    const TEXTMETRIC& metrics = font.Metrics();
    int width = MeasureRun(font, text, count, options);
    Box cell = Intersect(ToSurface(*canvas.dc, Box{x, y, x + width, y + metrics.height}), clip);
    if (cell.Empty() || canvas.surface == nullptr) return width;
    Surface& surface = *canvas.surface;
    if (canvas.dc->backgroundMode == OPAQUE) FillBox(surface, cell, PixelFromColor(canvas.dc->background));
    Pixel color = PixelFromColor(canvas.dc->text);
    int left = x + canvas.dc->target.originX;
    int baseline = y + canvas.dc->target.originY + metrics.ascent;
    RunCursor cursor(font, text, count, options);
    while (cursor.Next()) {
        if (cursor.glyph != nullptr) BlendGlyph(surface, font, *cursor.glyph, left + cursor.x, baseline, color, cell);
        if (cursor.underlined)
            FillBox(surface, Intersect(Box{left + cursor.x, baseline + 1, left + cursor.x + cursor.advance, baseline + 2}, cell),
                    color);
    }
    MarkDirty(surface, cell);
    return width;
}

}  // namespace platform

using namespace platform;

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
    Canvas canvas;
    if (!OpenCanvas(dc, &canvas) || count < 0 || (count > 0 && text == nullptr)) return FALSE;
    if (count == 0 || canvas.surface == nullptr) return TRUE;
    DrawRun(canvas, FontOf(canvas.dc->font), x, y, text, count, RunOptions{}, canvas.area);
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
