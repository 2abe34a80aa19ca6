// Private profile (INI) files: the classic profile services, plus the few
// calls the platform's own start-up and message loop make around them.
//
// Files are named by bare names ("devezar.ini"); every bare name lives in the
// settings folder, and a name with a '/', a '\\' or ".." (or an empty one) is
// refused: reads give the default, writes return FALSE. Each file is parsed
// once and kept in memory with its comments, blank lines and unknown
// sections, so a read after a write sees the write and a read never touches
// the disk. Changes reach the disk at the next SyncProfiles() (the message
// loop calls it before each wait, and an exit handler makes a last one with
// FlushProfiles()).
//
// Section and key names match without regard to ASCII case; blanks around
// names and values are dropped, except inside one pair of double quotes
// around a value, which are taken off; a line starting with ';' is a comment.
// With duplicate sections or keys the first one in the file answers.
#pragma once

#include "platform/types.h"

// Copies the value of `key` in `section` (or `defaultText` when the key is
// absent; an empty value is a value) into `buffer`: at most size - 1 bytes,
// never splitting a UTF-8 character, then a NUL. Returns the number of bytes
// copied; a null buffer or a size of 0 gets nothing and returns 0.
// A null `key` lists the section's keys, a null `section` the file's sections,
// each name once, NUL-terminated, the list ended by a second NUL and cut to
// the buffer; the result then counts every byte before that second NUL.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultText, char* buffer, int size,
                            const char* fileName);

// The key's value read as a decimal number (leading digits, an optional minus
// sign; no digits give 0), as an unsigned 16-bit number, so "-1" reads as
// 65535; `defaultValue` unchanged only when the key is absent: an empty
// value is a value, and reads as 0.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);

// Creates or replaces the key's value, creating section and file as needed;
// a new key goes after the last key of its section, a new section at the end.
// A null `value` removes the key, a null `key` removes the whole section,
// every duplicate of either; all three null asks for a SyncProfiles() and
// then reads the named file again if another process changed it, so that a
// program can rest a rewrite of a section on what is on the disk now.
// CR and LF in a value become spaces. A value that begins or ends with a
// blank or a double quote is written inside double quotes, so that it reads
// back as it was written. FALSE for a section name holding ']',
// CR or LF, and for a key that is empty or holds '=', CR or LF or starts
// with ';' or '[': each would read back as something else.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);

namespace platform {

// The folder that holds bare profile names. Without a call (or after a call
// with null) the folder is $XDG_CONFIG_HOME/NAME, else ~/.config/NAME
// (HOME, else the home of the user's passwd entry), on Windows
// %APPDATA%\NAME, NAME the folder name the program told (program_names.h;
// none before it tells one); it is created, with its parents, when a file
// is first written.
void SetProfileFolder(const char* folder);
const char* ProfileFolder();

// Writes every pending change to disk and picks up what other processes
// wrote since the last call: one stat per cached file when nothing changed.
// A write goes to a temporary file that replaces the old one by rename,
// under an flock on the folder that holds the file (the folder of the file a
// link names; on Windows a lock on a file in it that lives only while held),
// merged with what another process wrote meanwhile. It never
// waits: while another process holds the lock, the changes stay pending and
// are tried again by later calls, a few times a second, and after about two
// seconds they are written without the lock. A symbolic link is followed
// only when it and the file it names belong to the running user; otherwise
// the changes stay in memory. Temporary files that a killed process left
// are removed when the folder is next written. A failed write keeps the
// changes for the next call and is reported once on standard error. True
// when a cached file took in another process's change (a reader that only
// follows the file reads again then).
bool SyncProfiles();

// When SyncProfiles() next wants to be called, in NowMilliseconds() time,
// for changes that wait for a lock; -1 when nothing waits.
int64_t ProfileRetryDeadline();

// SyncProfiles() for the end of a run: a lock that another process holds is
// waited for, at most about two seconds, before writing without it. An exit
// handler calls it.
void FlushProfiles();

// With true, changes stay in memory and never reach the disk, not even at
// exit: for a run that only reads its settings.
void SetProfilesReadOnly(bool readOnly);

// Forgets every cached file without writing (tests start from the disk).
void DiscardProfiles();

}  // namespace platform
