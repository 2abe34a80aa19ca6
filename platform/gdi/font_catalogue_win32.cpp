// Font files on Windows: the system's font folder (%WINDIR%\Fonts). A named
// family is tried as its own file first, then the sans faces every Windows
// has, in the order that looks most like the desktop's DejaVu Sans; the
// faces for other scripts and for emoji follow them in the ranked list.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/font_catalogue.h"
#include "platform/gdi/font_face.h"

namespace platform {

struct RankedFaces::List {
    struct Face {
        std::string path;
        FT_Face face = nullptr;  // opened on the first question about it
        bool tried = false;
    };
    std::vector<Face> faces;
    ~List() {
        for (Face& face : faces)
            if (face.face != nullptr) FT_Done_Face(face.face);
    }
};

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
// For the characters the sans faces lack: symbols, East Asian scripts, emoji.
constexpr const char* kOtherScripts[] = {
    "seguisym.ttf", "msyh.ttc", "msgothic.ttc", "malgun.ttf", "simsun.ttc", "seguiemj.ttf",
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

bool FontFolder(char* folder, size_t size) {
    const char* windows = std::getenv("WINDIR");
    if (windows == nullptr || windows[0] == '\0') return false;
    int length = std::snprintf(folder, size, "%s\\Fonts", windows);
    return length > 0 && static_cast<size_t>(length) < size;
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
    char folder[260];
    if (!FontFolder(folder, sizeof folder)) return false;
    if (std::strcmp(request.pattern, "sans") != 0 && !request.bold) {
        char family[sizeof request.pattern + 8];
        FamilyFileName(request.pattern, family, sizeof family);
        if (TryFile(folder, family, path, size)) return true;
    }
    for (const SansFace& face : kSansFaces)
        if (TryFile(folder, request.bold ? face.bold : face.regular, path, size)) return true;
    return false;
}

RankedFaces::RankedFaces(const FontRequest& request) : request_(request) {}

RankedFaces::~RankedFaces() = default;

RankedFaces::List* RankedFaces::Listed() {
    if (tried_) return list_.get();
    tried_ = true;
    list_ = std::make_unique<List>();
    char folder[260];
    char path[300];
    if (!FontFolder(folder, sizeof folder)) return list_.get();
    for (const SansFace& face : kSansFaces)
        if (TryFile(folder, request_.bold ? face.bold : face.regular, path, sizeof path))
            list_->faces.push_back({path});
    for (const char* file : kOtherScripts)
        if (TryFile(folder, file, path, sizeof path)) list_->faces.push_back({path});
    return list_.get();
}

int RankedFaces::Count() { return static_cast<int>(Listed()->faces.size()); }

bool RankedFaces::Has(int rank, char32_t codePoint, bool colorOnly) {
    if (rank < 0 || rank >= Count()) return false;
    List::Face& entry = list_->faces[static_cast<size_t>(rank)];
    if (!entry.tried) {
        entry.tried = true;
        if (FT_New_Face(FontLibrary(), entry.path.c_str(), 0, &entry.face) != 0) entry.face = nullptr;
    }
    if (entry.face == nullptr || FT_Get_Char_Index(entry.face, codePoint) == 0) return false;
    return !colorOnly || FT_HAS_COLOR(entry.face);
}

bool RankedFaces::File(int rank, const char** path, int* index) {
    if (rank < 0 || rank >= Count()) return false;
    *path = list_->faces[static_cast<size_t>(rank)].path.c_str();
    *index = 0;
    return true;
}

}  // namespace platform
