// Font files on Windows: every face in the system's font folder
// (%WINDIR%\Fonts), listed once with its family, weight and colour. A
// request takes the face of its family (of its weight where there is one);
// "sans" and a family that is not there take the sans faces every Windows
// has, in the order that looks most like the desktop's DejaVu Sans. The
// faces for the characters the match lacks are the rest, the sans ones first.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/font_catalogue.h"
#include "platform/gdi/font_face.h"

namespace platform {
namespace {

struct CatalogueFace {
    std::string path;
    std::string family;
    bool bold = false;
    bool plain = false;  // upright, of a regular width and weight ("Regular", "Book", "Bold")
    bool color = false;
    FT_Face face = nullptr;  // kept open for the character questions
};

constexpr const char* kSansFamilies[] = {"DejaVu Sans", "Arial", "Segoe UI", "Tahoma", "Liberation Sans"};

bool SameText(const std::string& first, const char* second) {
    size_t length = std::strlen(second);
    if (first.size() != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(first[i])) != std::tolower(static_cast<unsigned char>(second[i])))
            return false;
    return true;
}

bool IsFontFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

// Face 0 of each font file, sorted by path so that the order is the same on
// every run; only faces FreeType can draw at any size, or colour strikes.
std::vector<CatalogueFace> ScanFontFolder() {
    std::vector<CatalogueFace> faces;
    const char* windows = std::getenv("WINDIR");
    if (windows == nullptr || windows[0] == '\0' || FontLibrary() == nullptr) return faces;
    std::error_code error;
    std::filesystem::directory_iterator folder(std::filesystem::path(windows) / "Fonts", error);
    for (; !error && folder != std::filesystem::directory_iterator(); folder.increment(error)) {
        if (!IsFontFile(folder->path())) continue;
        CatalogueFace entry;
        entry.path = folder->path().string();
        if (FT_New_Face(FontLibrary(), entry.path.c_str(), 0, &entry.face) != 0) continue;
        FT_Face face = entry.face;
        if (!FT_IS_SCALABLE(face) && !(FT_HAS_COLOR(face) && face->num_fixed_sizes > 0)) {
            FT_Done_Face(face);
            continue;
        }
        entry.family = face->family_name != nullptr ? face->family_name : "";
        entry.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        const char* style = face->style_name != nullptr ? face->style_name : "";
        entry.plain = (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0 &&
                      (std::strcmp(style, "Regular") == 0 || std::strcmp(style, "Book") == 0 ||
                       std::strcmp(style, "Bold") == 0);
        entry.color = FT_HAS_COLOR(face) != 0;
        faces.push_back(std::move(entry));
    }
    std::sort(faces.begin(), faces.end(),
              [](const CatalogueFace& a, const CatalogueFace& b) { return a.path < b.path; });
    return faces;
}

// Made on first use and kept for the program's life, as fontconfig's cache is.
std::vector<CatalogueFace>& Catalogue() {
    static std::vector<CatalogueFace> faces = ScanFontFolder();
    return faces;
}

// The family a pattern names, without fontconfig's escapes.
std::string PatternFamily(const char* pattern) {
    std::string family;
    for (const char* c = pattern; *c != '\0' && *c != ':'; ++c)
        if (*c != '\\' || c[1] == '\0') family += *c;
        else family += *++c;
    return family;
}

// The face of a family that suits the request best: of the wanted weight,
// then upright and of a plain style; -1 when the family is not there.
int FaceOfFamily(const char* family, bool bold) {
    int best = -1;
    int bestScore = -1;
    std::vector<CatalogueFace>& faces = Catalogue();
    for (size_t i = 0; i < faces.size(); ++i) {
        if (!SameText(faces[i].family, family)) continue;
        int score = (faces[i].bold == bold ? 2 : 0) + (faces[i].plain ? 1 : 0);
        if (score > bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

int MatchedFace(const FontRequest& request) {
    std::string family = PatternFamily(request.pattern);
    if (family != "sans" && family != "sans-serif")
        if (int face = FaceOfFamily(family.c_str(), request.bold); face >= 0) return face;
    for (const char* sans : kSansFamilies)
        if (int face = FaceOfFamily(sans, request.bold); face >= 0) return face;
    return -1;
}

}  // namespace

struct RankedFaces::List {
    std::vector<int> order;  // indices into the catalogue
};

// The folder is listed afresh in every run: nothing is remembered, so
// `afresh` changes nothing.
bool MatchFontFile(const FontRequest& request, char* path, size_t size, int* index, bool /*afresh*/) {
    int face = MatchedFace(request);
    if (face < 0) return false;
    int length = std::snprintf(path, size, "%s", Catalogue()[static_cast<size_t>(face)].path.c_str());
    *index = 0;
    return length > 0 && static_cast<size_t>(length) < size;
}

// The ink is measured in every run here.
bool RememberedInk(const char*, int, bool, int, int*, int*) { return false; }
void RememberInk(const char*, int, bool, int, int, int) {}

RankedFaces::RankedFaces(const FontRequest& wanted) : request(wanted) {}

RankedFaces::~RankedFaces() = default;

RankedFaces::List* RankedFaces::Listed() {
    if (tried) return list.get();
    tried = true;
    list = std::make_unique<List>();
    std::vector<int>& order = list->order;
    auto add = [&order](int face) {
        if (face >= 0 && std::find(order.begin(), order.end(), face) == order.end()) order.push_back(face);
    };
    add(MatchedFace(request));
    for (const char* sans : kSansFamilies) add(FaceOfFamily(sans, request.bold));
    for (size_t i = 0; i < Catalogue().size(); ++i) add(static_cast<int>(i));
    return list.get();
}

int RankedFaces::Count() { return static_cast<int>(Listed()->order.size()); }

bool RankedFaces::Has(int rank, char32_t codePoint, bool colorOnly) {
    if (rank < 0 || rank >= Count()) return false;
    const CatalogueFace& face = Catalogue()[static_cast<size_t>(list->order[static_cast<size_t>(rank)])];
    if (colorOnly && !face.color) return false;
    return FT_Get_Char_Index(face.face, codePoint) != 0;
}

bool RankedFaces::File(int rank, const char** path, int* index) {
    if (rank < 0 || rank >= Count()) return false;
    *path = Catalogue()[static_cast<size_t>(list->order[static_cast<size_t>(rank)])].path.c_str();
    *index = 0;
    return true;
}

// The font folder's list is all this catalogue loads, and it is kept.
void ReleaseFontCatalogue(bool) {}

}  // namespace platform
