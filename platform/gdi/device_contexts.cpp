// The pool of device contexts. The window layer works out where a DC draws
// (surface, origin, clip) and takes one from here; GDI keeps its drawing
// attributes and the objects selected into it, which cannot be deleted
// while they are selected.
#include "platform/gdi/internal.h"
#include "platform/system/log.h"

namespace platform {
namespace {

// A 16-bit handle holds the slot in its low 5 bits and a generation in the 11 bits above, so there
// are 32 slots and 2048 generation values.
constexpr int kDcSlotBits = 5;
constexpr uint16_t kDcSlotMask = (1u << kDcSlotBits) - 1;
constexpr uint16_t kDcGenerations = 1u << (16 - kDcSlotBits);
static_assert(kMaxDeviceContexts == kDcSlotMask + 1, "every DC slot must be reachable by a handle");

DeviceContext contexts[kMaxDeviceContexts];
int contextsInUse = 0;

// Slot 3 in generation 1 gives (1 << 5) | 3 = 35. The slot must be below 32, or it would run into
// the generation bits.
HDC MakeDcHandle(int slot, uint16_t generation) {
    return HDC{static_cast<uint16_t>((generation << kDcSlotBits) | slot)};
}

// The stock objects live as long as the program: they are looked up once.
void SelectDefaults(DeviceContext& dc) {
    static const HFONT kFont = GetStockFont(SYSTEM_FONT);
    static const HBRUSH kBrush = GetStockBrush(WHITE_BRUSH);
    static const HPEN kPen = GetStockPen(BLACK_PEN);
    dc.font = kFont;
    dc.brush = kBrush;
    dc.pen = kPen;
    // Each of the three gets one selection count, which SelectInto moves along when another object
    // is selected and ReleaseDcHandle takes back at the end.
    NoteSelected(HandleValue(dc.font), 1);
    NoteSelected(HandleValue(dc.brush), 1);
    NoteSelected(HandleValue(dc.pen), 1);
}

// The member pointer picks the font, brush or pen field, so the three SelectObject overloads share
// one body. A bad DC or an object of another kind yields a zero handle and leaves the selection as
// it was.
template <typename Handle>
Handle SelectInto(HDC handle, Handle object, ObjectKind kind, Handle DeviceContext::*field) {
    DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr || LookupObject(HandleValue(object), kind) == nullptr) return Handle{};
    Handle previous = dc->*field;
    // Selecting the current object again leaves its count alone, since the DC still holds it just
    // once.
    if (previous == object) return previous;
    NoteSelected(HandleValue(object), 1);
    NoteSelected(HandleValue(previous), -1);
    dc->*field = object;
    return previous;
}

}  // namespace

// The mask keeps the index within the pool whatever the handle holds. The comparison with the
// stored handle then turns away one from an earlier use of the same slot, whose generation
// differs.
DeviceContext* LookupDc(HDC handle) {
    int slot = HandleValue(handle) & kDcSlotMask;
    DeviceContext& dc = contexts[slot];
    if (HandleValue(handle) == 0 || !dc.used || dc.handle != handle) return nullptr;
    return &dc;
}

HDC AcquireDc(const DcTarget& target) {
    for (int slot = 0; slot < kMaxDeviceContexts; ++slot) {
        DeviceContext& dc = contexts[slot];
        if (dc.used) continue;
        // Generations run from 1 to 2047 and skip 0: 0 becomes 1, 2046 becomes 2047, and 2047 goes
        // back to 1. Slot 0 therefore never yields the zero handle that stands for failure.
        uint16_t generation = static_cast<uint16_t>(dc.generation % (kDcGenerations - 1) + 1);
        dc = DeviceContext{};
        dc.used = true;
        dc.generation = generation;
        dc.handle = MakeDcHandle(slot, generation);
        dc.target = target;
        SelectDefaults(dc);
        ++contextsInUse;
        return dc.handle;
    }
    Warn("AcquireDc: every device context is in use");
    return HDC{};
}

bool ReleaseDcHandle(HDC handle) {
    DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr) return false;
    NoteSelected(HandleValue(dc->font), -1);
    NoteSelected(HandleValue(dc->brush), -1);
    NoteSelected(HandleValue(dc->pen), -1);
    // The generation outlives the reset, so that the next AcquireDc of this slot hands out a
    // different handle and the old one stays invalid.
    uint16_t generation = dc->generation;
    *dc = DeviceContext{};
    dc->generation = generation;
    --contextsInUse;
    return true;
}

bool IsDcInUse(HDC dc) { return LookupDc(dc) != nullptr; }

int DcsInUse() { return contextsInUse; }

// The DC itself stays in use with its objects still selected, so its holder has to release it as
// usual.
void DetachDcsFromSurface(const Surface* surface) {
    if (surface == nullptr) return;
    for (DeviceContext& dc : contexts)
        if (dc.used && dc.target.surface == surface) dc.target.surface = nullptr;
}

}  // namespace platform

using namespace platform;

HBRUSH SelectObject(HDC dc, HBRUSH brush) { return SelectInto(dc, brush, ObjectKind::Brush, &DeviceContext::brush); }

HPEN SelectObject(HDC dc, HPEN pen) { return SelectInto(dc, pen, ObjectKind::Pen, &DeviceContext::pen); }

HFONT SelectObject(HDC dc, HFONT font) { return SelectInto(dc, font, ObjectKind::Font, &DeviceContext::font); }

COLORREF SetBkColor(HDC handle, COLORREF color) {
    DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr) return CLR_INVALID;
    COLORREF previous = dc->background;
    // Clearing the high byte keeps a stored colour from ever equalling CLR_INVALID, the answer for
    // a bad DC.
    dc->background = color & 0x00FFFFFFu;
    return previous;
}

COLORREF SetTextColor(HDC handle, COLORREF color) {
    DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr) return CLR_INVALID;
    COLORREF previous = dc->text;
    dc->text = color & 0x00FFFFFFu;
    return previous;
}

COLORREF GetBkColor(HDC handle) {
    DeviceContext* dc = LookupDc(handle);
    return dc != nullptr ? dc->background : CLR_INVALID;
}

COLORREF GetTextColor(HDC handle) {
    DeviceContext* dc = LookupDc(handle);
    return dc != nullptr ? dc->text : CLR_INVALID;
}

int SetBkMode(HDC handle, int mode) {
    DeviceContext* dc = LookupDc(handle);
    // The two accepted modes are 1 and 2, so a result of 0 can't be mistaken for a previous mode.
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}

int GetBkMode(HDC handle) {
    DeviceContext* dc = LookupDc(handle);
    return dc != nullptr ? dc->backgroundMode : 0;
}
