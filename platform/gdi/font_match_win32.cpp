// Font files on Windows: the system's font folder (%WINDIR%\Fonts), where a
// named family is tried as its own file first, then the sans faces every
// Windows has, in the order that looks most like the desktop's DejaVu Sans.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/font_match.h"

namespace platform {
namespace {

struct SansFace {
    const char* regular;
    const char* bold;
};
constexpr SansFace kSansFaces[] = {
    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
    {"arial.ttf", "arialbd.ttf"},
    {"segoeui.ttf", "segoeuib.ttf"},
    {"tahoma.ttf", "tahomabd.ttf"},
};

bool FileExists(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// "<folder>\<file>" into `path` when that file is there.
bool TryFile(const char* folder, const char* file, char* path, size_t size) {
    int length = std::snprintf(path, size, "%s\\%s", folder, file);
    return length > 0 && static_cast<size_t>(length) < size && FileExists(path);
}

// The family of a pattern without fontconfig's escapes and blanks, as
// Windows names its font files ("Courier New" is couriernew.ttf at best).
void FamilyFileName(const char* pattern, char* name, size_t size) {
    size_t length = 0;
    for (const char* c = pattern; *c != '\0' && *c != ':' && length + 5 < size; ++c)
        if (*c != '\\' && *c != ' ') name[length++] = *c;
    std::snprintf(name + length, size - length, ".ttf");
}

}  // namespace

bool MatchFontFile(const FontRequest& request, char* path, size_t size, int* index) {
    *index = 0;
    const char* windows = std::getenv("WINDIR");
    if (windows == nullptr || windows[0] == '\0') return false;
    char folder[260];
    std::snprintf(folder, sizeof folder, "%s\\Fonts", windows);
    if (std::strcmp(request.pattern, "sans") != 0 && !request.bold) {
        char family[sizeof request.pattern + 8];
        FamilyFileName(request.pattern, family, sizeof family);
        if (TryFile(folder, family, path, size)) return true;
    }
    for (const SansFace& face : kSansFaces)
        if (TryFile(folder, request.bold ? face.bold : face.regular, path, size)) return true;
    return false;
}

}  // namespace platform
