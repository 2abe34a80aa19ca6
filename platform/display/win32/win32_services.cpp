// The desktop's services: the screen's size and resolution, the beep, the
// clipboard as CF_UNICODETEXT (owned by a message-only helper window), and
// our icons as Windows' own.
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/win32/win32_native_state.h"

namespace platform::win32::native {

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

bool WorkArea(int* left, int* top, int* right, int* bottom) {
    ::RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return false;
    *left = area.left;
    *top = area.top;
    *right = area.right;
    *bottom = area.bottom;
    return true;
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return 0;
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

void Beep(unsigned type) { MessageBeep(type); }

void SetClipboardText(const char* text) {
    int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (units <= 0 || !OpenClipboard(Native().helper)) return;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(units) * sizeof(wchar_t));
    void* locked = memory != nullptr ? GlobalLock(memory) : nullptr;
    if (locked != nullptr) {
        MultiByteToWideChar(CP_UTF8, 0, text, -1, static_cast<wchar_t*>(locked), units);
        GlobalUnlock(memory);
        // The clipboard owns the memory once it has taken it.
        if (SetClipboardData(CF_UNICODETEXT, memory) != nullptr) memory = nullptr;
    }
    if (memory != nullptr) GlobalFree(memory);
    CloseClipboard();
}

namespace {

// The UTF-8 of the clipboard's text; empty when it holds none.
std::string ClipboardUtf8() {
    std::string text;
    if (!OpenClipboard(Native().helper)) return text;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* wide = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (wide != nullptr) {
        int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (bytes > 1) {
            text.resize(static_cast<size_t>(bytes));
            WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
            text.resize(static_cast<size_t>(bytes) - 1);
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

}  // namespace

// At most size - 1 bytes, cut before a character that does not fit whole.
int GetClipboardText(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    std::string text = ClipboardUtf8();
    size_t length = text.size();
    if (length > static_cast<size_t>(size) - 1) {
        length = static_cast<size_t>(size) - 1;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// A 32-bit colour bitmap with its alpha, which Windows uses as it is, and
// an empty mask beside it, which it then does not read.
HICON MakeIcon(const uint32_t* pixels, int width, int height) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    std::vector<uint8_t> clear(static_cast<size_t>((width + 15) / 16) * 2 * height, 0);  // rows of whole words
    HBITMAP mask = CreateBitmap(width, height, 1, 1, clear.data());
    HICON icon = nullptr;
    if (color != nullptr && mask != nullptr && bits != nullptr) {
        std::memcpy(bits, pixels, static_cast<size_t>(width) * height * sizeof(uint32_t));
        ICONINFO info{TRUE, 0, 0, mask, color};
        icon = CreateIconIndirect(&info);
    }
    if (color != nullptr) DeleteObject(color);
    if (mask != nullptr) DeleteObject(mask);
    return icon;
}

}  // namespace platform::win32::native
