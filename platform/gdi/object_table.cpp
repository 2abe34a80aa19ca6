// The GDI object table: brushes, pens, fonts and icons in one fixed array of
// slots, named by 16-bit handles that carry the slot and a generation. A
// handle of a deleted object is recognised as stale even after its slot has
// been reused, and every call refuses it. The stock objects are made at the
// table's first use and live as long as the program.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gdi/font_catalogue.h"
#include "platform/gdi/internal.h"
#include "platform/system/log.h"

namespace platform {
namespace {

// The low 7 bits of a handle name the slot and the upper 9 carry the generation: slot 5 in
// generation 3 gives 3 * 128 + 5 = 389.
constexpr int kSlotBits = 7;
constexpr uint16_t kSlotMask = (1u << kSlotBits) - 1;
// Since an object's generation is at least 1, its handle is at least 128. That keeps it apart from
// the null handle and from the small "system colour index plus one" values that ResolveBrush
// accepts as brushes.
constexpr int kGenerations = 1 << (16 - kSlotBits);  // generation 0 is never used
static_assert(kMaxGdiObjects == kSlotMask + 1, "every slot must be reachable by a handle");

constexpr int kStockCount = SYSTEM_FONT + 1;
constexpr int kDialogPointSize = 8;
constexpr int kSystemFontCell = 16;
constexpr int kMaxPenWidth = 64;

GdiObject objects[kMaxGdiObjects];
int objectsInUse = 0;
int nextSlot = 0;  // allocation goes round the table so generations age slowly
// Indexed by stock object number. A number with no stock object keeps 0 here, which GetStockObject
// passes on as the null handle.
uint16_t stockHandles[kStockCount] = {};
bool stockMade = false;

// The largest generation, 511, with the last slot, 127, gives 65535, so the result just fits 16
// bits.
uint16_t HandleOf(int slot) { return static_cast<uint16_t>((objects[slot].generation << kSlotBits) | slot); }

// Converts points to pixels at 96 per inch, in 64ths of a pixel; adding 36, half the divisor,
// rounds to nearest. For 8 points: (49152 + 36) / 72 = 683, about 10.67 pixels.
int EmPixels64(int pointSize) { return (pointSize * 96 * 64 + 36) / 72; }

// A free slot made ready for an object of a kind, or -1 when the table is full.
int AllocateSlot(ObjectKind kind) {
    for (int step = 0; step < kMaxGdiObjects; ++step) {
        int slot = (nextSlot + step) % kMaxGdiObjects;
        GdiObject& object = objects[slot];
        if (object.kind != ObjectKind::Free) continue;
        // Steps the generation through 1 to 511 and back to 1, skipping 0: 0 becomes 1, 510
        // becomes 511, and 511 becomes 1. It has to be worked out before the reset below clears
        // the old value.
        uint16_t generation = static_cast<uint16_t>(object.generation % (kGenerations - 1) + 1);
        object = GdiObject{};
        object.kind = kind;
        object.generation = generation;
        ++objectsInUse;
        // The next search starts behind this slot, so a slot that has just been freed is tried
        // again only after the others.
        nextSlot = (slot + 1) % kMaxGdiObjects;
        return slot;
    }
    return -1;
}

// Empties the slot but keeps its generation, from which AllocateSlot derives the next one. Without
// that the next object in the slot could get the same handle as the deleted one. The caller has to
// make sure nothing uses the object any more; DeleteObject does so by its checks.
void FreeSlot(GdiObject& object) {
    // This must come before the reset, which sets the index of the realized font back to -1.
    if (object.kind == ObjectKind::Font) DropRealizedFont(object.font.realized);
    uint16_t generation = object.generation;
    object = GdiObject{};
    object.generation = generation;
    --objectsInUse;
    assert(objectsInUse >= 0);
}

// Cannot run out of slots, because CreateObject makes the stock objects before it allocates
// anything of its own. The stock flag set here is what makes DeleteObject refuse the object.
int MakeStock(ObjectKind kind) {
    int slot = AllocateSlot(kind);
    assert(slot >= 0);
    objects[slot].stock = true;
    return slot;
}

void MakeStockBrush(int index, COLORREF color, bool hollow) {
    int slot = MakeStock(ObjectKind::Brush);
    objects[slot].brush = BrushData{color, hollow};
    stockHandles[index] = HandleOf(slot);
}

void MakeStockPen(int index, int style, COLORREF color) {
    int slot = MakeStock(ObjectKind::Pen);
    objects[slot].pen = PenData{style, 1, color};
    stockHandles[index] = HandleOf(slot);
}

// Stores only the request; the font itself is realized when FontOf first asks for it.
void MakeStockFont(int index, const FontRequest& request) {
    int slot = MakeStock(ObjectKind::Font);
    objects[slot].font.request = request;
    stockHandles[index] = HandleOf(slot);
}

// The system font is asked for by the height of its cell, whereas DialogFontRequest and
// CreateFontForFace give an em size.
FontRequest SystemFontRequest() {
    FontRequest request;
    request.bold = true;
    request.cellHeight = kSystemFontCell;
    return request;
}

FontRequest DialogFontRequest() {
    FontRequest request;
    request.emPixels64 = EmPixels64(kDialogPointSize);
    return request;
}

// Every path that reads the table or allocates for a caller comes through here first, so no
// start-up call is needed. The first brush made lands in slot 0 with generation 1, which makes its
// handle 128.
void MakeStockObjects() {
    if (stockMade) return;
    stockMade = true;
    MakeStockBrush(WHITE_BRUSH, RGB(255, 255, 255), false);
    MakeStockBrush(LTGRAY_BRUSH, RGB(192, 192, 192), false);
    MakeStockBrush(GRAY_BRUSH, RGB(128, 128, 128), false);
    MakeStockBrush(DKGRAY_BRUSH, RGB(64, 64, 64), false);
    MakeStockBrush(BLACK_BRUSH, RGB(0, 0, 0), false);
    // The colour of a hollow brush does not matter: ResolveBrush tests the hollow flag first and
    // never hands the colour out.
    MakeStockBrush(NULL_BRUSH, 0, true);
    MakeStockPen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    MakeStockPen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
    MakeStockPen(NULL_PEN, PS_NULL, 0);
    MakeStockFont(ANSI_VAR_FONT, DialogFontRequest());
    MakeStockFont(SYSTEM_FONT, SystemFontRequest());
}

// Returns the slot of a live handle, or -1. Rebuilding the handle from the slot's present
// generation is what exposes a stale one: 389 is slot 5 in generation 3, and once that slot is
// reused in generation 4 its handle is 517, so 389 no longer matches.
int SlotOf(uint16_t handle) {
    MakeStockObjects();
    // The mask leaves 0 to 127, so any 16-bit value gives an index within the array.
    int slot = handle & kSlotMask;
    if (handle == 0 || objects[slot].kind == ObjectKind::Free || HandleOf(slot) != handle) return -1;
    return slot;
}

// A table slot made for a new object, warning when the table is full.
GdiObject* CreateObject(ObjectKind kind, const char* caller, uint16_t* handle) {
    // The stock objects must take their slots before the first object of a caller does, or a full
    // table could leave them without one.
    MakeStockObjects();
    int slot = AllocateSlot(kind);
    if (slot < 0) {
        Warn("%s: the GDI object table is full", caller);
        return nullptr;
    }
    *handle = HandleOf(slot);
    // The fields of the new object still hold their defaults; the caller fills in the part that
    // belongs to its kind.
    return &objects[slot];
}

// Tells whether a face name, compared without regard to case, stands for the built-in dialog font.
// A null or empty name counts as one.
bool IsDialogFace(const char* faceName) {
    static const char* const kSansNames[] = {"MS Sans Serif", "Helv",  "System", "MS Shell Dlg",
                                             "Helvetica",     "Arial", "sans",   "sans-serif"};
    if (faceName == nullptr || faceName[0] == '\0') return true;
    for (const char* name : kSansNames)
        if (strcasecmp(faceName, name) == 0) return true;
    return false;
}

// Other face names go to fontconfig as a family, its special characters escaped.
void CopyFamily(char* pattern, size_t size, const char* faceName) {
    size_t length = 0;
    // Each round may write two characters, and the terminator needs one more, hence the margin of
    // 2. With a size of 8 the last round starts at length 5 at the latest, ends at 7 and leaves
    // index 7 for the terminator. Longer names are cut off, never in the middle of an escape.
    for (const char* c = faceName; *c != '\0' && length + 2 < size; ++c) {
        // "A-B" is written as "A\-B", so fontconfig reads the dash as part of the family and not
        // as the start of a size.
        if (std::strchr("\\-:,=", *c) != nullptr) pattern[length++] = '\\';
        pattern[length++] = *c;
    }
    pattern[length] = '\0';
}

// Returns FALSE so that DeleteObject can log and refuse in a single statement.
BOOL RefuseDelete(uint16_t handle, const char* why) {
    Warn("DeleteObject: refused for %04x, %s", handle, why);
    return FALSE;
}

}  // namespace

// The pointer leads into the fixed array, so it never dangles, but after a deletion the slot may
// hold another object. Look the handle up again rather than keep the pointer.
GdiObject* LookupAnyObject(uint16_t handle) {
    int slot = SlotOf(handle);
    return slot < 0 ? nullptr : &objects[slot];
}

GdiObject* LookupObject(uint16_t handle, ObjectKind kind) {
    GdiObject* object = LookupAnyObject(handle);
    return object != nullptr && object->kind == kind ? object : nullptr;
}

// The handle is one a DC holds or is about to hold, which cannot be deleted
// meanwhile: its slot is taken straight from it (every DC acquire and
// release notes three objects).
void NoteSelected(uint16_t handle, int change) {
    assert(LookupAnyObject(handle) != nullptr);
    GdiObject& object = objects[handle & kSlotMask];
    // Handle 0 would mask to slot 0, which holds a stock brush, so it has to be turned away
    // explicitly when asserts are compiled out.
    if (handle == 0 || object.kind == ObjectKind::Free) return;
    assert(change > 0 || object.selectedCount > 0);
    object.selectedCount = static_cast<uint16_t>(object.selectedCount + change);
}

namespace {

// A font realized before the scale factor changed is realized anew.
void Realize(FontData& font) {
    // Leaves the index at -1 when no font could be realized; the caller has to check for that. As
    // the request is kept, the next call simply tries again.
    if (font.realized >= 0 && !RealizedAtCurrentScale(font.realized)) {
        DropRealizedFont(font.realized);
        font.realized = -1;
    }
    if (font.realized < 0) font.realized = RealizeFont(font.request);
}

}  // namespace

RealizedFont& FontOf(HFONT font) {
    GdiObject* object = LookupObject(HandleValue(font), ObjectKind::Font);
    // The lookup above has already made the stock objects through SlotOf, so the system font's
    // handle is filled in by now.
    if (object == nullptr) object = LookupObject(stockHandles[SYSTEM_FONT], ObjectKind::Font);
    Realize(object->font);
    if (object->font.realized < 0) {
        // Every realized font is busy: borrow the system font's.
        GdiObject* system = LookupObject(stockHandles[SYSTEM_FONT], ObjectKind::Font);
        Realize(system->font);
        assert(system->font.realized >= 0);
        return RealizedFontAt(system->font.realized);
    }
    return RealizedFontAt(object->font.realized);
}

// There are three outcomes: true with a colour, false with valid set for a hollow brush, and false
// with valid cleared for a bad handle. In the last two the colour is left untouched, so callers
// must test the result before using it.
bool ResolveBrush(HBRUSH brush, COLORREF* color, bool* valid) {
    uint16_t value = HandleValue(brush);
    // These small values are tested before the table is consulted. They carry generation 0, so
    // they could never match an object there.
    if (value >= 1 && value <= COLOR_BTNHIGHLIGHT + 1) {
        *valid = true;
        *color = GetSysColor(value - 1);
        return true;
    }
    GdiObject* object = LookupObject(value, ObjectKind::Brush);
    *valid = object != nullptr;
    if (object == nullptr || object->brush.hollow) return false;
    *color = object->brush.color;
    return true;
}

// Matching the system font's request matches the dialog font's too (its
// other weight); what the catalogue loaded for it goes at once, its heap
// left for what comes next.
void ChooseStockFaces() {
    char path[512];
    int index = 0;
    MatchFontFile(SystemFontRequest(), path, sizeof path, &index);
    ReleaseFontCatalogue(false);
}

UINT FreeGdiPercent() {
    MakeStockObjects();
    // The stock objects count as used and the division rounds down: with only those eleven, (128 -
    // 11) * 100 / 128 gives 91.
    return static_cast<UINT>((kMaxGdiObjects - objectsInUse) * 100 / kMaxGdiObjects);
}

int GdiObjectsInUse() {
    MakeStockObjects();
    return objectsInUse;
}

// Adds a hold that makes DeleteObject refuse the object until ReleaseObject has been called as
// often. Handles that name no live object, such as a system colour given as a brush, are ignored.
void RetainObject(HGDIOBJ object) {
    if (GdiObject* found = LookupAnyObject(HandleValue(object))) ++found->retainCount;
}

void ReleaseObject(HGDIOBJ object) {
    GdiObject* found = LookupAnyObject(HandleValue(object));
    if (found != nullptr && found->retainCount > 0) --found->retainCount;
}

// Returns the null handle when the table is full. A dialog face leaves the request's pattern at
// its default, and a point size of zero or less becomes 8.
HFONT CreateFontForFace(const char* faceName, int pointSize, bool bold) {
    uint16_t handle = 0;
    GdiObject* object = CreateObject(ObjectKind::Font, "CreateFont", &handle);
    if (object == nullptr) return HFONT{};
    FontRequest& request = object->font.request;
    if (!IsDialogFace(faceName)) CopyFamily(request.pattern, sizeof request.pattern, faceName);
    request.bold = bold;
    request.emPixels64 = EmPixels64(pointSize > 0 ? pointSize : kDialogPointSize);
    return HFONT{handle};
}

// Keeps the pointer and not a copy, so the pixels must outlive the icon, and deleting the icon
// does not free them. They are read as rows of exactly width pixels, top row first.
HICON CreateIconFromPixels(int width, int height, const Pixel* pixels) {
    if (width <= 0 || height <= 0 || pixels == nullptr) return HICON{};
    uint16_t handle = 0;
    GdiObject* object = CreateObject(ObjectKind::Icon, "CreateIcon", &handle);
    if (object == nullptr) return HICON{};
    object->icon = IconData{width, height, pixels};
    return HICON{handle};
}

// Either output may be null if it is not wanted; for a bad handle neither is written.
bool GetIconSize(HICON icon, int* width, int* height) {
    GdiObject* object = LookupObject(HandleValue(icon), ObjectKind::Icon);
    if (object == nullptr) return false;
    if (width != nullptr) *width = object->icon.width;
    if (height != nullptr) *height = object->icon.height;
    return true;
}

const Pixel* GetIconPixels(HICON icon) {
    GdiObject* object = LookupObject(HandleValue(icon), ObjectKind::Icon);
    return object != nullptr ? object->icon.pixels : nullptr;
}

}  // namespace platform

using namespace platform;

HBRUSH CreateSolidBrush(COLORREF color) {
    uint16_t handle = 0;
    GdiObject* object = CreateObject(ObjectKind::Brush, "CreateSolidBrush", &handle);
    if (object == nullptr) return HBRUSH{};
    // Only the three colour bytes are kept; whatever the top byte held is dropped.
    object->brush = BrushData{color & 0x00FFFFFFu, false};
    return HBRUSH{handle};
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // An unknown style is refused before a slot is taken.
    if (style != PS_SOLID && style != PS_DOT && style != PS_NULL) return HPEN{};
    uint16_t handle = 0;
    GdiObject* object = CreateObject(ObjectKind::Pen, "CreatePen", &handle);
    if (object == nullptr) return HPEN{};
    // Only solid pens draw wide; a dotted pen is always one pixel.
    int penWidth = style == PS_SOLID ? std::clamp(width, 1, kMaxPenWidth) : 1;
    object->pen = PenData{style, penWidth, color & 0x00FFFFFFu};
    return HPEN{handle};
}

// Refuses while anything may still use the object, so a caller first selects it out of every DC
// and releases the classes that name it. Once the slot is freed, the handle is stale and a second
// deletion is refused as well.
BOOL DeleteObject(HGDIOBJ handle) {
    uint16_t value = HandleValue(handle);
    GdiObject* object = LookupAnyObject(value);
    if (object == nullptr) return RefuseDelete(value, "no such object (deleted already?)");
    if (object->stock) return RefuseDelete(value, "a stock object");
    if (object->selectedCount > 0) return RefuseDelete(value, "still selected into a DC");
    if (object->retainCount > 0) return RefuseDelete(value, "named by a registered class");
    FreeSlot(*object);
    return TRUE;
}

BOOL DeleteObject(HBRUSH brush) { return DeleteObject(AsObject(brush)); }
BOOL DeleteObject(HPEN pen) { return DeleteObject(AsObject(pen)); }
BOOL DeleteObject(HFONT font) { return DeleteObject(AsObject(font)); }

HGDIOBJ GetStockObject(int index) {
    MakeStockObjects();
    if (index < 0 || index >= kStockCount) return HGDIOBJ{};
    return HGDIOBJ{stockHandles[index]};
}

// The kind check turns the index of a stock pen or font into a null brush instead of a handle of
// the wrong kind; GetStockPen and GetStockFont work alike.
HBRUSH GetStockBrush(int index) {
    uint16_t value = HandleValue(GetStockObject(index));
    return LookupObject(value, ObjectKind::Brush) != nullptr ? HBRUSH{value} : HBRUSH{};
}

HPEN GetStockPen(int index) {
    uint16_t value = HandleValue(GetStockObject(index));
    return LookupObject(value, ObjectKind::Pen) != nullptr ? HPEN{value} : HPEN{};
}

HFONT GetStockFont(int index) {
    uint16_t value = HandleValue(GetStockObject(index));
    return LookupObject(value, ObjectKind::Font) != nullptr ? HFONT{value} : HFONT{};
}
