#include "platform/gdi/face_file_memo.h"

#include "platform/gdi/font_face.h"
#include "platform/program_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

// The layout's name and number; the program's name is in the folder.
constexpr const char* kHeader = "face memo 1";
// A memo holds a few lines a face and a size; anything larger is not ours.
constexpr long long kMaxMemoBytes = 1 << 20;
// The figures a memo may hold: an em of up to 4096 pixels (in 1/64 pixel),
// ink reaching at most a few ems beyond the baseline.
constexpr int kMaxEm64 = 4096 * 64;
int InkBound(int em64) { return 4 * (em64 / 64) + 8; }

// A path with its modification time. Absence is recorded too, so a file that appears later counts
// as a change.
struct Watched {
    std::string path;
    long long seconds = -1;  // -1: the path did not exist
    long nanoseconds = 0;
};

struct Remembered {
    std::string name;
    FaceFile file;
};

// File, bold and em64 together are the key; above and below are the measurement stored under it.
struct Ink {
    FaceFile file;
    bool bold = false;
    int em64 = 0;
    int above = 0;
    int below = 0;
};

// While current is false the three lists are empty: ReadMemo clears whatever a refused file left
// in them. The read flag is separate, so a missing or outdated file is tried only once.
struct Memo {
    bool read = false;
    bool current = false;  // the stored watch list matches the machine now
    std::vector<Watched> watched;
    std::vector<Remembered> faces;
    std::vector<Ink> inks;
};

Memo& TheMemo() {
    static Memo memo;
    return memo;
}

// An unset variable and an empty one give the same text, so callers need no null check.
const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// What steers fontconfig's choice besides its files: the language and the
// places it looks for its configuration; and FreeType's version, which
// renders the measured ink.
std::string Environment() {
    static constexpr const char* kNames[] = {"LANG",
                                             "LC_ALL",
                                             "LC_CTYPE",
                                             "HOME",
                                             "XDG_CONFIG_HOME",
                                             "XDG_DATA_HOME",
                                             "XDG_CACHE_HOME",
                                             "FONTCONFIG_FILE",
                                             "FONTCONFIG_PATH",
                                             "FONTCONFIG_SYSROOT"};
    std::string text;
    for (const char* name : kNames) {
        text += Variable(name);
        // The separator keeps neighbouring values apart: a value moving from LANG to LC_ALL
        // changes the text, though the letters stay the same.
        text += '\x1f';
    }
    FT_Int major = 0, minor = 0, patch = 0;
    // Without a library the version stays 0.0.0, which differs from the line written when FreeType
    // was running.
    if (FT_Library library = FontLibrary()) FT_Library_Version(library, &major, &minor, &patch);
    text += "freetype " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    return text;
}

// $XDG_CACHE_HOME/NAME, else ~/.cache/NAME, NAME the folder name the
// program told; none when it told none.
std::string MemoFolder() {
    std::string name = ProgramFolderName();
    if (name.empty()) return {};
    const char* cacheHome = Variable("XDG_CACHE_HOME");
    if (cacheHome[0] == '/') return std::string(cacheHome) + "/" + name;
    const char* home = Variable("HOME");
    if (home[0] == '\0') return {};
    return std::string(home) + "/.cache/" + name;
}

// The cache folder is used only when it is the user's and not open to all
// for writing, and every link on the way to it is the user's (or the
// system's): otherwise another user could read our memo, or plant one, or
// swap the folder for a link between our look and our write. (A folder
// its group may write is the user's own group's on most systems.)
bool LinksOnTheWayAreOurs(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        struct stat link {};
        if (lstat(prefix.c_str(), &link) != 0) return false;
        if (S_ISLNK(link.st_mode) && link.st_uid != geteuid() && link.st_uid != 0) return false;
        if (slash == std::string::npos) return true;
    }
}

// The folder that holds it may be shared (/tmp) only when it is sticky, so
// that no one else can rename our folder away.
bool IsOwnFolder(const std::string& folder) {
    if (folder.empty() || folder[0] != '/' || !LinksOnTheWayAreOurs(folder)) return false;
    char* resolved = realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) return false;
    std::string real = resolved;
    std::free(resolved);
    struct stat status {};
    if (stat(real.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid() ||
        (status.st_mode & S_IWOTH) != 0)
        return false;
    std::string parent = real.substr(0, std::max<size_t>(real.rfind('/'), 1));
    struct stat holder {};
    if (stat(parent.c_str(), &holder) != 0 || (holder.st_uid != geteuid() && holder.st_uid != 0)) return false;
    return (holder.st_mode & S_IWOTH) == 0 || (holder.st_mode & S_ISVTX) != 0;
}

Watched Stamp(const std::string& path) {
    Watched watched;
    watched.path = path;
    struct stat info;
    // When stat fails, the defaults of -1 and 0 remain and stand for a path that isn't there.
    if (stat(path.c_str(), &info) == 0) {
        watched.seconds = info.st_mtim.tv_sec;
        watched.nanoseconds = info.st_mtim.tv_nsec;
    }
    return watched;
}

// A path that was missing and still is compares equal, -1 and 0 on both sides, so it doesn't void
// the memo.
bool Unchanged(const Watched& watched) {
    Watched now = Stamp(watched.path);
    return now.seconds == watched.seconds && now.nanoseconds == watched.nanoseconds;
}

// Names and paths are stored one to a line, tab-separated.
bool Storable(const char* text) { return std::strpbrk(text, "\t\n") == nullptr && text[0] != '\0'; }

// One line without its newline; false at the end or on a line too long.
bool ReadLine(std::FILE* file, std::string* line) {
    // Room for 1198 characters, the newline and the NUL. A longer line fills the buffer without
    // its newline and is refused by the check below.
    char buffer[1200];
    if (std::fgets(buffer, sizeof buffer, file) == nullptr) return false;
    size_t length = std::strlen(buffer);
    if (length == 0 || buffer[length - 1] != '\n') return false;
    line->assign(buffer, length - 1);
    return true;
}

bool ParseWatched(const std::string& line, Watched* watched) {
    char path[1024];
    long long seconds = 0;
    long nanoseconds = 0;
    if (std::sscanf(line.c_str(), "watch %lld %ld %1023[^\n]", &seconds, &nanoseconds, path) != 3) return false;
    if (nanoseconds < 0 || nanoseconds > 999999999) return false;
    watched->path = path;
    watched->seconds = seconds;
    watched->nanoseconds = nanoseconds;
    return true;
}

bool ParseFace(const std::string& line, Remembered* face) {
    int index = 0;
    int consumed = 0;
    if (std::sscanf(line.c_str(), "face %d %n", &index, &consumed) != 1 || consumed == 0 || index < 0) return false;
    size_t tab = line.find('\t', consumed);
    if (tab == std::string::npos || tab == static_cast<size_t>(consumed)) return false;
    std::string path = line.substr(tab + 1);
    if (path.empty() || path.size() >= sizeof face->file.path) return false;
    face->name = line.substr(consumed, tab - consumed);
    face->file.index = index;
    std::snprintf(face->file.path, sizeof face->file.path, "%s", path.c_str());
    return true;
}

bool ParseInk(const std::string& line, Ink* ink) {
    int bold = 0;
    int consumed = 0;
    if (std::sscanf(line.c_str(), "ink %d %d %d %d %d\t%n", &ink->file.index, &bold, &ink->em64, &ink->above,
                    &ink->below, &consumed) != 5 ||
        consumed == 0)
        return false;
    std::string path = line.substr(consumed);
    if (path.empty() || path.size() >= sizeof ink->file.path) return false;
    // Figures the measure could not have given are a damaged memo: trusted,
    // they would overflow the cell's sums or size it for no face at all.
    if (ink->file.index < 0 || (bold != 0 && bold != 1) || ink->em64 < 64 || ink->em64 > kMaxEm64) return false;
    int bound = InkBound(ink->em64);
    if (ink->above < 0 || ink->above > bound || ink->below < 0 || ink->below > bound) return false;
    ink->bold = bold != 0;
    std::snprintf(ink->file.path, sizeof ink->file.path, "%s", path.c_str());
    return true;
}

// The memo's lines: the header, the environment, the watched paths, the
// faces. Anything else makes the whole memo void.
bool ParseMemo(std::FILE* file, Memo* memo) {
    std::string line;
    if (!ReadLine(file, &line) || line != kHeader) return false;
    // The environment is worked out anew and compared whole, so a different language, home or
    // FreeType version voids the memo before any entry is read.
    if (!ReadLine(file, &line) || line != "env " + Environment()) return false;
    while (ReadLine(file, &line)) {
        if (line.rfind("watch ", 0) == 0) {
            Watched watched;
            if (!ParseWatched(line, &watched)) return false;
            memo->watched.push_back(watched);
        } else if (line.rfind("ink ", 0) == 0) {
            Ink ink;
            if (!ParseInk(line, &ink)) return false;
            memo->inks.push_back(ink);
        } else {
            // Lines that are neither watch nor ink must parse as a face, so an unknown kind of
            // line fails here.
            Remembered face;
            if (!ParseFace(line, &face)) return false;
            memo->faces.push_back(face);
        }
    }
    // With no watched path nothing could ever show the memo to be outdated, so an empty list is
    // refused. The end-of-file test tells a finished file from a loop stopped by an overlong line
    // or a read error.
    return !memo->watched.empty() && std::feof(file);
}

// A face file the memo names that is there but is no plain file (a FIFO, a
// device, a huge or sparse file) makes the memo void; one that is gone is
// asked of fontconfig again when it is opened.
bool NamesOnlyPlainFiles(const Memo& memo) {
    for (const Remembered& face : memo.faces)
        if (CheckFaceFile(face.file.path) == FaceFileKind::Refused) return false;
    for (const Ink& ink : memo.inks)
        if (CheckFaceFile(ink.file.path) == FaceFileKind::Refused) return false;
    return true;
}

// The memo file itself: a regular file of a memo's size, never a link, and
// opened without waiting (a FIFO put in its place is not opened at all).
std::FILE* OpenMemo(const std::string& path) {
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_size > kMaxMemoBytes) return nullptr;
    int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat opened {};
    std::FILE* file = nullptr;
    if (fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size <= kMaxMemoBytes)
        file = fdopen(descriptor, "r");
    if (file == nullptr) close(descriptor);
    return file;
}

void ReadMemo(Memo* memo) {
    memo->read = true;
    std::string folder = MemoFolder();
    if (folder.empty() || !IsOwnFolder(folder)) return;
    std::FILE* file = OpenMemo(folder + "/faces");
    if (file == nullptr) return;
    bool parsed = ParseMemo(file, memo) && NamesOnlyPlainFiles(*memo);
    std::fclose(file);
    if (parsed)
        for (const Watched& watched : memo->watched)
            if (!Unchanged(watched)) {
                parsed = false;
                break;
            }
    memo->current = parsed;
    if (!parsed) {
        memo->watched.clear();
        memo->faces.clear();
        memo->inks.clear();
    }
}

// The strings belong to the list and are copied before FcStrListDone frees them. A null list adds
// nothing.
void AddList(FcStrList* list, std::vector<std::string>* paths) {
    if (list == nullptr) return;
    while (FcChar8* path = FcStrListNext(list)) paths->emplace_back(reinterpret_cast<const char*>(path));
    FcStrListDone(list);
}

// The files and folders fontconfig read, the folders they lie in (a file
// added to conf.d changes its folder), and the user's places that it would
// read had they existed.
std::vector<Watched> WatchList(FcConfig* config) {
    std::vector<std::string> paths;
    AddList(FcConfigGetConfigFiles(config), &paths);
    // The count is taken first because the loop appends to the same vector; only the configuration
    // files get their folders added. For example, /etc/fonts/fonts.conf adds /etc/fonts.
    size_t files = paths.size();
    for (size_t i = 0; i < files; ++i) {
        size_t slash = paths[i].rfind('/');
        if (slash != std::string::npos && slash > 0) paths.push_back(paths[i].substr(0, slash));
    }
    AddList(FcConfigGetConfigDirs(config), &paths);
    // fontconfig trusts a cache while its font folder keeps the time the
    // cache records, so the font folders stand for the caches: a cache
    // written again for unchanged folders (fc-cache run by a package)
    // changes nothing fontconfig would choose.
    AddList(FcConfigGetFontDirs(config), &paths);
    const char* configHome = Variable("XDG_CONFIG_HOME");
    const char* dataHome = Variable("XDG_DATA_HOME");
    std::string home = Variable("HOME");
    std::string userConfig = configHome[0] == '/' ? std::string(configHome) : home + "/.config";
    std::string userData = dataHome[0] == '/' ? std::string(dataHome) : home + "/.local/share";
    for (const std::string& path :
         {userConfig + "/fontconfig", userConfig + "/fontconfig/fonts.conf", userConfig + "/fontconfig/conf.d",
          userData + "/fonts", home + "/.fonts", home + "/.fonts.conf", home + "/.fonts.conf.d"})
        paths.push_back(path);
    std::vector<Watched> watched;
    for (const std::string& path : paths) {
        // The same folder can come from several of these sources; each path is stamped and written
        // once.
        bool seen = false;
        for (const Watched& earlier : watched) seen = seen || earlier.path == path;
        if (!seen && Storable(path.c_str())) watched.push_back(Stamp(path));
    }
    return watched;
}

// The memo's lines, put together in memory: formatting them one by one
// through printf cost five times the rest of a write.
std::string MemoText(const Memo& memo) {
    std::string text = std::string(kHeader) + "\nenv " + Environment() + "\n";
    auto add = [&text](long long value, char after) {
        char digits[24];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        text += after;
    };
    for (const Watched& watched : memo.watched) {
        text += "watch ";
        add(watched.seconds, ' ');
        add(watched.nanoseconds, ' ');
        text.append(watched.path).append("\n");
    }
    for (const Remembered& face : memo.faces) {
        text += "face ";
        add(face.file.index, ' ');
        text.append(face.name).append("\t").append(face.file.path).append("\n");
    }
    for (const Ink& ink : memo.inks) {
        text += "ink ";
        for (int figure : {ink.file.index, ink.bold ? 1 : 0, ink.em64, ink.above}) add(figure, ' ');
        add(ink.below, '\t');
        text.append(ink.file.path).append("\n");
    }
    return text;
}

// Written whole to a file of its own and renamed over the memo, so that a
// reader never sees half of it.
void WriteMemo(const Memo& memo) {
    std::string folder = MemoFolder();
    if (folder.empty()) return;
    size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0) mkdir(folder.substr(0, slash).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    if (!IsOwnFolder(folder)) return;
    std::string path = folder + "/faces";
    std::string temporary = path + "." + std::to_string(getpid());
    // A name nobody else made: never through a link, never another's file
    // (one left by an earlier process of the same number goes first).
    unlink(temporary.c_str());
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) return;
    std::FILE* file = fdopen(descriptor, "w");
    if (file == nullptr) {
        close(descriptor);
        std::remove(temporary.c_str());
        return;
    }
    std::string text = MemoText(memo);
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fflush(file) == 0 && !std::ferror(file) && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) std::remove(temporary.c_str());
}

}  // namespace

// Names are compared exactly, including case. When the answer is false, *file is left untouched.
bool RememberedFaceFile(const char* name, FaceFile* file) {
    Memo& memo = TheMemo();
    if (!memo.read) ReadMemo(&memo);
    if (!memo.current) return false;
    for (const Remembered& face : memo.faces)
        if (face.name == name) {
            *file = face.file;
            return true;
        }
    return false;
}

void RememberFaceFile(FcConfig* config, const char* name, const FaceFile& file) {
    if (!Storable(name) || !Storable(file.path)) return;
    Memo& memo = TheMemo();
    if (!memo.read) ReadMemo(&memo);
    // The only place where a void memo becomes current again. The watch list is stamped now, and
    // config is used for nothing else; with a current memo it isn't looked at.
    if (!memo.current) {
        memo.watched = WatchList(config);
        memo.faces.clear();
        memo.inks.clear();
        memo.current = true;
    }
    // A name that is already known gets the new file in place, so there is at most one entry per
    // name.
    for (Remembered& face : memo.faces)
        if (face.name == name) {
            face.file = file;
            WriteMemo(memo);
            return;
        }
    memo.faces.push_back({name, file});
    WriteMemo(memo);
}

namespace {

// The path is compared last, after the cheaper numbers. The index is part of the key because one
// file can hold several faces.
bool SameInk(const Ink& ink, const FaceFile& file, bool bold, int em64) {
    return ink.file.index == file.index && ink.bold == bold && ink.em64 == em64 &&
           std::strcmp(ink.file.path, file.path) == 0;
}

}  // namespace

// Like RememberedFaceFile, it leaves the outputs untouched when it answers false.
bool RememberedInk(const FaceFile& file, bool bold, int em64, int* above, int* below) {
    Memo& memo = TheMemo();
    if (!memo.read) ReadMemo(&memo);
    if (!memo.current) return false;
    for (const Ink& ink : memo.inks)
        if (SameInk(ink, file, bold, em64)) {
            *above = ink.above;
            *below = ink.below;
            return true;
        }
    return false;
}

// Only beside a current memo: its watched times are what say the face file
// is still the one measured.
void RememberInk(const FaceFile& file, bool bold, int em64, int above, int below) {
    Memo& memo = TheMemo();
    if (!memo.read) ReadMemo(&memo);
    if (!memo.current || !Storable(file.path)) return;
    // A measurement already held is kept as it is, and the file isn't written again.
    for (const Ink& ink : memo.inks)
        if (SameInk(ink, file, bold, em64)) return;
    Ink ink;
    ink.file = file;
    ink.bold = bold;
    ink.em64 = em64;
    ink.above = above;
    ink.below = below;
    memo.inks.push_back(ink);
    WriteMemo(memo);
}

// Only the copy in memory goes; the file stays, and the next call reads and checks it again.
void ForgetFaceFileMemo() {
    Memo& memo = TheMemo();
    memo = Memo{};
}

}  // namespace platform
