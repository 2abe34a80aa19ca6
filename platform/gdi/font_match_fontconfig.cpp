// Font files through fontconfig: the pattern of a request, bold added,
// substituted and matched as every other program on the desktop matches it.
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gdi/font_match.h"

namespace platform {
namespace {

FcConfig* fontConfig = nullptr;

// Leak checkers see fontconfig's caches as lost unless it is shut down.
void FinishFontConfig() {
    FcConfigDestroy(fontConfig);
    fontConfig = nullptr;
    FcFini();
}

FcConfig* FontConfig() {
    static bool tried = false;
    if (!tried) {
        tried = true;
        fontConfig = FcInitLoadConfigAndFonts();
        if (fontConfig != nullptr) std::atexit(FinishFontConfig);
    }
    return fontConfig;
}

}  // namespace

// The file fontconfig chooses for a pattern; false when it has none.
bool MatchFontFile(const FontRequest& request, char* path, size_t size, int* index) {
    FcConfig* config = FontConfig();
    if (config == nullptr) return false;
    char name[sizeof request.pattern + 8];
    std::snprintf(name, sizeof name, "%s%s", request.pattern, request.bold ? ":bold" : "");
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (pattern == nullptr) return false;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* file = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (found) {
        std::snprintf(path, size, "%s", reinterpret_cast<const char*>(file));
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace platform
