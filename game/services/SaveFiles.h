// Progress files in the Documents folder: 16-byte bit sets (achievements, mission unlocks) and
// tables of eight little-endian int32 (high scores per difficulty). No header, no checksum; a
// missing or empty file reads as zeros, a short one keeps what its bytes hold (said once).
#pragma once

#include <cstdint>
#include <string>

void createSaveFile(const char* name);
void truncateSaveFile(const char* name);

bool readSaveFileBit(int n, const char* name);
// Returns false when the change could not be written (the previous file is then intact), also
// when the file exists but could not be read.
bool setSaveFileBit(int n, const char* name);

int32_t readSaveFileInt(int i, const char* name);
// The value comes first, the index second. Returns false when the change could not be written.
bool writeSaveFileInt(int32_t value, int i, const char* name);

// Inner steps, on the process-wide working buffers. The loads return false when the file exists
// but cannot be read (the buffer is then zero and the file must not be written over).
bool loadBitsetFile(const char* name);
bool saveBitsetFile(const char* name);
bool loadIntTableFile(const char* name);
bool saveIntTableFile(const char* name);

std::string getSaveFilePath(const char* name);
