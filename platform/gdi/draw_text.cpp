// DrawText: text laid out in a rectangle, as static controls, buttons and
// captions use it. Lines end at a line feed (unless DT_SINGLELINE) and, with
// DT_WORDBREAK, at the last blank that keeps the line within the rectangle;
// a word longer than the whole line is cut where it no longer fits.
#include <algorithm>
#include <cstring>

#include "platform/gdi/text_run.h"

namespace platform {
namespace {

struct Layout {
    RealizedFont& font;
    const char* text;
    int count;
    UINT format;
    RunOptions options;
    int width;  // of the rectangle, for word breaks
};

struct Line {
    int start = 0;
    int end = 0;
    int next = 0;
};

int SegmentEnd(const Layout& layout, int position) {
    if (layout.format & DT_SINGLELINE) return layout.count;
    const void* feed = std::memchr(layout.text + position, '\n', static_cast<size_t>(layout.count - position));
    return feed != nullptr ? static_cast<int>(static_cast<const char*>(feed) - layout.text) : layout.count;
}

// Where a segment that is too wide for the rectangle breaks: after the last
// word that fits, or inside a word that does not fit on a line of its own.
// Returns the segment's end when all of it fits.
int BreakPoint(const Layout& layout, int position, int segmentEnd, int* next) {
    RunCursor cursor(layout.font, layout.text + position, segmentEnd - position, layout.options);
    int blank = -1;  // where the blanks after the latest word begin
    bool word = false;
    while (cursor.Next()) {
        if (cursor.codePoint == ' ') {
            if (word) blank = cursor.start;
            word = false;
            continue;
        }
        word = true;
        if (cursor.x + cursor.advance <= layout.width || cursor.start == 0) continue;
        int cut = blank >= 0 ? blank : cursor.start;
        *next = position + cut;
        while (*next < segmentEnd && layout.text[*next] == ' ') ++*next;
        return position + cut;
    }
    *next = segmentEnd;
    return segmentEnd;
}

bool NextLine(const Layout& layout, int position, Line* line) {
    if (position >= layout.count) return false;
    int segmentEnd = SegmentEnd(layout, position);
    line->start = position;
    line->next = segmentEnd < layout.count ? segmentEnd + 1 : segmentEnd;
    line->end = segmentEnd;
    if ((layout.format & DT_WORDBREAK) && !(layout.format & DT_SINGLELINE)) {
        int next = segmentEnd;
        line->end = BreakPoint(layout, position, segmentEnd, &next);
        if (line->end < segmentEnd) line->next = next;
    }
    if (!(layout.format & DT_SINGLELINE) && line->end > line->start && layout.text[line->end - 1] == '\r' &&
        line->end == segmentEnd)
        --line->end;
    return true;
}

int LineWidth(const Layout& layout, const Line& line) {
    return MeasureRun(layout.font, layout.text + line.start, line.end - line.start, layout.options);
}

int CalculateRect(const Layout& layout, RECT* rect) {
    int widest = 0;
    int lines = 0;
    Line line;
    for (int position = 0; NextLine(layout, position, &line); position = line.next) {
        widest = std::max(widest, LineWidth(layout, line));
        ++lines;
    }
    int height = lines * layout.font.Metrics().height;
    *rect = RectOf(Box{rect->left, rect->top, rect->left + widest, rect->top + height});
    return height;
}

int FirstLineTop(const Layout& layout, const RECT& rect) {
    if (!(layout.format & DT_SINGLELINE)) return rect.top;
    int lineHeight = layout.font.Metrics().height;
    if (layout.format & DT_VCENTER) return rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    if (layout.format & DT_BOTTOM) return rect.bottom - lineHeight;
    return rect.top;
}

int LineLeft(const Layout& layout, const RECT& rect, int lineWidth) {
    if (layout.format & DT_CENTER) return rect.left + (rect.right - rect.left - lineWidth) / 2;
    if (layout.format & DT_RIGHT) return rect.right - lineWidth;
    return rect.left;
}

int DrawLines(Canvas& canvas, const Layout& layout, const RECT& rect) {
    Box clip = canvas.area;
    if (!(layout.format & DT_NOCLIP)) clip = Intersect(clip, ToSurface(*canvas.dc, BoxOf(rect)));
    int top = FirstLineTop(layout, rect);
    int y = top;
    Line line;
    for (int position = 0; NextLine(layout, position, &line); position = line.next) {
        int left = LineLeft(layout, rect, LineWidth(layout, line));
        DrawRun(canvas, layout.font, left, y, layout.text + line.start, line.end - line.start, layout.options, clip);
        y += layout.font.Metrics().height;
    }
    return y == top ? 0 : y - rect.top;
}

}  // namespace
}  // namespace platform

using namespace platform;

int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format) {
    Canvas canvas;
    if (rect == nullptr || !OpenCanvas(dc, &canvas)) return 0;
    if (text == nullptr) count = 0;
    else if (count < 0) count = static_cast<int>(std::strlen(text));
    RealizedFont& font = FontOf(canvas.dc->font);
    // With DT_TABSTOP the high byte is the tab width in characters, not flags.
    int tabCharacters = 8;
    if (format & DT_TABSTOP) {
        tabCharacters = (format >> 8) & 0xFF;
        format &= 0xFF;
    }
    RunOptions options;
    options.prefixes = (format & DT_NOPREFIX) == 0;
    options.expandTabs = (format & DT_EXPANDTABS) != 0;
    options.tabWidth = tabCharacters * font.Metrics().averageCharWidth;
    Layout layout{font, text, count, format, options, rect->right - rect->left};
    if (format & DT_CALCRECT) return CalculateRect(layout, rect);
    return DrawLines(canvas, layout, *rect);
}
