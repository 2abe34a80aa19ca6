// Writes the DEVEZAR icon as a PNG file for the desktop's icon theme, found
// by name in the program's resource table as the clock finds it. An optional
// whole-number scale enlarges every pixel to a square, for looking at.
//   make_icon_png <file.png> [scale]
#include <cstdio>
#include <cstdlib>

#include "platform/gdi/surface.h"
#include "platform/resources.h"
#include "resources/resources.h"

namespace {

constexpr int kMaxScale = 32;

platform::Surface EnlargedIcon(const platform::IconResource& icon, int scale) {
    platform::Surface surface;
    surface.width = icon.width * scale;
    surface.height = icon.height * scale;
    surface.pixels.resize(static_cast<std::size_t>(surface.width) * surface.height);
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            surface.Row(y)[x] = icon.pixels[(y / scale) * icon.width + x / scale];
    return surface;
}

}  // namespace

int main(int argc, char** argv) {
    int scale = argc == 3 ? std::atoi(argv[2]) : 1;
    if (argc < 2 || argc > 3 || scale < 1 || scale > kMaxScale) {
        std::fprintf(stderr, "usage: make_icon_png <file.png> [scale 1-%d]\n", kMaxScale);
        return 2;
    }
    InstallProgramResources();
    const platform::IconResource* icon = platform::FindIconResource("DevEzar");
    if (icon == nullptr) {
        std::fprintf(stderr, "make_icon_png: the resources hold no DEVEZAR icon\n");
        return 1;
    }
    if (!platform::WriteSurfacePng(EnlargedIcon(*icon, scale), argv[1])) {
        std::fprintf(stderr, "make_icon_png: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
