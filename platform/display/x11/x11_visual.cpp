// The visual our windows use and how a surface's 0xAARRGGBB words become
// its pixels. A 24-bit TrueColor visual with 32 bits per pixel takes the
// words as they are. Any other TrueColor or DirectColor visual (15, 16, 30,
// 32 bits) gets each channel scaled to its mask's width and shifted into
// place through a table per channel. A visual with a colour map of at most
// 256 cells (8-bit PseudoColor or StaticColor) gets the nearest of a set of
// colours allocated once at start: the sixteen standard colours exactly, a
// ramp of greys for the edges of text, and a small cube for the rest.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/display/x11/x11_driver.h"

namespace platform::x11 {
namespace {

constexpr int kMaxMappedCells = 256;
constexpr int kCubeLevels = 4;
constexpr int kGreyLevels = 8;

// The sixteen colours of the classic palette, which a colour-mapped
// display shows exactly.
constexpr uint32_t kStandardColors[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

int LowestBit(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int BitCount(unsigned long mask) {
    int count = 0;
    for (; mask != 0; mask >>= 1) count += static_cast<int>(mask & 1);
    return count;
}

// An 8-bit channel value in `bits` bits, by the nearest step.
unsigned long Scale(int value, int bits) {
    unsigned long top = (1ul << bits) - 1;
    return (static_cast<unsigned long>(value) * top + 127) / 255;
}

void FillChannel(unsigned long* table, unsigned long mask) {
    int shift = LowestBit(mask);
    int bits = BitCount(mask);
    for (int value = 0; value < 256; ++value) table[value] = bits == 0 ? 0 : (Scale(value, bits) << shift) & mask;
}

bool Usable(const XVisualInfo& info) {
    bool direct = info.c_class == TrueColor || info.c_class == DirectColor;
    if (direct) return info.red_mask != 0 && info.green_mask != 0 && info.blue_mask != 0;
    return info.colormap_size > 0 && info.colormap_size <= kMaxMappedCells;
}

int Distance(int r, int g, int b, const XColor& color) {
    int dr = r - (color.red >> 8), dg = g - (color.green >> 8), db = b - (color.blue >> 8);
    return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

int CellOf(int r, int g, int b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

XColor Wanted(uint32_t rgb) {
    XColor color{};
    color.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
    color.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
    color.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
    color.flags = DoRed | DoGreen | DoBlue;
    return color;
}

}  // namespace

// The default visual where we can draw on it (no colour map of our own, no
// flashing), else the best TrueColor visual the screen has. DirectColor is
// used only as the default visual, whose map is shown without our asking.
// The default is asked for by its id first: a server with GLX lists
// hundreds of visuals, and Xlib's look-up of each one listed costs more
// than the rest of opening the display.
bool X11Driver::FindVisual() {
    XVisualInfo wanted{};
    wanted.screen = screen;
    wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, screen));
    int count = 0;
    XVisualInfo* infos = XGetVisualInfo(display, VisualScreenMask | VisualIDMask, &wanted, &count);
    bool usable = count == 1 && Usable(infos[0]);
    if (usable) UseVisual(infos[0]);
    if (infos != nullptr) XFree(infos);
    if (usable) return true;
    infos = XGetVisualInfo(display, VisualScreenMask, &wanted, &count);
    const XVisualInfo* chosen = nullptr;
    for (int i = 0; i < count && chosen == nullptr; ++i)
        if (infos[i].c_class == TrueColor && infos[i].depth == 24 && Usable(infos[i])) chosen = &infos[i];
    for (int i = 0; i < count && chosen == nullptr; ++i)
        if (infos[i].c_class == TrueColor && Usable(infos[i])) chosen = &infos[i];
    bool found = chosen != nullptr;
    if (found) UseVisual(*chosen);
    if (infos != nullptr) XFree(infos);
    return found;
}

void X11Driver::UseVisual(const XVisualInfo& info) {
    visual = info.visual;
    depth = info.depth;
    bool isDefault = visual == DefaultVisual(display, screen);
    pixelFormat.bitsPerPixel = depth > 16 ? 32 : depth > 8 ? 16 : 8;
    int formats = 0;
    XPixmapFormatValues* values = XListPixmapFormats(display, &formats);
    for (int i = 0; i < formats; ++i)
        if (values[i].depth == depth) {
            pixelFormat.bitsPerPixel = values[i].bits_per_pixel;
            pixelFormat.scanlinePad = values[i].scanline_pad;
        }
    if (values != nullptr) XFree(values);
    if (info.c_class == DirectColor) {
        colormap = DefaultColormap(display, screen);
        MakeDirectFormat(info);
        AllocateDirectRamps(info);
    } else if (info.c_class == TrueColor) {
        colormap = isDefault ? DefaultColormap(display, screen) : XCreateColormap(display, root, visual, AllocNone);
        MakeDirectFormat(info);
    } else {
        colormap = isDefault ? DefaultColormap(display, screen) : XCreateColormap(display, root, visual, AllocNone);
        MakeMappedFormat(info);
    }
}

// A DirectColor visual looks each channel up in a ramp of its colour map.
// Ours is the default map, which whoever installs colour maps shows, so
// the ramp is allocated there as shared read-only cells, one per level;
// a level the map has no room for takes the nearest level that it has.
void X11Driver::AllocateDirectRamps(const XVisualInfo& info) {
    int levels = info.colormap_size < 256 ? info.colormap_size : 256;
    int got[256];
    unsigned long pixels[256];
    int count = 0;
    for (int level = 0; level < levels && levels > 1; ++level) {
        XColor color{};
        color.red = color.green = color.blue = static_cast<unsigned short>(level * 65535 / (levels - 1));
        color.flags = DoRed | DoGreen | DoBlue;
        if (!XAllocColor(display, colormap, &color)) continue;
        got[count] = level * 255 / (levels - 1);
        pixels[count++] = color.pixel;
    }
    if (count == 0) return;
    for (int value = 0; value < 256; ++value) {
        int best = 0;
        for (int i = 1; i < count; ++i)
            if (std::abs(got[i] - value) < std::abs(got[best] - value)) best = i;
        pixelFormat.red[value] = pixels[best] & info.red_mask;
        pixelFormat.green[value] = pixels[best] & info.green_mask;
        pixelFormat.blue[value] = pixels[best] & info.blue_mask;
    }
}

void X11Driver::MakeDirectFormat(const XVisualInfo& info) {
    PixelFormat& format = pixelFormat;
    format.mapped = false;
    FillChannel(format.red, info.red_mask);
    FillChannel(format.green, info.green_mask);
    FillChannel(format.blue, info.blue_mask);
    unsigned long all = depth >= 32 ? 0xFFFFFFFFul : (1ul << depth) - 1;
    format.opaque = all & ~(info.red_mask | info.green_mask | info.blue_mask);
    format.asIs = info.c_class == TrueColor && format.bitsPerPixel == 32 && (depth == 24 || depth == 32) &&
                  info.red_mask == 0xFF0000 && info.green_mask == 0xFF00 && info.blue_mask == 0xFF;
}

// The colours asked for are allocated once; where the map is full, its
// present cells are used as they are. Each 5-bit-per-channel cell of the
// table then holds the nearest of them, and the cells of the standard
// colours hold those colours themselves.
void X11Driver::MakeMappedFormat(const XVisualInfo& info) {
    static XColor have[kMaxMappedCells];
    int count = 0;
    bool full = false;
    auto allocate = [&](uint32_t rgb) {
        XColor color = Wanted(rgb);
        if (count < kMaxMappedCells && XAllocColor(display, colormap, &color)) have[count++] = color;
        else full = true;
    };
    for (uint32_t rgb : kStandardColors) allocate(rgb);
    for (int grey = 1; grey < kGreyLevels; ++grey)
        allocate(0x010101u * static_cast<uint32_t>(grey * 255 / kGreyLevels));
    for (int r = 0; r < kCubeLevels; ++r)
        for (int g = 0; g < kCubeLevels; ++g)
            for (int b = 0; b < kCubeLevels; ++b) {
                int step = 255 / (kCubeLevels - 1);
                allocate(static_cast<uint32_t>(r * step) << 16 | static_cast<uint32_t>(g * step) << 8 |
                         static_cast<uint32_t>(b * step));
            }
    if (full || count == 0) count = QueryAllCells(info, have);
    FillNearest(have, count);
}

int X11Driver::QueryAllCells(const XVisualInfo& info, XColor* cells) {
    int count = info.colormap_size < kMaxMappedCells ? info.colormap_size : kMaxMappedCells;
    for (int i = 0; i < count; ++i) cells[i].pixel = static_cast<unsigned long>(i);
    XQueryColors(display, colormap, cells, count);
    return count;
}

void X11Driver::FillNearest(const XColor* colors, int count) {
    PixelFormat& format = pixelFormat;
    format.mapped = true;
    format.asIs = false;
    for (int cell = 0; cell < kNearestCells; ++cell) {
        int r = ((cell >> 10) & 31) << 3 | 4, g = ((cell >> 5) & 31) << 3 | 4, b = (cell & 31) << 3 | 4;
        int best = 0;
        for (int i = 1; i < count; ++i)
            if (Distance(r, g, b, colors[i]) < Distance(r, g, b, colors[best])) best = i;
        format.nearest[cell] = static_cast<uint8_t>(colors[best].pixel);
    }
    for (int i = 0; i < count; ++i) {
        int r = colors[i].red >> 8, g = colors[i].green >> 8, b = colors[i].blue >> 8;
        for (uint32_t rgb : kStandardColors)
            if (rgb == (static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b)))
                format.nearest[CellOf(r, g, b)] = static_cast<uint8_t>(colors[i].pixel);
    }
}

unsigned long PixelFormat::Convert(Pixel pixel) const {
    int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF);
    int b = static_cast<int>(pixel & 0xFF);
    if (mapped) return nearest[CellOf(r, g, b)];
    return red[r] | green[g] | blue[b] | opaque;
}

// Writes a rectangle of the surface into an image of the visual's format
// at (x, y) of the image.
void ConvertArea(const PixelFormat& format, const Surface& surface, const RECT& area, XImage* image, int x, int y) {
    int width = area.right - area.left;
    bool swap = image->byte_order != (HostIsLittleEndian() ? LSBFirst : MSBFirst);
    for (int row = area.top; row < area.bottom; ++row) {
        const Pixel* from = surface.Row(row) + area.left;
        char* to = image->data + static_cast<long>(y + row - area.top) * image->bytes_per_line;
        switch (image->bits_per_pixel) {
            case 32:
                for (int i = 0; i < width; ++i) {
                    auto value = static_cast<uint32_t>(format.Convert(from[i]));
                    if (swap) value = __builtin_bswap32(value);
                    std::memcpy(to + static_cast<std::ptrdiff_t>(x + i) * 4, &value, 4);
                }
                break;
            case 16:
                for (int i = 0; i < width; ++i) {
                    auto value = static_cast<uint16_t>(format.Convert(from[i]));
                    if (swap) value = __builtin_bswap16(value);
                    std::memcpy(to + static_cast<std::ptrdiff_t>(x + i) * 2, &value, 2);
                }
                break;
            case 8:
                for (int i = 0; i < width; ++i) to[x + i] = static_cast<char>(format.Convert(from[i]));
                break;
            default:
                for (int i = 0; i < width; ++i) XPutPixel(image, x + i, y + row - area.top, format.Convert(from[i]));
                break;
        }
    }
}

bool HostIsLittleEndian() {
    const uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

}  // namespace platform::x11
