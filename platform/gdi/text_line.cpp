// TextOut's line and the memo behind it. A clock's caption is drawn again
// every second at the same place in the same font and colours, and only a
// few of its characters change: the seconds, and maybe a figure further on.
// The surface remembers the last line (its characters and where each cell
// begins), so the next one costs a comparison and the drawing of the runs
// that differ, each drawn exactly as a full TextOut would draw those columns.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/gdi/text_run.h"

namespace platform {
namespace {

// A TextOut line decoded once, for the memo to keep and compare.
struct DecodedLine {
    int count = 0;
    char32_t codePoints[kTextMemoCharacters];
};

// False for a line longer than a memo keeps.
bool DecodeLine(const char* text, int count, DecodedLine* line, bool* isAscii) {
    // Most of a clock's line is ASCII, a byte a character: found first,
    // then widened in a loop without exits.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int ascii = 0;
    int limit = std::min(count, kTextMemoCharacters);
    while (ascii < limit && bytes[ascii] < 0x80) ++ascii;
    for (int i = 0; i < ascii; ++i) line->codePoints[i] = bytes[i];
    line->count = ascii;
    *isAscii = ascii == count;
    for (int position = ascii; position < count;) {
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

// The whole line into the memo, after a full draw.
void Remember(const Canvas& canvas, RealizedFont& font, int left, int top, const DecodedLine& line, const char* text,
              bool ascii) {
    Surface& surface = *canvas.surface;
    TextMemo& memo = surface.textMemo;
    memo.valid = true;
    memo.left = left;
    memo.top = top;
    memo.clip = RectOf(canvas.area);
    memo.text = canvas.dc->text;
    memo.background = canvas.dc->background;
    memo.font = &font;
    memo.request = font.Request();
    memo.hasFace = font.HasFace();
    memo.count = line.count;
    int penX = 0;
    for (int i = 0; i < line.count; ++i) {
        memo.codePoints[i] = line.codePoints[i];
        memo.x[i] = penX;
        penX += font.GlyphFor(line.codePoints[i]).advance;
    }
    memo.x[line.count] = penX;
    memo.ascii = ascii;
    if (ascii) std::copy_n(text, line.count, memo.bytes);
    memo.changes = surface.changes;
}

// Where two lines differ: they share their first `shared` characters, and
// their ends from oldEnd in the memo's line and newEnd in the new one.
struct Change {
    int shared = 0;
    int oldEnd = 0;
    int newEnd = 0;
};

// False for equal lines.
bool CompareDecoded(const TextMemo& memo, const DecodedLine& line, Change* change) {
    int shared = 0;
    int limit = std::min(memo.count, line.count);
    while (shared < limit && memo.codePoints[shared] == line.codePoints[shared]) ++shared;
    if (shared == memo.count && shared == line.count) return false;
    int oldEnd = memo.count;
    int newEnd = line.count;
    while (oldEnd > shared && newEnd > shared && memo.codePoints[oldEnd - 1] == line.codePoints[newEnd - 1]) {
        --oldEnd;
        --newEnd;
    }
    *change = Change{shared, oldEnd, newEnd};
    return true;
}

uint64_t Eight(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

enum class Compared { Equal, Different, NotAscii };

// An ASCII memo against a text: compared byte for byte, eight a step, and
// the new line's differing middle given as characters, for a text whose
// differing middle is ASCII as well (so all of it is).
Compared CompareAscii(const TextMemo& memo, const char* text, int count, DecodedLine* line, Change* change) {
    if (count > kTextMemoCharacters) return Compared::NotAscii;
    int limit = std::min(memo.count, count);
    int shared = 0;
    while (shared + 8 <= limit && Eight(memo.bytes + shared) == Eight(text + shared)) shared += 8;
    while (shared < limit && memo.bytes[shared] == text[shared]) ++shared;
    if (shared == memo.count && shared == count) return Compared::Equal;
    int oldEnd = memo.count;
    int newEnd = count;
    while (oldEnd - 8 >= shared && newEnd - 8 >= shared && Eight(memo.bytes + oldEnd - 8) == Eight(text + newEnd - 8)) {
        oldEnd -= 8;
        newEnd -= 8;
    }
    while (oldEnd > shared && newEnd > shared && memo.bytes[oldEnd - 1] == text[newEnd - 1]) {
        --oldEnd;
        --newEnd;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (int i = shared; i < newEnd; ++i)
        if (bytes[i] >= 0x80) return Compared::NotAscii;
    for (int i = shared; i < newEnd; ++i) line->codePoints[i] = bytes[i];
    line->count = count;
    *change = Change{shared, oldEnd, newEnd};
    return Compared::Different;
}

// Columns from the line's start, right end excluded, the rows of the line
// within them that change (from the line's top), and the first of the
// characters whose change they cover.
struct Columns {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int first = 0;
};

// Widens the columns to the ink of a character whose cell begins at penX:
// a glyph's bearings can reach into its neighbours' cells. Rows outside
// the ink of every changed glyph, old or new, are background in both
// lines, so the rows are the ink's only.
inline void CoverInk(const Glyph& glyph, int penX, int ascent, Columns* columns) {
    if (glyph.width == 0 || glyph.rows == 0) return;
    columns->left = std::min(columns->left, penX + glyph.left);
    columns->right = std::max(columns->right, penX + glyph.left + glyph.width);
    columns->top = std::min(columns->top, ascent - glyph.top);
    columns->bottom = std::max(columns->bottom, ascent - glyph.top + glyph.rows);
}

// The columns to draw again, left to right. Runs whose columns meet, or
// lie closer than `gap` (a cell or so: drawing it costs less than a span
// of its own), are one; more runs than this are drawn as one from the
// last kept onwards.
constexpr int kMostSpans = 8;

struct Spans {
    explicit Spans(int mergeGap) : gap(mergeGap) {}

    int gap;
    int count = 0;
    Columns spans[kMostSpans];

    void Add(const Columns& columns) {
        if (count > 0 && (columns.left <= spans[count - 1].right + gap || count == kMostSpans)) {
            Columns& last = spans[count - 1];
            last.left = std::min(last.left, columns.left);
            last.right = std::max(last.right, columns.right);
            last.top = std::min(last.top, columns.top);
            last.bottom = std::max(last.bottom, columns.bottom);
            last.first = std::min(last.first, columns.first);
        } else {
            spans[count++] = columns;
        }
    }
};

// A run of characters that differ: [from, oldTo) of the memo's line, with
// cells beginning at the memo's x, against [from, newTo) of the new line,
// with cells beginning at newX. Its columns are both runs' cells and ink.
Columns RunColumns(RealizedFont& font, const TextMemo& memo, const DecodedLine& line, const int* newX, int from,
                   int oldTo, int newTo) {
    Columns columns{std::min(memo.x[from], newX[from]), std::max(memo.x[oldTo], newX[newTo]), INT_MAX, INT_MIN, from};
    int ascent = font.Metrics().ascent;
    for (int i = from; i < oldTo; ++i) CoverInk(font.GlyphFor(memo.codePoints[i]), memo.x[i], ascent, &columns);
    for (int i = from; i < newTo; ++i) CoverInk(font.GlyphFor(line.codePoints[i]), newX[i], ascent, &columns);
    return columns;
}

// The runs where the new line differs from the memo's, and the new line's
// cells from the first difference on (newX, indexed like the line). The
// line's characters are needed from the first difference to the shared
// end only: those of the shared end are the memo's. When the differing
// middle keeps its width and its number of characters, the characters
// after it keep their places and equal characters at equal places within
// it are left alone; otherwise all from the first difference on is one run.
// Returns where the characters and cells that changed end in the new line.
int FindRuns(RealizedFont& font, const TextMemo& memo, DecodedLine& line, const Change& change, int* newX,
             Spans* spans) {
    const int shared = change.shared;
    const int oldEnd = change.oldEnd;
    const int newEnd = change.newEnd;
    newX[shared] = memo.x[shared];
    for (int i = shared; i < newEnd; ++i) newX[i + 1] = newX[i] + font.GlyphFor(line.codePoints[i]).advance;
    bool endStays = newX[newEnd] == memo.x[oldEnd];
    if (endStays && oldEnd == newEnd) {
        // Each step starts where both lines' cells begin at the same x, so
        // an equal character there has the same cell in both.
        for (int i = shared; i < newEnd;) {
            if (memo.codePoints[i] == line.codePoints[i]) {
                ++i;
                continue;
            }
            int to = i + 1;
            while (to < newEnd && (memo.codePoints[to] != line.codePoints[to] || memo.x[to] != newX[to])) ++to;
            spans->Add(RunColumns(font, memo, line, newX, i, to, to));
            i = to;
        }
        return newEnd;
    }
    for (int i = newEnd; i < line.count; ++i) line.codePoints[i] = memo.codePoints[oldEnd + (i - newEnd)];
    if (!endStays) {  // the end moves: everything after the start differs
        for (int i = newEnd; i < line.count; ++i) newX[i + 1] = newX[i] + font.GlyphFor(line.codePoints[i]).advance;
        Columns columns = RunColumns(font, memo, line, newX, shared, memo.count, line.count);
        if (newX[line.count] > memo.x[memo.count]) {  // the cell grows: its new part is filled whole
            columns.top = 0;
            columns.bottom = font.Metrics().height;
        }
        spans->Add(columns);
        return line.count;
    }
    for (int i = newEnd; i < line.count; ++i) newX[i + 1] = memo.x[oldEnd + (i + 1 - newEnd)];
    spans->Add(RunColumns(font, memo, line, newX, shared, oldEnd, newEnd));
    return line.count;
}

// Whether the ink of the memo's glyphs outside characters [first, last)
// stays out of those characters' cells: earlier glyphs reach at most this
// far past their cells, later ones begin at most this far before theirs.
bool NoInkReaches(RealizedFont& font, const TextMemo& memo, int first, int last) {
    int left = memo.x[first];
    int right = memo.x[last];
    int reach = font.MostRightOverhang();
    for (int i = first - 1; i >= 0 && memo.x[i + 1] + reach > left; --i) {
        const Glyph& glyph = font.GlyphFor(memo.codePoints[i]);
        if (glyph.width > 0 && glyph.rows > 0 && memo.x[i] + glyph.left + glyph.width > left) return false;
    }
    for (int i = last; i < memo.count && memo.x[i] + font.LeastLeftBearing() < right; ++i) {
        const Glyph& glyph = font.GlyphFor(memo.codePoints[i]);
        if (glyph.width > 0 && glyph.rows > 0 && memo.x[i] + glyph.left < right) return false;
    }
    return true;
}

// Rows [top, bottom) of a finished cell (width pixels a row, rows from the
// line's top) to the surface, the cell's top-left corner at x, y.
void CopyCellRows(Surface& surface, const Pixel* cell, int width, int top, int bottom, int x, int y) {
    CopyPixelRows(surface.Row(y + top) + x, surface.width, cell + static_cast<size_t>(top) * width, width, width,
                  bottom - top);
}

// Columns made of whole cells, whose glyphs keep their ink within their
// cells and where no other glyph's ink lands, show those cells' finished
// pixels side by side: copied, without a fill or a glyph drawn. False
// (nothing drawn) for any other columns.
bool CopyCells(Canvas& canvas, RealizedFont& font, int colors, const TextMemo& memo, const Columns& columns,
               const Box& span) {
    if (!font.AdvancesForward() || span.left != memo.left + columns.left || span.right != memo.left + columns.right ||
        span.top != memo.top + columns.top || span.bottom != memo.top + columns.bottom)
        return false;
    int first = std::min(columns.first, memo.count);
    while (first > 0 && memo.x[first] > columns.left) --first;
    int last = first;
    while (last < memo.count && memo.x[last] < columns.right) ++last;
    if (memo.x[first] != columns.left || memo.x[last] != columns.right || !NoInkReaches(font, memo, first, last))
        return false;
    // A cell made on its first use may move the cells made before it, so
    // all are made before any is taken.
    for (int i = first; i < last; ++i)
        if (font.FinishedCell(font.GlyphFor(memo.codePoints[i]), colors) == nullptr) return false;
    Surface& surface = *canvas.surface;
    for (int i = first; i < last; ++i)
        CopyCellRows(surface, font.FinishedCell(font.GlyphFor(memo.codePoints[i]), colors), memo.x[i + 1] - memo.x[i],
                     columns.top, columns.bottom, memo.left + memo.x[i], memo.top);
    MarkDirty(surface, span);
    return true;
}

// Where a character's old glyph or its new one has ink: rows from the line's
// top, widened.
void CoverRows(const Glyph& glyph, int ascent, int* top, int* bottom) {
    if (glyph.width == 0 || glyph.rows == 0) return;
    *top = std::min(*top, ascent - glyph.top);
    *bottom = std::max(*bottom, ascent - glyph.top + glyph.rows);
}

// The commonest tick: characters that turn into others as wide (a clock's
// figures), the rest of the line in place. Where each changed character's
// old and new glyphs keep their ink in its cell, no other glyph's ink
// reaches that cell and the clip takes the whole line, the new line is the
// old one with those cells' finished pixels in place of theirs: the rows
// that either glyph inks are copied, one cell after another, and nothing
// else is looked at. False, with nothing drawn and the memo as it was, for
// any other change.
bool CopyChangedCells(Canvas& canvas, RealizedFont& font, int colors, TextMemo& memo, const DecodedLine& line,
                      const Change& change) {
    const TEXTMETRIC& metrics = font.Metrics();
    Box cell{memo.left, memo.top, memo.left + memo.x[memo.count], memo.top + metrics.height};
    if (change.oldEnd != change.newEnd || !font.AdvancesForward() || !SameBox(Intersect(cell, canvas.area), cell))
        return false;
    bool inkStaysIn = font.LeastLeftBearing() == 0 && font.MostRightOverhang() == 0;
    int top = metrics.height, bottom = 0;
    for (int i = change.shared; i < change.newEnd; ++i) {
        if (memo.codePoints[i] == line.codePoints[i]) continue;
        int run = i;  // characters that change side by side
        for (; i < change.newEnd && memo.codePoints[i] != line.codePoints[i]; ++i) {
            const Glyph& old = font.GlyphFor(memo.codePoints[i]);
            if (!font.InkStaysInCell(old)) return false;
            CoverRows(old, metrics.ascent, &top, &bottom);
            // Made now, before any is taken: making one may move the others.
            const Glyph& glyph = font.GlyphFor(line.codePoints[i]);
            if (glyph.advance != memo.x[i + 1] - memo.x[i] || font.FinishedCell(glyph, colors) == nullptr) return false;
            CoverRows(glyph, metrics.ascent, &top, &bottom);
        }
        if (!inkStaysIn && !NoInkReaches(font, memo, run, i)) return false;
    }
    Surface& surface = *canvas.surface;
    Box dirty{INT_MAX, memo.top + top, INT_MIN, memo.top + bottom};
    for (int i = change.shared; i < change.newEnd; ++i) {
        if (memo.codePoints[i] == line.codePoints[i]) continue;
        memo.codePoints[i] = line.codePoints[i];
        int width = memo.x[i + 1] - memo.x[i];
        CopyCellRows(surface, font.FinishedCell(font.GlyphFor(line.codePoints[i]), colors), width, top, bottom,
                     memo.left + memo.x[i], memo.top);
        dirty.left = std::min(dirty.left, memo.left + memo.x[i]);
        dirty.right = memo.left + memo.x[i + 1];
    }
    MarkDirty(surface, dirty);
    return true;
}

// Draws the given columns of the memo's line exactly as a full TextOut
// draws them: the background, then every glyph that reaches them, in
// order, each clipped to the columns.
void RedrawColumns(Canvas& canvas, RealizedFont& font, int colors, const TextMemo& memo, const Columns& columns) {
    const TEXTMETRIC& metrics = font.Metrics();
    Box cell = Intersect(Box{memo.left, memo.top, memo.left + memo.x[memo.count], memo.top + metrics.height},
                         canvas.area);
    Box span = Intersect(
        Box{memo.left + columns.left, memo.top + columns.top, memo.left + columns.right, memo.top + columns.bottom},
        cell);
    if (span.Empty() || CopyCells(canvas, font, colors, memo, columns, span)) return;
    Surface& surface = *canvas.surface;
    FillBox(surface, span, PixelFromColor(canvas.dc->background));
    GlyphPainter painter(surface, font, *canvas.dc, true);
    int baseline = memo.top + metrics.ascent;
    bool forward = font.AdvancesForward();
    int start = 0;
    if (forward) {
        // Glyphs whose cells end this far left of the span reach no pixel
        // of it.
        int reach = font.MostRightOverhang();
        start = std::min(columns.first, memo.count);
        while (start > 0 && memo.left + memo.x[start] + reach > span.left) --start;
    }
    // The ink of a glyph wholly left of the span lands on no pixel that a
    // later glyph's part within the span covers, so it does not stop that
    // glyph from being copied; the painter counts only what it paints.
    for (int i = start; i < memo.count; ++i) {
        int penX = memo.left + memo.x[i];
        // Once the pen is this far past the span, no later glyph's ink
        // reaches back into it.
        if (forward && penX + font.LeastLeftBearing() >= span.right) break;
        const Glyph& glyph = font.GlyphFor(memo.codePoints[i]);
        if (penX + glyph.left + glyph.width > span.left) painter.Paint(glyph, penX, baseline, span);
    }
    MarkDirty(surface, span);
}

// Every pixel outside the runs' columns is covered by the same glyphs at
// the same places in both lines, so only those columns are drawn again. The
// old line's end counts too: where a wider old line ended, the new cell's
// background must come back.
void RedrawDifferences(Canvas& canvas, RealizedFont& font, DecodedLine& line, const Change& change, const char* text,
                       bool ascii) {
    TextMemo& memo = canvas.surface->textMemo;
    int colors = font.FinishedColors(PixelFromColor(canvas.dc->text), PixelFromColor(canvas.dc->background));
    int first = change.shared;
    int end = change.newEnd;
    if (!CopyChangedCells(canvas, font, colors, memo, line, change)) {
        int newX[kTextMemoCharacters + 1];
        Spans spans(font.Metrics().averageCharWidth);
        end = FindRuns(font, memo, line, change, newX, &spans);
        for (int i = first; i < end; ++i) {
            memo.codePoints[i] = line.codePoints[i];
            memo.x[i] = newX[i];
        }
        memo.x[end] = newX[end];
        memo.count = line.count;
        for (int i = 0; i < spans.count; ++i) RedrawColumns(canvas, font, colors, memo, spans.spans[i]);
    }
    // A memo that was not ASCII kept no bytes: the shared parts have none
    // either, and the whole line is taken.
    if (ascii && memo.ascii) std::copy(text + first, text + end, memo.bytes + first);
    else if (ascii) std::copy_n(text, line.count, memo.bytes);
    memo.ascii = ascii;
    memo.changes = canvas.surface->changes;
}

}  // namespace

void DrawTextLine(Canvas& canvas, RealizedFont& font, int x, int y, const char* text, int count) {
    if (canvas.dc->backgroundMode != OPAQUE) {
        DrawRun(canvas, font, x, y, text, count, RunOptions{}, canvas.area);
        return;
    }
    int left = x + canvas.dc->target.originX;
    int top = y + canvas.dc->target.originY;
    bool stands = MemoStands(canvas, font, left, top);
    DecodedLine line;
    Change change;
    if (stands && canvas.surface->textMemo.ascii) {
        switch (CompareAscii(canvas.surface->textMemo, text, count, &line, &change)) {
            case Compared::Equal: return;
            case Compared::Different: RedrawDifferences(canvas, font, line, change, text, true); return;
            case Compared::NotAscii: break;
        }
    }
    bool ascii = false;
    if (!DecodeLine(text, count, &line, &ascii)) {
        DrawRun(canvas, font, x, y, text, count, RunOptions{}, canvas.area);
        return;
    }
    if (!stands) {
        DrawRun(canvas, font, x, y, text, count, RunOptions{}, canvas.area);
        Remember(canvas, font, left, top, line, text, ascii);
    } else if (CompareDecoded(canvas.surface->textMemo, line, &change)) {
        RedrawDifferences(canvas, font, line, change, text, ascii);
    }
}

}  // namespace platform
