// Which font files a request's characters come from: the file it matches and
// the faces ranked after it, for the characters that file lacks. fontconfig
// answers on Linux and other Unix desktops (font_catalogue_fontconfig.cpp),
// the system's font folder on Windows (font_catalogue_win32.cpp); FreeType
// opens and renders whatever file they name (font_face.cpp).
#pragma once

#include <cstddef>
#include <memory>

#include "platform/gdi/font.h"

namespace platform {

// The file (and the face index in it) for a request, written to `path`;
// false when there is none, and the fallback files are tried then. A
// catalogue may answer from what it remembered of an earlier run;
// `afresh` asks it again, for a remembered file that no longer opens.
bool MatchFontFile(const FontRequest& request, char* path, size_t size, int* index, bool afresh = false);

// The ink a face reaches above and below its baseline at an em of `em64`
// (1/64 pixel; `bold`: emboldened), as measured in an earlier run while the
// catalogue's answers still hold: measuring renders a few hundred glyphs.
bool RememberedInk(const char* path, int index, bool bold, int em64, int* above, int* below);
void RememberInk(const char* path, int index, bool bold, int em64, int above, int below);

// Gives back what the catalogue loaded to answer (fontconfig's
// configuration) when nothing still uses it; a later question loads it
// again. The window layer calls it before it waits, so it costs nothing
// while nothing is loaded. `trimHeap` hands the freed heap pages back to
// the system as well, which a release before the display and the faces
// are made leaves for them to reuse: trimming there left a higher peak
// (its instructions only moved to a later allocation).
void ReleaseFontCatalogue(bool trimHeap = true);

// The faces ranked after the match for one request, best first, listed on
// the first question and kept for the font's life.
class RankedFaces {
public:
    explicit RankedFaces(const FontRequest& request);
    ~RankedFaces();
    RankedFaces(const RankedFaces&) = delete;
    RankedFaces& operator=(const RankedFaces&) = delete;

    int Count();
    // Whether the face at `rank` has a code point (and is a colour face,
    // when `colorOnly`).
    bool Has(int rank, char32_t codePoint, bool colorOnly);
    // Its file and face index; the path stays valid for the list's life.
    bool File(int rank, const char** path, int* index);

private:
    struct List;  // each catalogue's own
    List* Listed();

    FontRequest request;
    std::unique_ptr<List> list;
    bool tried = false;
};

}  // namespace platform
