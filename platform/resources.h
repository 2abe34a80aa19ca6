// The program's resources (icons by name, dialog templates by number),
// handed to the platform at start-up. The platform holds none of its own.
#pragma once

#include <cstdint>

namespace platform {

using Pixel = std::uint32_t;  // as a surface holds it (platform/gdi/surface.h)

struct IconResource {
    const char* name;  // looked up without regard to ASCII case
    int width;
    int height;
    const Pixel* pixels;  // 0xAARRGGBB, row after row; alpha 0 is transparent
};

struct DialogTemplate;  // the dialog manager's

struct DialogResource {
    int id;
    const DialogTemplate* dialogTemplate;
};

struct ResourceTable {
    const IconResource* icons;
    int iconCount;
    const DialogResource* dialogs;
    int dialogCount;
};

void SetResourceTable(const ResourceTable* table);
const IconResource* FindIconResource(const char* name);
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace platform
