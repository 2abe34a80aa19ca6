// The program's resources as the platform finds them: icons by name, dialog
// templates by number, and the stock cursors.
#include <strings.h>

#include "platform/gdi/device_context.h"
#include "platform/resources.h"
#include "platform/windows.h"

namespace platform {
namespace {

// The table is borrowed, not copied. Until it is set, the searches below find nothing.
const ResourceTable* resourceTable = nullptr;

// Each icon resource becomes one icon object, made on first use and kept.
constexpr int kMaxLoadedIcons = 16;
// The resource's address is the key, and a null address marks a free slot.
struct LoadedIcon {
    const IconResource* resource = nullptr;
    HICON icon{};
};
LoadedIcon loadedIcons[kMaxLoadedIcons];

}  // namespace

void SetResourceTable(const ResourceTable* table) { resourceTable = table; }

// Case does not matter and the first match wins. The pointer leads into the table itself, which is
// why LoadIcon can use it as a key.
const IconResource* FindIconResource(const char* name) {
    if (resourceTable == nullptr || name == nullptr) return nullptr;
    for (int i = 0; i < resourceTable->iconCount; ++i)
        if (strcasecmp(resourceTable->icons[i].name, name) == 0) return &resourceTable->icons[i];
    return nullptr;
}

const DialogTemplate* FindDialogTemplate(int id) {
    if (resourceTable == nullptr) return nullptr;
    for (int i = 0; i < resourceTable->dialogCount; ++i)
        if (resourceTable->dialogs[i].id == id) return resourceTable->dialogs[i].dialogTemplate;
    return nullptr;
}

}  // namespace platform

using namespace platform;

HICON LoadIcon(HINSTANCE, const char* name) {
    const IconResource* resource = FindIconResource(name);
    if (resource == nullptr) return HICON{};
    LoadedIcon* free = nullptr;
    for (LoadedIcon& loaded : loadedIcons) {
        if (loaded.resource == resource) return loaded.icon;
        if (loaded.resource == nullptr && free == nullptr) free = &loaded;
    }
    // Checked before an icon is made, so that none is created without a slot to keep it. With 16
    // icons loaded a new one is refused, while those already loaded are still found.
    if (free == nullptr) return HICON{};
    HICON icon = CreateIconFromPixels(resource->width, resource->height, resource->pixels);
    // A failed creation is not recorded, so the next call tries again.
    if (icon != HICON{}) *free = LoadedIcon{resource, icon};
    return icon;
}

HCURSOR LoadCursor(HINSTANCE, UINT cursorId) {
    switch (cursorId) {
        case IDC_ARROW:
        case IDC_IBEAM:
        case IDC_WAIT:
        // The arrow becomes 1 and the others follow by their distance from it; the added one keeps
        // the arrow from being the null handle.
        case IDC_CROSS: return HCURSOR{static_cast<uint16_t>(cursorId - IDC_ARROW + 1)};
        default: return HCURSOR{};
    }
}
