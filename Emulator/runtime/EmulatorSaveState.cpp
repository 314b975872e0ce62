// Save-state files: the board's state stream with nothing added; the file's length is the
// stream's length.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Emulator/config/FilePaths.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxLog.h"
#include "log/Log.h"
#include "platform/AtomicFile.h"

bool Emulator::loadStateFile(const char* name, void* record) {
    char* path = getResourceFilePath(name);
    FILE* f = path ? vy::openRegularStream(path, "rb") : nullptr;
    if (!f && path && (errno == EISDIR || errno == EINVAL)) {
        // There, but not a file (a folder, a named pipe): it cannot be read.
        std::free(path);
        vy::log::warning("failed to read savestate %s", name);
        return false;
    }
    if (!f) {
        // A set without this start state misses it at every start: said once, and again only at
        // the debug level.
        const char* where = path ? path : "";
        if (!g2d::warnOnce(std::string("savestate:") + name, "failed to open savestate %s (%s)\n", name, where))
            g2d::debugLog("failed to open savestate %s (%s)\n", name, where);
        std::free(path);
        return false;
    }
    std::free(path);
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::rewind(f);
    // A length that cannot be taken, or one the board could never hold, is a failed read.
    if (length < 0 || !board_ || length > long(board_->getStateSize())) {
        std::fclose(f);
        vy::log::warning("failed to read savestate %s", name);
        return false;
    }
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(size_t(length) + 1));
    size_t got = buffer ? std::fread(buffer, 1, size_t(length), f) : 0;
    if (!buffer || got != size_t(length)) {
        std::free(buffer);
        std::fclose(f);
        vy::log::warning("failed to read savestate %s", name);
        return false;
    }
    bool ok = board_->loadState(buffer, int(length), 1, record);
    std::free(buffer);
    std::fclose(f);
    return ok;
}

bool Emulator::saveStateFile(const char* name, void* record) {
    // The board and the stream are checked first: a refused save leaves the file as it was.
    if (!board_) return false;
    int size = board_->getStateSize();
    if (size < 0) return false;
    unsigned char* buffer = static_cast<unsigned char*>(std::calloc(size_t(size > 0 ? size : 1), 1));
    int length = size;
    if (!buffer || !board_->saveState(buffer, &length, 1, record) || length < 0 || length > size) {
        std::free(buffer);
        return false;
    }
    // Written beside the file, flushed and renamed over it: the old file stays until the new
    // one is whole, so neither a failure nor a kill mid-save leaves a truncated state.
    char* path = getDocumentsFilePath(name);
    bool opened = false;
    bool ok = path && vy::writeFileAtomically(path, buffer, size_t(length), &opened);
    std::free(buffer);
    if (!ok && !opened)
        vy::log::warning("failed to open savestate %s (%s)", name, path ? path : "");
    else if (!ok)
        vy::log::warning("failed to write savestate %s", name);
    std::free(path);
    return ok;
}
