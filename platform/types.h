// The basic types of the classic 16-bit windowing interface that our window
// system offers. Handles are 16-bit values so that they pack into the halves
// of an LPARAM exactly as the messages expect; each kind of handle has its own
// strong type so that a brush can never be passed where a window is wanted.
#pragma once

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint16_t;
using INT = int16_t;
using LONG = int32_t;
using BOOL = int16_t;
using WPARAM = uint16_t;
using LPARAM = int32_t;
using LRESULT = int32_t;
using COLORREF = uint32_t;  // 0x00BBGGRR: red in the low byte

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

enum class HWND : uint16_t {};
enum class HDC : uint16_t {};
enum class HBRUSH : uint16_t {};
enum class HGDIOBJ : uint16_t {};
enum class HINSTANCE : uint16_t {};
enum class HICON : uint16_t {};
enum class HCURSOR : uint16_t {};

// The zero handle of every kind: what a failed call returns.
template <typename Handle>
constexpr Handle kNoHandle = Handle{0};

template <typename Handle>
constexpr uint16_t HandleValue(Handle handle) {
    return static_cast<uint16_t>(handle);
}

constexpr WORD LOWORD(DWORD value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(DWORD value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD value) { return static_cast<BYTE>(value & 0xFF); }
constexpr BYTE HIBYTE(WORD value) { return static_cast<BYTE>((value >> 8) & 0xFF); }

constexpr LONG MAKELONG(WORD low, WORD high) {
    return static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return MAKELONG(low, high); }

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF color) { return static_cast<BYTE>(color & 0xFF); }
constexpr BYTE GetGValue(COLORREF color) { return static_cast<BYTE>((color >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF color) { return static_cast<BYTE>((color >> 16) & 0xFF); }
