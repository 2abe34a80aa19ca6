// The shared press of buttons and scroll bars: capture, hover and release.
#include "platform/user/controls/press_tracker.h"

#include "platform/user/controls/controls.h"

namespace platform {
namespace {

// Turns mouse messages, rechecks and key calls into steps of one press per control window. A press
// starts only while the record's source is None, and that source then decides who may continue it:
// the mouse paths pass over key presses, and FinishKeyPress passes over mouse ones. Paths that
// release the capture clear the record first, so code run by the release finds no press.
struct PressRecord {
    HWND owner{};  // the window this record belongs to; a reused slot does not match
    Press press;
};

ControlStates<PressRecord> records;

PressRecord* RecordOf(HWND control) { return StateOf(records, control); }

// Looks up before claiming, because ResetPress relies on ClaimState to forget a press. The result
// can still be null.
PressRecord* ClaimRecord(HWND control) {
    PressRecord* record = StateOf(records, control);
    return record != nullptr ? record : ClaimState(records, control);
}

// Only a change against the stored flag counts: inside answers of true, false, false after a start
// give Moved, Left, Moved.
PressStep Follow(PressRecord& record, bool inside) {
    if (inside == record.press.inside) return PressStep::Moved;
    record.press.inside = inside;
    return inside ? PressStep::Entered : PressStep::Left;
}

PressStep BeginMousePress(HWND control, POINT point, PartAt partAt) {
    PressRecord* record = ClaimRecord(control);
    if (record == nullptr || record->press.source != PressSource::None) return PressStep::Nothing;
    int part = partAt(control, point);
    if (part == 0) return PressStep::Nothing;
    record->press = Press{PressSource::Mouse, part, true, point};
    SetCapture(control);
    return PressStep::Began;
}

PressStep EndMousePress(PressRecord& record, HWND control, POINT point, PartAt partAt) {
    // Must come before the record is cleared: the part is compared here, and partAt may itself
    // read the press, as the scroll bar does to place a dragged thumb.
    bool inside = partAt(control, point) == record.press.part;
    record.press = Press{};
    if (GetCapture() == control) ReleaseCapture();
    return inside ? PressStep::Clicked : PressStep::Ended;
}

}  // namespace

void ResetPress(HWND control) { ClaimState(records, control); }

Press CurrentPress(HWND control) {
    PressRecord* record = RecordOf(control);
    return record != nullptr ? record->press : Press{};
}

bool IsPressedDown(HWND control) {
    Press press = CurrentPress(control);
    return press.source != PressSource::None && press.inside;
}

PressStep TrackMousePress(HWND control, UINT message, LPARAM lParam, PartAt partAt) {
    POINT point = PointOf(lParam);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) return BeginMousePress(control, point, partAt);
    PressRecord* record = RecordOf(control);
    if (record == nullptr || record->press.source != PressSource::Mouse) return PressStep::Nothing;
    if (message != WM_MOUSEMOVE && message != WM_LBUTTONUP) return PressStep::Nothing;
    // Without the capture even a release over the part is no click.
    if (GetCapture() != control) {
        record->press = Press{};
        return PressStep::Ended;
    }
    if (message == WM_LBUTTONUP) return EndMousePress(*record, control, point, partAt);
    // Kept for RecheckPress, which has no message to take a point from.
    record->press.point = point;
    return Follow(*record, partAt(control, point) == record->press.part);
}

PressStep RecheckPress(HWND control, PartAt partAt) {
    PressRecord* record = RecordOf(control);
    if (record == nullptr || record->press.source != PressSource::Mouse) return PressStep::Nothing;
    PressStep step = Follow(*record, partAt(control, record->press.point) == record->press.part);
    // The pointer did not move here, so an unchanged answer becomes Nothing.
    return step == PressStep::Moved ? PressStep::Nothing : step;
}

bool StartKeyPress(HWND control, int part) {
    PressRecord* record = ClaimRecord(control);
    if (record == nullptr || record->press.source != PressSource::None || part == 0) return false;
    // Inside stays true until the press ends, since Follow is reached only for mouse presses.
    record->press = Press{PressSource::Key, part, true, POINT{}};
    return true;
}

bool FinishKeyPress(HWND control) {
    PressRecord* record = RecordOf(control);
    if (record == nullptr || record->press.source != PressSource::Key) return false;
    record->press = Press{};
    return true;
}

bool CancelPress(HWND control) {
    PressRecord* record = RecordOf(control);
    if (record == nullptr || record->press.source == PressSource::None) return false;
    // Read before the reset below sets the source to None.
    bool mouse = record->press.source == PressSource::Mouse;
    record->press = Press{};
    if (mouse && GetCapture() == control) ReleaseCapture();
    return true;
}

}  // namespace platform
