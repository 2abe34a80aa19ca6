// The face files fontconfig chose for font requests, kept between runs in
// the user's cache folder ($XDG_CACHE_HOME/NAME/faces, else
// ~/.cache/NAME/faces, NAME the program's folder name; none before the
// program tells it). Loading fontconfig's configuration is most of a
// start-up, so a request it answered once is opened straight from its file
// while nothing fontconfig reads has changed: every configuration file and
// folder and font folder it used, by modification time (the times by
// which fontconfig trusts its own caches), and the environment that steers
// its choice. The fontconfig catalogue's own; private to the GDI layer.
#pragma once

#include <fontconfig/fontconfig.h>

namespace platform {

struct FaceFile {
    char path[512] = "";
    int index = 0;  // the face within the file
};

// The file remembered for a request name ("sans:bold"), when the memo is
// current; false otherwise.
bool RememberedFaceFile(const char* name, FaceFile* file);
// Records fontconfig's choice for a request name, with what `config` read.
void RememberFaceFile(FcConfig* config, const char* name, const FaceFile& file);
// The ink a face reaches above and below its baseline at a size (measuring
// it renders a few hundred glyphs), kept beside the faces while the memo is
// current; `bold` is the synthetic emboldening.
bool RememberedInk(const FaceFile& file, bool bold, int em64, int* above, int* below);
void RememberInk(const FaceFile& file, bool bold, int em64, int above, int below);
// fontconfig's configuration, loaded on first use; null when it has none.
FcConfig* FontConfig();
// Drops what was read of the memo, so that the next look reads the file
// again (tests change it under a running process).
void ForgetFaceFileMemo();

}  // namespace platform
