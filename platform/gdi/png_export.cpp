// Any window's pixels as a PNG file: what tests, screenshots and the docs
// compare against. The file holds 8-bit RGBA rows; a failed write leaves no
// half-written file behind.
#include <png.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/gdi/internal.h"
#include "platform/system/log.h"

namespace platform {
namespace {

void ReportPngError(png_structp png, png_const_charp message) {
    Warn("PNG: %s", message);
    png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

void ConvertRow(const Pixel* pixels, int count, uint8_t* bytes) {
    for (int i = 0; i < count; ++i, bytes += 4) {
        Pixel pixel = pixels[i];
        bytes[0] = static_cast<uint8_t>(pixel >> 16);
        bytes[1] = static_cast<uint8_t>(pixel >> 8);
        bytes[2] = static_cast<uint8_t>(pixel);
        bytes[3] = static_cast<uint8_t>(pixel >> 24);
    }
}

// Only plain values live in this frame: libpng leaves it by longjmp on error.
bool WriteRows(std::FILE* file, const Surface& surface, const Box& box, uint8_t* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ReportPngError, IgnorePngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(box.right - box.left),
                 static_cast<png_uint_32>(box.bottom - box.top), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = box.top; y < box.bottom; ++y) {
        ConvertRow(surface.Row(y) + box.left, box.right - box.left, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteSurfacePng(const Surface& surface, const RECT& part, const char* path) {
    Box box = Intersect(BoxOf(part), Box{0, 0, surface.width, surface.height});
    if (box.Empty() || path == nullptr || surface.pixels.size() < static_cast<size_t>(surface.width) * surface.height)
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    std::vector<uint8_t> row(static_cast<size_t>(box.right - box.left) * 4);
    bool written = WriteRows(file, surface, box, row.data());
    written = !std::ferror(file) && written;
    // Only a half-written file of our own goes; a device such as /dev/full
    // (or anything else that is not a plain file) stays where it is.
    struct stat info;
    bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    written = std::fclose(file) == 0 && written;
    if (!written && regular) std::remove(path);
    return written;
}

bool WriteSurfacePng(const Surface& surface, const char* path) {
    return WriteSurfacePng(surface, RectOf(Box{0, 0, surface.width, surface.height}), path);
}

}  // namespace platform
