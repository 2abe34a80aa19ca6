// Writes the DEVEZAR icon as image files for the desktop's icon theme, found
// by name in the program's resource table as the clock finds it. Every size
// is a whole multiple of a drawing, each drawn pixel a square of whole
// pixels, so no size is blurred: 16 and 48 come from the 16-pixel drawing,
// 32, 64 and 128 from the 32-pixel one; the scalable SVG draws the 32-pixel
// one as squares too.
//   make_icon_png <file.png> [scale]   one PNG, every pixel enlarged
//   make_icon_png --theme <folder>     <folder>/<N>x<N>/apps/devezar.png for
//                                      16, 32, 48, 64 and 128, and
//                                      <folder>/scalable/apps/devezar.svg
//   make_icon_png --ico <file.ico>     the Windows icon: 16, 32, 48, 64,
//                                      128 and 256 as 32-bit images with
//                                      their masks
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/resources.h"
#include "resources/icon.h"
#include "resources/resources.h"

namespace {

constexpr int kMaxScale = 32;

platform::Surface EnlargedIcon(const platform::IconResource& icon, int scale) {
    platform::Surface surface;
    surface.width = icon.width * scale;
    surface.height = icon.height * scale;
    surface.pixels.resize(static_cast<std::size_t>(surface.width) * surface.height);
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) surface.Row(y)[x] = icon.pixels[(y / scale) * icon.width + x / scale];
    return surface;
}

bool WritePng(const platform::IconResource& icon, int scale, const std::string& path) {
    if (platform::WriteSurfacePng(EnlargedIcon(icon, scale), path.c_str())) return true;
    std::fprintf(stderr, "make_icon_png: cannot write %s\n", path.c_str());
    return false;
}

// One rectangle per run of equal pixels in a row; transparent runs are left out.
void WriteSvgRows(std::FILE* file, const platform::IconResource& icon) {
    for (int y = 0; y < icon.height; ++y) {
        const platform::Pixel* row = icon.pixels + static_cast<std::ptrdiff_t>(y) * icon.width;
        for (int x = 0; x < icon.width;) {
            int end = x + 1;
            while (end < icon.width && row[end] == row[x]) ++end;
            if ((row[x] >> 24) != 0)
                std::fprintf(file, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06x\"/>\n", x, y,
                             end - x, static_cast<unsigned>(row[x] & 0xFFFFFF));
            x = end;
        }
    }
}

bool WriteSvg(const platform::IconResource& icon, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        std::fprintf(stderr, "make_icon_png: cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(file,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
                 "shape-rendering=\"crispEdges\">\n",
                 icon.width, icon.height, icon.width, icon.height);
    WriteSvgRows(file, icon);
    std::fputs("</svg>\n", file);
    return std::fclose(file) == 0;
}

std::string ThemeFolder(const char* theme, const char* size) {
    std::string folder = std::string(theme) + "/" + size + "/apps";
    std::filesystem::create_directories(folder);
    return folder;
}

bool WriteTheme(const platform::IconResource& icon, const char* theme) {
    struct Size {
        const char* name;
        const platform::IconResource* drawing;
        int scale;
    };
    const Size sizes[] = {{"16x16", &kDevezarSmallIcon, 1},
                          {"32x32", &icon, 1},
                          {"48x48", &kDevezarSmallIcon, 3},
                          {"64x64", &icon, 2},
                          {"128x128", &icon, 4}};
    for (const Size& size : sizes)
        if (!WritePng(*size.drawing, size.scale, ThemeFolder(theme, size.name) + "/devezar.png")) return false;
    return WriteSvg(icon, ThemeFolder(theme, "scalable") + "/devezar.svg");
}

void PutLittleEndian(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// One icon image as Windows keeps it: a BITMAPINFOHEADER of twice the height
// (image and mask), the BGRA rows bottom up, then the AND mask, one bit a
// pixel (set where transparent), each row padded to 32 bits.
std::vector<unsigned char> IcoImage(const platform::Surface& image) {
    std::vector<unsigned char> out;
    int side = image.width;
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, static_cast<uint32_t>(side), 4);
    PutLittleEndian(out, static_cast<uint32_t>(side * 2), 4);
    PutLittleEndian(out, 1, 2);   // planes
    PutLittleEndian(out, 32, 2);  // bits a pixel
    for (int i = 0; i < 6; ++i) PutLittleEndian(out, 0, 4);
    for (int y = side - 1; y >= 0; --y)
        for (int x = 0; x < side; ++x) PutLittleEndian(out, image.Row(y)[x], 4);  // 0xAARRGGBB is B, G, R, A
    int maskRow = (side + 31) / 32 * 4;
    for (int y = side - 1; y >= 0; --y) {
        std::vector<unsigned char> row(static_cast<size_t>(maskRow), 0);
        for (int x = 0; x < side; ++x)
            if ((image.Row(y)[x] >> 24) == 0)
                row[static_cast<size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool WriteIco(const platform::IconResource& icon, const char* path) {
    struct Size {
        const platform::IconResource* drawing;
        int scale;
    };
    const Size sizes[] = {
        {&kDevezarSmallIcon, 1}, {&icon, 1}, {&kDevezarSmallIcon, 3}, {&icon, 2}, {&icon, 4}, {&icon, 8}};
    std::vector<std::vector<unsigned char>> images;
    std::vector<int> sides;
    for (const Size& size : sizes) {
        images.push_back(IcoImage(EnlargedIcon(*size.drawing, size.scale)));
        sides.push_back(size.drawing->width * size.scale);
    }
    std::vector<unsigned char> out;
    PutLittleEndian(out, 0, 2);
    PutLittleEndian(out, 1, 2);  // an icon, not a cursor
    PutLittleEndian(out, static_cast<uint32_t>(images.size()), 2);
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // The directory's byte says 0 for 256.
        out.push_back(static_cast<unsigned char>(sides[i] % 256));
        out.push_back(static_cast<unsigned char>(sides[i] % 256));
        out.push_back(0);  // no palette
        out.push_back(0);
        PutLittleEndian(out, 1, 2);
        PutLittleEndian(out, 32, 2);
        PutLittleEndian(out, static_cast<uint32_t>(images[i].size()), 4);
        PutLittleEndian(out, offset, 4);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    std::FILE* file = std::fopen(path, "wb");
    bool written = file != nullptr && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (file != nullptr) written = std::fclose(file) == 0 && written;
    if (!written) std::fprintf(stderr, "make_icon_png: cannot write %s\n", path);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    bool theme = argc == 3 && std::strcmp(argv[1], "--theme") == 0;
    bool ico = argc == 3 && std::strcmp(argv[1], "--ico") == 0;
    int scale = argc == 3 && !theme && !ico ? std::atoi(argv[2]) : 1;
    if (argc < 2 || argc > 3 || scale < 1 || scale > kMaxScale) {
        std::fprintf(stderr, "usage: make_icon_png <file.png> [scale 1-%d] | --theme <folder> | --ico <file>\n",
                     kMaxScale);
        return 2;
    }
    InstallProgramResources();
    const platform::IconResource* icon = platform::FindIconResource("DevEzar");
    if (icon == nullptr) {
        std::fprintf(stderr, "make_icon_png: the resources hold no DEVEZAR icon\n");
        return 1;
    }
    if (theme) return WriteTheme(*icon, argv[2]) ? 0 : 1;
    if (ico) return WriteIco(*icon, argv[2]) ? 0 : 1;
    return WritePng(*icon, scale, argv[1]) ? 0 : 1;
}
