// The display in use. Installing one also routes beeps to it and lets the
// resource figures come from the window and GDI tables; the drivers
// themselves know nothing of those tables.
#include "platform/display/display_driver.h"
#include "platform/display/headless.h"
#include "platform/gdi/device_context.h"
#include "platform/system.h"
#include "platform/user/internal.h"

namespace platform {
namespace {

DisplayDriver* current = nullptr;

void SoundThroughDisplay(UINT type) {
    if (current != nullptr) current->Beep(type);
}

}  // namespace

DisplayDriver& Display() {
    if (current == nullptr) headless::Install();
    return *current;
}

void InstallDisplay(DisplayDriver* driver) {
    current = driver;
    SetBeepSounder(SoundThroughDisplay);
    SetResourceReporters(FreeUserPercent, FreeGdiPercent);
    UseWindowedMessageBox();
}

}  // namespace platform
