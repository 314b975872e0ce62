#include "game/services/SaveFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Emulator/config/FilePaths.h"
#include "engine/base/GxEngineLog.h"
#include "log/Log.h"
#include "platform/AtomicFile.h"

namespace {

// Shared by every call (main thread only), as the files are always handled whole.
uint8_t g_bitset[16];
int32_t g_intTable[8];

struct DocumentsPath {
    explicit DocumentsPath(const char* name) : path(getDocumentsFilePath(name)) {}
    ~DocumentsPath() { std::free(path); }
    DocumentsPath(const DocumentsPath&) = delete;
    DocumentsPath& operator=(const DocumentsPath&) = delete;
    char* path;
};

void encodeIntTable(uint8_t out[32]) {
    for (int i = 0; i < 8; ++i) {
        uint32_t v = static_cast<uint32_t>(g_intTable[i]);
        out[i * 4 + 0] = uint8_t(v);
        out[i * 4 + 1] = uint8_t(v >> 8);
        out[i * 4 + 2] = uint8_t(v >> 16);
        out[i * 4 + 3] = uint8_t(v >> 24);
    }
}

// Missing: a fresh start (logs openFailure). Failed: the file is there but out of reach
// (permissions, an I/O error); it reads as zeros and must not be written over, since that would
// replace the player's progress with one change on an empty record. A file is read again at every
// look-up (each of the 15 achievements at every screen): its lines are said once a run for the
// file and reason.
vy::FileRead readProgressFile(const char* path, std::string* data, size_t size, const char* openFailure) {
    int error = 0;
    vy::FileRead read = vy::readFileBytes(path, data, size, &error);
    if (read == vy::FileRead::Ok) return read;
    const std::string reason = read == vy::FileRead::Failed ? vy::fileErrorText(error) : "missing";
    if (!vy::log::claimOnce(std::string("progress file ") + path + " not read: " + reason)) return read;
    g2d::engineLog(openFailure, path);
    if (read == vy::FileRead::Failed) g2d::engineLog("%s cannot be read (%s); it is left as it is", path, reason.c_str());
    return read;
}

// A file cut short (a crash of an older version, a copy that stopped) still holds the player's
// earlier progress in the bytes it has: they are kept, and the next write completes the file.
void reportShortFile(const char* path, size_t got, size_t full) {
    g2d::engineLogOnce(std::string("short progress file ") + path,
                       "%s is %zu bytes instead of %zu; the values it holds are kept, the rest read as 0", path, got,
                       full);
}

// A write that failed says why (the folder is read-only, the disk is full): "<what> <path> (<reason>)".
void reportWriteFailure(const char* what, const char* path, int error) {
    g2d::engineLog("%s %s (%s)", what, path, vy::fileErrorText(error).c_str());
}

// A change to a file that could not be read is dropped, and the file is left alone; said once a
// run for the file, however many changes come.
bool refuseWrite(const char* name) {
    DocumentsPath p(name);
    g2d::engineLogOnce(std::string("progress file not written ") + (p.path ? p.path : name),
                       "not writing %s: its contents could not be read", p.path);
    return false;
}

}  // namespace

std::string getSaveFilePath(const char* name) {
    DocumentsPath p(name);
    return p.path ? p.path : "";
}

void createSaveFile(const char* name) {
    DocumentsPath p(name);
    g2d::engineDebugLog("saveFile, path = %s", p.path);
    FILE* f = vy::openRegularStream(p.path, "ab");
    if (!f) {
        reportWriteFailure("can not create file", p.path, errno);
        return;
    }
    std::fclose(f);
}

void truncateSaveFile(const char* name) {
    DocumentsPath p(name);
    g2d::engineDebugLog("saveFile, path = %s", p.path);
    if (!vy::writeFileAtomically(p.path, "", 0)) reportWriteFailure("can not create file", p.path, errno);
}

bool loadBitsetFile(const char* name) {
    DocumentsPath p(name);
    std::memset(g_bitset, 0, sizeof g_bitset);
    std::string raw;
    vy::FileRead read = readProgressFile(p.path, &raw, sizeof g_bitset, "cannot open file %s");
    // A short file keeps the flags its bytes hold; an empty one (just created) is a fresh record.
    if (read == vy::FileRead::Ok && !raw.empty()) {
        std::memcpy(g_bitset, raw.data(), raw.size());
        if (raw.size() < sizeof g_bitset) reportShortFile(p.path, raw.size(), sizeof g_bitset);
    }
    return read != vy::FileRead::Failed;
}

bool saveBitsetFile(const char* name) {
    DocumentsPath p(name);
    // Written beside the file and renamed over it, so a crash mid-write keeps the old content.
    if (!vy::writeFileAtomically(p.path, g_bitset, sizeof g_bitset)) {
        reportWriteFailure("cannot open file", p.path, errno);
        return false;
    }
    return true;
}

bool loadIntTableFile(const char* name) {
    DocumentsPath p(name);
    std::memset(g_intTable, 0, sizeof g_intTable);
    std::string got;
    vy::FileRead read = readProgressFile(p.path, &got, 32, "can not open file %s");
    // The file's bytes lie over the zeroed table: a short file leaves what it does not reach at 0.
    uint8_t raw[32] = {};
    std::memcpy(raw, got.data(), got.size());
    if (read == vy::FileRead::Ok && !got.empty() && got.size() < sizeof raw)
        reportShortFile(p.path, got.size(), sizeof raw);
    for (int i = 0; i < 8; ++i)
        g_intTable[i] = int32_t(uint32_t(raw[i * 4]) | uint32_t(raw[i * 4 + 1]) << 8 |
                                uint32_t(raw[i * 4 + 2]) << 16 | uint32_t(raw[i * 4 + 3]) << 24);
    return read != vy::FileRead::Failed;
}

bool saveIntTableFile(const char* name) {
    DocumentsPath p(name);
    uint8_t raw[32];
    encodeIntTable(raw);
    if (!vy::writeFileAtomically(p.path, raw, sizeof raw)) {
        reportWriteFailure("can not open file", p.path, errno);
        return false;
    }
    return true;
}

bool readSaveFileBit(int n, const char* name) {
    if (n < 0 || n > 127) return false;
    loadBitsetFile(name);
    return (g_bitset[n / 8] >> (n % 8)) & 1;
}

bool setSaveFileBit(int n, const char* name) {
    if (n < 0 || n > 127) return false;
    if (!loadBitsetFile(name)) return refuseWrite(name);
    g_bitset[n / 8] |= uint8_t(1u << (n % 8));
    return saveBitsetFile(name);
}

int32_t readSaveFileInt(int i, const char* name) {
    if (i < 0 || i > 7) return 0;
    loadIntTableFile(name);
    return g_intTable[i];
}

bool writeSaveFileInt(int32_t value, int i, const char* name) {
    if (i < 0 || i > 7) return false;
    if (!loadIntTableFile(name)) return refuseWrite(name);
    g_intTable[i] = value;
    return saveIntTableFile(name);
}
