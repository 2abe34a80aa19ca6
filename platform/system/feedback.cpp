// Beeps and the message box. Every beep is recorded so that tests can read
// what the user would have heard; the display driver supplies the real sound
// and the real box when there is a display.
#include <cstdio>

#include "platform/system.h"

namespace platform {
namespace {

BeepRecord beepLog[kBeepLogSize];
int beepsSounded = 0;
BeepSounder beepSounder = nullptr;
MessageBoxHandler messageBoxHandler = nullptr;

int OldestKept() { return beepsSounded > kBeepLogSize ? beepsSounded - kBeepLogSize : 0; }

}  // namespace

int BeepCount() { return beepsSounded; }

const BeepRecord* BeepAt(int index) {
    int kept = beepsSounded - OldestKept();
    if (index < 0 || index >= kept) return nullptr;
    return &beepLog[(OldestKept() + index) % kBeepLogSize];
}

void ClearBeeps() { beepsSounded = 0; }

void SetBeepSounder(BeepSounder sounder) { beepSounder = sounder; }

void SetMessageBoxHandler(MessageBoxHandler handler) { messageBoxHandler = handler; }

}  // namespace platform

void MessageBeep(UINT type) {
    using namespace platform;
    beepLog[beepsSounded % kBeepLogSize] = BeepRecord{type, NowMilliseconds()};
    ++beepsSounded;
    if (beepSounder != nullptr) beepSounder(type);
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    if (platform::messageBoxHandler != nullptr) return platform::messageBoxHandler(owner, text, caption, type);
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return IDOK;
}
