// Where a font request finds its file: fontconfig on Linux and other Unix
// desktops (font_match_fontconfig.cpp), the system's font folder on Windows
// (font_match_win32.cpp). FreeType renders whatever file it is.
#pragma once

#include <cstddef>

#include "platform/gdi/font.h"

namespace platform {

// The file (and the face index in it) for a request, written to `path`;
// false when there is none, and the fallback files are tried then.
bool MatchFontFile(const FontRequest& request, char* path, size_t size, int* index);

}  // namespace platform
