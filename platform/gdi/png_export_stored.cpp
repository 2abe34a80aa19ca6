// Any window's pixels as a PNG file, written by our own few lines for builds
// without libpng (Windows): 8-bit RGBA rows, each with filter 0, in deflate's
// stored blocks. The files are larger than libpng's, the pixels the same; a
// failed write leaves no half-written file behind.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/gdi/internal.h"

namespace platform {
namespace {

class Crc32 {
public:
    Crc32() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    uint32_t Update(uint32_t crc, const uint8_t* bytes, size_t count) const {
        crc = ~crc;
        for (size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
        return ~crc;
    }

private:
    uint32_t table[256];
};

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    static const Crc32 kCrc;
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, kCrc.Update(0, out.data() + typeAt, out.size() - typeAt));
}

// The filtered rows as a zlib stream of stored blocks (at most 65535 bytes
// each), with the Adler-32 of the rows at the end.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t done = 0;
    do {
        size_t length = std::min<size_t>(raw.size() - done, 65535);
        bool last = done + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(~length));
        out.push_back(static_cast<uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
                   raw.begin() + static_cast<std::ptrdiff_t>(done + length));
        done += length;
    } while (done < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

std::vector<uint8_t> EncodePng(const Surface& surface, const Box& box) {
    int width = box.right - box.left;
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(width * 4 + 1) * static_cast<size_t>(box.bottom - box.top));
    for (int y = box.top; y < box.bottom; ++y) {
        raw.push_back(0);  // filter: none
        const Pixel* pixels = surface.Row(y) + box.left;
        for (int i = 0; i < width; ++i) {
            Pixel pixel = pixels[i];
            raw.insert(raw.end(), {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                                   static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 24)});
        }
    }
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(box.bottom - box.top));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no interlace
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", StoredZlib(raw));
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace

bool WriteSurfacePng(const Surface& surface, const RECT& part, const char* path) {
    Box box = Intersect(BoxOf(part), Box{0, 0, surface.width, surface.height});
    if (box.Empty() || path == nullptr || surface.pixels.size() < static_cast<size_t>(surface.width) * surface.height)
        return false;
    std::vector<uint8_t> bytes = EncodePng(surface, box);
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fclose(file) == 0 && written;
    // Only a half-written file of our own goes, never a device.
    std::error_code error;
    if (!written && std::filesystem::is_regular_file(path, error)) std::remove(path);
    return written;
}

bool WriteSurfacePng(const Surface& surface, const char* path) {
    return WriteSurfacePng(surface, RectOf(Box{0, 0, surface.width, surface.height}), path);
}

}  // namespace platform
