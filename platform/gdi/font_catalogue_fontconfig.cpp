// Font files through fontconfig: the request's pattern, bold added,
// substituted and matched as every other program on the desktop matches it,
// and fontconfig's sorted list for the characters the match lacks. Its
// matches and the faces' measured ink are remembered between runs (the face
// file memo), so that a start-up loads fontconfig's configuration only when
// something it reads has changed or a character needs a ranked face.
#include <fontconfig/fontconfig.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/gdi/face_file_memo.h"
#include "platform/gdi/font_catalogue.h"

namespace platform {

struct RankedFaces::List {
    FcFontSet* sorted = nullptr;
};

namespace {

FcConfig* fontConfig = nullptr;
bool fontConfigTried = false;
// Where the live fonts keep their sorted lists: fontconfig is shut down at
// exit before the fonts go, so it destroys the lists itself and clears them.
// One more than the realized slots: a font is made before the one it
// replaces in its slot is gone.
FcFontSet** sortedListOwners[kMaxRealizedFonts + 1];

void ForgetSortedList(FcFontSet** owner) {
    for (FcFontSet**& slot : sortedListOwners)
        if (slot == owner) slot = nullptr;
}

bool RememberSortedList(FcFontSet** owner) {
    for (FcFontSet**& slot : sortedListOwners)
        if (slot == nullptr) {
            slot = owner;
            return true;
        }
    return false;
}

// Leak checkers see fontconfig's caches as lost unless it is shut down.
void FinishFontConfig() {
    for (FcFontSet**& owner : sortedListOwners)
        if (owner != nullptr) {
            FcFontSetDestroy(*owner);
            *owner = nullptr;
            owner = nullptr;
        }
    if (fontConfig != nullptr) FcConfigDestroy(fontConfig);
    fontConfig = nullptr;
    FcFini();
}

constexpr size_t kRequestNameSize = sizeof FontRequest::pattern + 8;

// The request in fontconfig's pattern syntax.
void RequestName(const FontRequest& request, char (&name)[kRequestNameSize]) {
    std::snprintf(name, sizeof name, "%s%s", request.pattern, request.bold ? ":bold" : "");
}

// The request as fontconfig's pattern, substituted as for a match; null when
// the pattern does not parse.
FcPattern* RequestPattern(FcConfig* config, const FontRequest& request) {
    char name[kRequestNameSize];
    RequestName(request, name);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (pattern == nullptr) return nullptr;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

bool PatternFile(FcPattern* pattern, const char** file, int* index) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &path) != FcResultMatch) return false;
    *file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    return true;
}

// fontconfig's own choice for a request, remembered for later runs.
bool AskFontConfig(const FontRequest& request, FaceFile* chosen) {
    FcConfig* config = FontConfig();
    if (config == nullptr) return false;
    FcPattern* pattern = RequestPattern(config, request);
    if (pattern == nullptr) return false;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    const char* file = nullptr;
    bool found = PatternFile(match, &file, &chosen->index);
    if (found) std::snprintf(chosen->path, sizeof chosen->path, "%s", file);
    FcPatternDestroy(match);
    if (found) {
        char name[kRequestNameSize];
        RequestName(request, name);
        RememberFaceFile(config, name, *chosen);
    }
    return found;
}

// While the configuration is loaded the request's other weight is matched
// too (dialogs use both), so that a first dialog after the configuration
// was given back finds its face in the memo.
bool AskFontConfigWithOtherWeight(const FontRequest& request, FaceFile* chosen) {
    bool found = AskFontConfig(request, chosen);
    FontRequest other = request;
    other.bold = !request.bold;
    char name[kRequestNameSize];
    RequestName(other, name);
    FaceFile ignored;
    if (!RememberedFaceFile(name, &ignored)) AskFontConfig(other, &ignored);
    return found;
}

FaceFile Face(const char* path, int index) {
    FaceFile file;
    std::snprintf(file.path, sizeof file.path, "%s", path);
    file.index = index;
    return file;
}

bool HasCacheFolders(FcConfig* config) {
    FcStrList* folders = FcConfigGetCacheDirs(config);
    if (folders == nullptr) return false;
    bool any = FcStrListNext(folders) != nullptr;
    FcStrListDone(folders);
    return any;
}

// The configuration as FcInitLoadConfigAndFonts loads it, less one step:
// after the user's configuration that function also parses every file of
// fontconfig's template folder (conf.avail), only for the descriptions
// that fc-conflist lists, which is a third of the load and steers no
// match. The files fonts.conf names, the user's included, are all read.
// Where fontconfig would fall back (no configuration file, or one naming
// no cache folder) its own loading runs, with its warnings.
FcConfig* LoadConfiguration() {
    FcConfig* config = FcConfigCreate();
    if (config != nullptr && FcConfigParseAndLoad(config, nullptr, FcFalse) && HasCacheFolders(config)) {
        if (FcConfigBuildFonts(config)) return config;
        FcConfigDestroy(config);
        return nullptr;
    }
    if (config != nullptr) FcConfigDestroy(config);
    return FcInitLoadConfigAndFonts();
}

}  // namespace

FcConfig* FontConfig() {
    static bool finishAtExit = false;
    if (!fontConfigTried) {
        fontConfigTried = true;
        fontConfig = LoadConfiguration();
        if (fontConfig != nullptr && !finishAtExit) finishAtExit = std::atexit(FinishFontConfig) == 0;
    }
    return fontConfig;
}

namespace {

#ifdef __GLIBC__
// The pages of a library's code and constants that a first run read stay
// resident as long as the library is mapped, used or not. Those of the
// libraries that only loading the configuration uses are dropped with it:
// they are the file's own, so a later load reads them in again. Written
// segments (data, relocations) are left alone.
int DropReadOnlyPages(dl_phdr_info* library, size_t, void*) {
    const char* name = std::strrchr(library->dlpi_name, '/');
    name = name != nullptr ? name + 1 : library->dlpi_name;
    if (std::strncmp(name, "libfontconfig.so", 16) != 0 && std::strncmp(name, "libexpat.so", 11) != 0) return 0;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < library->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = library->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
        uintptr_t start = library->dlpi_addr + segment.p_vaddr;
        uintptr_t end = (start + segment.p_memsz) & ~(page - 1);  // whole pages of the segment only
        start = (start + page - 1) & ~(page - 1);
        if (end > start) madvise(std::bit_cast<void*>(start), end - start, MADV_DONTNEED);
    }
    return 0;
}
#endif

}  // namespace

// fontconfig's configuration and the caches it maps are about a megabyte
// that a clock whose faces are open has no more use for. They go once no
// ranked list (whose faces live in those caches) is left; the next request
// that the memo cannot answer loads them again.
void ReleaseFontCatalogue(bool trimHeap) {
    if (fontConfig == nullptr) return;
    for (FcFontSet** owner : sortedListOwners)
        if (owner != nullptr) return;
    FcConfigDestroy(fontConfig);
    fontConfig = nullptr;
    fontConfigTried = false;
    FcFini();
#ifdef __GLIBC__
    if (trimHeap) malloc_trim(0);  // the configuration's heap lies below later blocks: its pages go back only this way
    dl_iterate_phdr(DropReadOnlyPages, nullptr);
#endif
}

bool MatchFontFile(const FontRequest& request, char* path, size_t size, int* index, bool afresh) {
    FaceFile chosen;
    char name[kRequestNameSize];
    RequestName(request, name);
    if (afresh || !RememberedFaceFile(name, &chosen))
        if (!AskFontConfigWithOtherWeight(request, &chosen)) return false;
    std::snprintf(path, size, "%s", chosen.path);
    *index = chosen.index;
    return true;
}

bool RememberedInk(const char* path, int index, bool bold, int em64, int* above, int* below) {
    return RememberedInk(Face(path, index), bold, em64, above, below);
}

void RememberInk(const char* path, int index, bool bold, int em64, int above, int below) {
    RememberInk(Face(path, index), bold, em64, above, below);
}

RankedFaces::RankedFaces(const FontRequest& wanted) : request(wanted) {}

RankedFaces::~RankedFaces() {
    if (list != nullptr && list->sorted != nullptr) {
        ForgetSortedList(&list->sorted);
        FcFontSetDestroy(list->sorted);
    }
}

// fontconfig's faces for the request, best first, made on the first
// character the matched face lacks.
RankedFaces::List* RankedFaces::Listed() {
    if (tried) return list.get();
    tried = true;
    FcConfig* config = FontConfig();
    if (config == nullptr) return nullptr;
    FcPattern* pattern = RequestPattern(config, request);
    if (pattern == nullptr) return nullptr;
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(config, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (sorted == nullptr) return nullptr;
    list = std::make_unique<List>();
    list->sorted = sorted;
    if (!RememberSortedList(&list->sorted)) {
        FcFontSetDestroy(sorted);
        list.reset();
    }
    return list.get();
}

int RankedFaces::Count() {
    List* listed = Listed();
    return listed != nullptr && listed->sorted != nullptr ? listed->sorted->nfont : 0;
}

bool RankedFaces::Has(int rank, char32_t codePoint, bool colorOnly) {
    if (rank < 0 || rank >= Count()) return false;
    FcPattern* face = list->sorted->fonts[rank];
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(face, FC_CHARSET, 0, &charset) != FcResultMatch || !FcCharSetHasChar(charset, codePoint))
        return false;
    FcBool color = FcFalse;
    return !colorOnly || (FcPatternGetBool(face, FC_COLOR, 0, &color) == FcResultMatch && color);
}

bool RankedFaces::File(int rank, const char** path, int* index) {
    if (rank < 0 || rank >= Count()) return false;
    return PatternFile(list->sorted->fonts[rank], path, index);
}

}  // namespace platform
