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
//   make_icon_png --ico <file.ico>     the Windows icon: 16, 32, 48, 64
//                                      and 128 as 32-bit images with their
//                                      masks, 256 as a compressed PNG
#include <algorithm>
#include <cstddef>
#include <cstdint>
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

void PutBigEndian(std::vector<unsigned char>& out, uint32_t value) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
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

// Bits into bytes as deflate packs them: the first bit is a byte's lowest.
class BitWriter {
public:
    explicit BitWriter(std::vector<unsigned char>& target) : out(target) {}
    void Bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
    }
    // A Huffman code goes first bit first, from its highest.
    void Code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    void Flush() {
        if (used > 0) out.push_back(current);
        current = 0;
        used = 0;
    }

private:
    void Bit(uint32_t bit) {
        current = static_cast<unsigned char>(current | (bit << used));
        if (++used == 8) Flush();
    }
    std::vector<unsigned char>& out;
    unsigned char current = 0;
    int used = 0;
};

// A symbol of the fixed literal and length code.
void PutSymbol(BitWriter& bits, int symbol) {
    if (symbol < 144) bits.Code(0x30 + static_cast<uint32_t>(symbol), 8);
    else if (symbol < 256) bits.Code(0x190 + static_cast<uint32_t>(symbol - 144), 9);
    else if (symbol < 280) bits.Code(static_cast<uint32_t>(symbol - 256), 7);
    else bits.Code(0xC0 + static_cast<uint32_t>(symbol - 280), 8);
}

// A copy of `length` (3-258) bytes from `distance` back, as the fixed codes
// write it.
void PutMatch(BitWriter& bits, int length, int distance) {
    static constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                              33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                              1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    int code = 28;
    while (kLengthBase[code] > length) --code;
    PutSymbol(bits, 257 + code);
    int lengthExtra = code < 8 || code == 28 ? 0 : (code - 4) / 4;
    bits.Bits(static_cast<uint32_t>(length - kLengthBase[code]), lengthExtra);
    int place = 29;
    while (kDistanceBase[place] > distance) --place;
    bits.Code(static_cast<uint32_t>(place), 5);
    bits.Bits(static_cast<uint32_t>(distance - kDistanceBase[place]), place < 4 ? 0 : place / 2 - 1);
}

// How many bytes from `at` repeat those `distance` back, at most 258.
int MatchLength(const std::vector<unsigned char>& data, size_t at, size_t distance) {
    if (distance > at) return 0;
    size_t length = 0;
    while (length < 258 && at + length < data.size() && data[at + length] == data[at + length - distance]) ++length;
    return static_cast<int>(length);
}

// A zlib stream of one block of the fixed codes. The image is made of
// squares of equal pixels, so the rows repeat the row above and the pixels
// the one before: those two distances are all it looks for.
std::vector<unsigned char> Deflated(const std::vector<unsigned char>& data, size_t rowBytes) {
    std::vector<unsigned char> out = {0x78, 0x01};
    BitWriter bits(out);
    bits.Bits(1, 1);  // the last block
    bits.Bits(1, 2);  // of the fixed codes
    for (size_t at = 0; at < data.size();) {
        int above = MatchLength(data, at, rowBytes);
        int before = MatchLength(data, at, 4);
        int length = std::max(above, before);
        if (length >= 3) {
            PutMatch(bits, length, static_cast<int>(above >= before ? rowBytes : 4));
            at += static_cast<size_t>(length);
        } else {
            PutSymbol(bits, data[at++]);
        }
    }
    PutSymbol(bits, 256);
    bits.Flush();
    uint32_t low = 1, high = 0;
    for (unsigned char byte : data) {
        low = (low + byte) % 65521;
        high = (high + low) % 65521;
    }
    PutBigEndian(out, (high << 16) | low);
    return out;
}

void PutChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = start; i < out.size(); ++i) {
        crc ^= out[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    PutBigEndian(out, ~crc);
}

// The large icon image as Windows Vista and later take it: a PNG file, its
// pixels compressed (the plain image would be some 270 kB of the program).
std::vector<unsigned char> IcoPng(const platform::Surface& image) {
    std::vector<unsigned char> rows;
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(0);  // no filter
        for (int x = 0; x < image.width; ++x) {
            platform::Pixel pixel = image.Row(y)[x];
            for (int shift : {16, 8, 0, 24}) rows.push_back(static_cast<unsigned char>(pixel >> shift));
        }
    }
    std::vector<unsigned char> header;
    PutBigEndian(header, static_cast<uint32_t>(image.width));
    PutBigEndian(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", Deflated(rows, static_cast<size_t>(image.width) * 4 + 1));
    PutChunk(out, "IEND", {});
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
        platform::Surface image = EnlargedIcon(*size.drawing, size.scale);
        images.push_back(image.width == 256 ? IcoPng(image) : IcoImage(image));
        sides.push_back(image.width);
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
