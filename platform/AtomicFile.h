// Whole-file writes that never leave a truncated file behind: the data goes to a temporary file in
// the same folder, is flushed to disk, and is renamed over the target. And whole-file reads that
// tell a missing file (a fresh start) from one that exists but cannot be read, which must never be
// written over as if it were new.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vy {

// Returns false (the old file untouched, no temporary file left) when any step fails. An existing
// file keeps its permission bits; a new one gets 0644. A symbolic link is written through: its
// target is replaced, in the target's folder, and the link stays. A target that is a device or a
// named pipe is refused with a warning naming it, errno EINVAL, and the link and the target are
// left as they are (a folder cannot be renamed over: that write fails at the rename). opened, when
// given, tells whether the temporary file could be created at all (false: the folder is missing or
// not writable, or the target was refused). After a failure errno holds the reason of the step
// that failed.
bool writeFileAtomically(const char* path, const void* data, size_t size, bool* opened = nullptr);

enum class FileRead { Ok, Missing, Failed };

// Reads at most limit bytes of a regular file from its start into data. Missing: nothing is at
// the path. Failed: something is there but could not be read (permissions, I/O error, a folder,
// a named pipe or a device); error then holds the errno value when error is not null.
FileRead readFileBytes(const char* path, std::string* data, size_t limit, int* error = nullptr);

// Opens a file the program keeps or ships, only when it is a regular file: a named pipe would
// hold the open until some other program writes to it (or reads from it), a device has no end.
// flags are open()'s (O_CLOEXEC is added; O_TRUNC is applied only once the file is known to be
// regular). -1 with errno set when the open fails: EISDIR for a folder, EINVAL for anything else
// that is not a regular file. A library (fonts, sounds, archives) is handed what this opened, never
// the name: its own open of the name after this check could find a named pipe put there since.
int openRegularFile(const char* path, int flags, mode_t mode = 0644);
// The same as a stream, for the fopen() modes "r", "w" and "a" (with "b" and "+"); null with errno
// set as above.
FILE* openRegularStream(const char* path, const char* mode);

// Removes from folder the temporary files that writes cut short (a kill, a power cut) left behind:
// regular files named "<name>.tmp" and six letters or digits, as the writes above make them, for
// the names own takes (the program's own files in that folder) only, and nothing else. Only while
// no other copy of the program can be writing there. Returns the names removed.
std::vector<std::string> removeStaleTemporaryFiles(const std::string& folder,
                                                   const std::function<bool(const std::string& name)>& own);

// The reason for a failed open or read, for the line that names the file: strerror() of error,
// and "not a regular file" for the refusal above.
std::string fileErrorText(int error);

}  // namespace vy
