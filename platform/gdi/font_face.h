// The FreeType side of a realized font: the face the catalogue (fontconfig,
// or the system's font folder on Windows) matches for the request and,
// opened only when a character needs one, the faces it ranks after it. A
// character that the matched face lacks is drawn by the first ranked face
// that has it, so every script the machine has a font for shows. Private to
// the GDI layer.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "platform/gdi/font.h"
#include "platform/gdi/font_catalogue.h"

namespace platform {

constexpr int kMaxFontFaces = 8;  // the matched face and the fallbacks a font opens
constexpr size_t kFacePathSize = 512;

// What a face file may be before FreeType opens it: a regular file (a link
// to one is followed) of at most kMaxFaceFileBytes that is not sparse. A
// FIFO or a device would make the open wait or read without end, a huge or
// sparse file would be read into memory for nothing.
constexpr long long kMaxFaceFileBytes = 512LL << 20;
enum class FaceFileKind { Plain, Missing, Refused };
FaceFileKind CheckFaceFile(const char* path);

struct FaceEntry {
    FT_Face face = nullptr;
    bool syntheticBold = false;
    bool color = false;     // colour bitmaps at a fixed size, scaled to the line when stored
    double colorScale = 1;  // from the strike's pixels to the line's
    int sortedIndex = -1;   // its place in the sorted list; -1 for the matched face
};

class FontFaces {
public:
    // The matched face for a request, or null when no font file loads.
    static std::unique_ptr<FontFaces> Open(const FontRequest& request);
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    FT_Face Primary() const { return faces[0].face; }
    // The file the matched face was opened from, and the face's index in it.
    const char* PrimaryPath() const { return primaryPath; }
    int PrimaryIndex() const { return primaryIndex; }
    const FaceEntry& Entry(int index) const { return faces[index]; }
    // Sizes the matched face; fallbacks opened later take the same em,
    // smaller where their own line would not fit in `lineHeight`.
    void SetSize(int size64, int height);
    // The face that draws a code point: the matched face when it has it,
    // else the first fallback that does (for an emoji, the first colour face
    // that has it comes first); -1 when none has it.
    int FaceFor(char32_t codePoint);
    // Loads and renders a code point's glyph into the face's slot; without
    // `render` an outline glyph is left an outline, hinted as for drawing.
    bool Load(int faceIndex, char32_t codePoint, bool render = true);

private:
    FontFaces(const FontRequest& request, FT_Face primary);
    int FirstFaceWith(char32_t codePoint, bool colorOnly);
    int OpenFallback(int sortedIndex);
    void SizeFallback(FaceEntry& entry);

    FontRequest request;
    char primaryPath[kFacePathSize] = "";
    int primaryIndex = 0;
    FaceEntry faces[kMaxFontFaces];
    int count = 0;
    int em64 = 64;
    int lineHeight = 0;
    RankedFaces ranked;
};

// FreeType's library, made on first use.
FT_Library FontLibrary();
// Tests run the layer as it would be on a desktop without font files.
bool FontFilesIgnored();

}  // namespace platform
