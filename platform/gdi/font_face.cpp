#include "platform/gdi/font_face.h"

#include FT_SYNTHESIS_H

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr const char* kFallbackRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFallbackBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A file is sparse when far less of it is on the disk than it claims; a
// compressing file system keeps a font at more than an eighth of its size.
FaceFileKind KindOf(const struct stat& status) {
    if (!S_ISREG(status.st_mode) || status.st_size > kMaxFaceFileBytes) return FaceFileKind::Refused;
#ifndef _WIN32
    constexpr long long kSparseFrom = 1LL << 20;
    long long stored = static_cast<long long>(status.st_blocks) * 512;
    if (status.st_size > kSparseFrom && stored < status.st_size / 8) return FaceFileKind::Refused;
#endif
    return FaceFileKind::Plain;
}

// The face file is opened without waiting and looked at as it was opened,
// then handed to FreeType by the descriptor's name, so that FreeType reads
// the very file looked at, whatever the path names by then. Without /proc
// the path itself goes to FreeType once the file was looked at.
bool NewFace(FT_Library library, const char* path, int index, FT_Face* face) {
#ifndef _WIN32
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status {};
    bool opened = false;
    if (fstat(descriptor, &status) == 0 && KindOf(status) == FaceFileKind::Plain) {
        static const bool kHaveProc = access("/proc/self/fd", F_OK) == 0;
        char name[32];
        std::snprintf(name, sizeof name, "/proc/self/fd/%d", descriptor);
        opened = FT_New_Face(library, kHaveProc ? name : path, index, face) == 0;
    }
    close(descriptor);
    return opened;
#else
    return CheckFaceFile(path) == FaceFileKind::Plain && FT_New_Face(library, path, index, face) == 0;
#endif
}

// A face that can be drawn at any size, or a colour face of bitmap strikes.
FT_Face OpenFace(const char* path, int index, bool colorBitmapsToo) {
    FT_Library library = FontLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || !NewFace(library, path, index, &face)) return nullptr;
    bool colorStrikes = FT_HAS_COLOR(face) && face->num_fixed_sizes > 0;
    if (!FT_IS_SCALABLE(face) && !(colorBitmapsToo && colorStrikes)) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

// The catalogue's file for the request (asked again when the file it gave
// does not open: it may have remembered one that is gone), else the
// fallback files. `path` and `index` say which file the face came from.
FT_Face FindFace(const FontRequest& request, char (&path)[kFacePathSize], int* index) {
    for (bool afresh : {false, true})
        if (MatchFontFile(request, path, sizeof path, index, afresh))
            if (FT_Face face = OpenFace(path, *index, false)) return face;
    *index = 0;
    for (const char* fallback :
         {request.bold ? kFallbackBold : kFallbackRegular, request.bold ? kFallbackRegular : kFallbackBold}) {
        std::snprintf(path, sizeof path, "%s", fallback);
        if (FT_Face face = OpenFace(fallback, 0, false)) return face;
    }
    return nullptr;
}

// The characters that Unicode shows as emoji by default (its
// Emoji_Presentation property): the pictographic planes and the symbols of
// the first plane that carry it.
bool IsEmoji(char32_t codePoint) {
    static constexpr char32_t kRanges[][2] = {
        {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
        {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
        {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
        {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
        {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
        {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
        {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F300, 0x1F320}, {0x1F32D, 0x1F335},
        {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0},
        {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
        {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4},
        {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7},
        {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0},
        {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    };
    if (codePoint < kRanges[0][0]) return false;
    for (const auto& range : kRanges)
        if (codePoint >= range[0] && codePoint <= range[1]) return true;
    return false;
}

// The face's line in design units: hhea ascender and descender, or its box.
double DesignLine(FT_Face face) {
    int line = face->ascender - face->descender;
    if (line <= 0) line = static_cast<int>(face->bbox.yMax - face->bbox.yMin);
    if (line <= 0) line = face->units_per_EM;
    return line;
}

}  // namespace

FaceFileKind CheckFaceFile(const char* path) {
    struct stat status {};
    if (stat(path, &status) != 0) return FaceFileKind::Missing;
    return KindOf(status);
}

FT_Library FontLibrary() {
    static FT_Library library = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    return library;
}

std::unique_ptr<FontFaces> FontFaces::Open(const FontRequest& request) {
    if (FontFilesIgnored()) return nullptr;
    char path[kFacePathSize];
    int index = 0;
    FT_Face face = FindFace(request, path, &index);
    if (face == nullptr) return nullptr;
    auto faces = std::unique_ptr<FontFaces>(new FontFaces(request, face));
    std::snprintf(faces->primaryPath, sizeof faces->primaryPath, "%s", path);
    faces->primaryIndex = index;
    return faces;
}

FontFaces::FontFaces(const FontRequest& wanted, FT_Face primary) : request(wanted), ranked(wanted) {
    faces[0].face = primary;
    faces[0].syntheticBold = request.bold && (primary->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    count = 1;
}

FontFaces::~FontFaces() {
    for (int i = 0; i < count; ++i) FT_Done_Face(faces[i].face);
}

void FontFaces::SetSize(int size64, int height) {
    em64 = size64;
    lineHeight = height;
    FT_Set_Char_Size(faces[0].face, 0, em64, 72, 72);
}

// A fallback takes the matched face's em unless its own line would be
// taller than the font's; a colour bitmap face is scaled to the line.
void FontFaces::SizeFallback(FaceEntry& entry) {
    FT_Face face = entry.face;
    if (!FT_IS_SCALABLE(face)) {
        FT_Select_Size(face, 0);
        double strike = static_cast<double>(face->size->metrics.ascender - face->size->metrics.descender) / 64;
        if (strike <= 0) strike = face->available_sizes[0].height;
        entry.colorScale = strike > 0 ? lineHeight / strike : 1;
        return;
    }
    double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    double line = DesignLine(face) * em64 / 64 / unitsPerEm;
    int fitted = em64;
    if (lineHeight > 0 && line > lineHeight) fitted = static_cast<int>(em64 * lineHeight / line);
    FT_Set_Char_Size(face, 0, fitted < 64 ? 64 : fitted, 72, 72);
}

int FontFaces::OpenFallback(int sortedIndex) {
    for (int i = 1; i < count; ++i)
        if (faces[i].sortedIndex == sortedIndex) return i;
    if (count == kMaxFontFaces) return -1;
    const char* file = nullptr;
    int index = 0;
    if (!ranked.File(sortedIndex, &file, &index)) return -1;
    FT_Face face = OpenFace(file, index, true);
    if (face == nullptr) return -1;
    FaceEntry& entry = faces[count];
    entry.face = face;
    entry.sortedIndex = sortedIndex;
    entry.color = FT_HAS_COLOR(face) != 0;
    entry.syntheticBold = request.bold && !entry.color && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    SizeFallback(entry);
    return count++;
}

// The first face of the ranked list that has the character (a colour face
// when `colorOnly`); -1 when there is none.
int FontFaces::FirstFaceWith(char32_t codePoint, bool colorOnly) {
    for (int i = 0; i < ranked.Count(); ++i) {
        if (!ranked.Has(i, codePoint, colorOnly)) continue;
        int face = OpenFallback(i);
        if (face > 0 && FT_Get_Char_Index(faces[face].face, codePoint) != 0) return face;
    }
    return -1;
}

// Emoji that are shown as pictures by default come from a colour face when
// one is installed, though the text face may have a plain glyph for them.
int FontFaces::FaceFor(char32_t codePoint) {
    if (IsEmoji(codePoint) && !faces[0].color) {
        int face = FirstFaceWith(codePoint, true);
        if (face > 0) return face;
    }
    if (FT_Get_Char_Index(faces[0].face, codePoint) != 0) return 0;
    return FirstFaceWith(codePoint, false);
}

bool FontFaces::Load(int faceIndex, char32_t codePoint, bool render) {
    const FaceEntry& entry = faces[faceIndex];
    FT_Face face = entry.face;
    FT_Int32 flags = entry.color ? FT_LOAD_COLOR : FT_LOAD_TARGET_LIGHT;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, codePoint), flags) != 0) return false;
    if (entry.syntheticBold) FT_GlyphSlot_Embolden(face->glyph);
    if (render && face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    return true;
}

}  // namespace platform
