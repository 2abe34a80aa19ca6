// Private profile (INI) files: the classic profile services, plus the few
// calls the platform's own start-up and message loop make around them.
//
// Files are named by bare names ("devezar.ini"); every bare name lives in the
// settings folder. Each file is parsed once and kept in memory with its
// comments, blank lines and unknown sections, so a read after a write sees
// the write. Changes reach the disk at the next SyncProfiles() (the message
// loop calls it before each wait, and start-up arranges one at exit).
#pragma once

#include "platform/types.h"

// Copies the value of `key` in `section` (or `defaultText` when the key is
// absent) into `buffer`: at most size - 1 bytes, never splitting a UTF-8
// character, then a NUL. Returns the number of bytes copied.
// A null `key` lists the section's keys, a null `section` the file's sections,
// each name NUL-terminated and the list ended by a second NUL.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                            char* buffer, int size, const char* fileName);

// The key's value read as a decimal number (leading digits, an optional minus
// sign), as an unsigned 16-bit number; `defaultValue` unchanged when the key
// is absent or empty.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName);

// Creates or replaces the key's value, creating section and file as needed.
// A null `value` removes the key, a null `key` removes the whole section.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);

namespace platform {

// The folder that holds bare profile names. Without a call the folder is
// $XDG_CONFIG_HOME/devezar, else ~/.config/devezar; it is created when a file
// is first written.
void SetProfileFolder(const char* folder);
const char* ProfileFolder();

// Writes every pending change to disk and picks up what other processes
// wrote since the last call. Cheap when nothing changed.
void SyncProfiles();

// Forgets every cached file without writing (tests start from the disk).
void DiscardProfiles();

}  // namespace platform
