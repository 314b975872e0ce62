/*
 * Captures a level as a start save state plus an array of fixed-size input frames, and moves it to
 * and from one file in Documents. create resets the counters and takes the start state from the
 * booted board; appendFrame then fills the frame array, growing it by doubling. save derives the
 * data size, writes the version and the header through the same headerFields layout that load
 * reads, then the frames and the state. load checks every size the header claims against the
 * file's size before allocating, then hands the state to the board and frees it, so only the
 * frames stay in memory.
 */
#include "Emulator/runtime/ReplayRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Emulator/common/StateStream.h"
#include "Emulator/config/FilePaths.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxLog.h"
#include "log/Log.h"
#include "platform/AtomicFile.h"

namespace {

// Documents path of a name, as a std::string (empty when it could not be made).
std::string documentsPath(const char* name) {
    // The returned buffer is the caller's to free; it is copied and freed at once, and null
    // becomes the empty string that every caller treats as failure.
    char* p = getDocumentsFilePath(name);
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

}  // namespace

ReplayRecord::~ReplayRecord() { freeBuffers(); }

// Zeroing capacity_ makes the next appendFrame allocate afresh; counts and header fields are left
// to the caller.
void ReplayRecord::freeBuffers() {
    std::free(frames_);
    frames_ = nullptr;
    std::free(state_);
    state_ = nullptr;
    capacity_ = 0;
}

void ReplayRecord::create(int frameSize, int stage, int difficulty, bool twoPlayers) {
    freeBuffers();
    savedName_.clear();
    frameCount_ = 0;
    dataBytes_ = 0;
    frameSize_ = frameSize;
    stage_ = stage;
    difficulty_ = difficulty;
    twoPlayers_ = twoPlayers ? 1 : 0;
    loaded_ = false;
    // Seconds since the epoch; fileName() turns this into the minute-resolution name, so records
    // started in the same minute share a base name.
    startTime_ = int64_t(std::time(nullptr));
    EmulatorBase* board = Emulator::getInstance()->getBoard();
    // getStateSize is only an upper bound here; the real length comes back from saveState below.
    stateSize_ = board ? board->getStateSize() : 0;
    if (stateSize_ < 0) stateSize_ = 0;
    // One spare byte keeps the allocation non-zero when the state size is 0.
    state_ = static_cast<unsigned char*>(std::calloc(size_t(stateSize_) + 1, 1));
    int length = stateSize_;
    // A shorter reported length becomes the state size; a failed save or an out-of-range length
    // leaves the record with no start state (size 0) instead of failing the create.
    if (board && state_ && board->saveState(state_, &length, 1, nullptr) && length >= 0 && length <= stateSize_)
        stateSize_ = length;
    else
        stateSize_ = 0;
}

void ReplayRecord::appendFrame(int index, const unsigned char* inputs) {
    // A record whose frame size was never set positive takes no frames.
    if (index < 0 || frameSize_ <= 0) return;
    if (!frames_) {
        capacity_ = kInitialCapacity;
        // calloc zeroes the buffer, so frames skipped by out-of-order indices read back as zero
        // inputs.
        frames_ = static_cast<unsigned char*>(std::calloc(size_t(capacity_), size_t(frameSize_)));
        if (!frames_) {
            capacity_ = 0;
            return;
        }
    }
    // Frames may arrive out of order: the count is the highest index seen plus one.
    if (index >= frameCount_) frameCount_ = index + 1;
    // Doubles until the index fits, e.g. index 1500 with capacity 512 grows to 1024, then 2048; a
    // failed allocation keeps the old buffer and drops this frame.
    while (index >= capacity_) {
        int grown = capacity_ * 2;
        g2d::debugLog("record buffer grew to %i frames\n", grown);
        unsigned char* bigger = static_cast<unsigned char*>(std::calloc(size_t(grown), size_t(frameSize_)));
        if (!bigger) return;
        std::memcpy(bigger, frames_, size_t(capacity_) * size_t(frameSize_));
        std::free(frames_);
        frames_ = bigger;
        capacity_ = grown;
    }
    std::memcpy(frames_ + size_t(index) * size_t(frameSize_), inputs, size_t(frameSize_));
}

void ReplayRecord::readFrame(int index, unsigned char* destination) const {
    if (index < 0 || index >= frameCount_ || !frames_) {
        vy::log::warning("frame %i not present in recording\n", index);
        return;
    }
    std::memcpy(destination, frames_ + size_t(index) * size_t(frameSize_), size_t(frameSize_));
}

// localtime_r makes the name follow the machine's time zone; the name is 16 characters, well
// inside the 64-byte buffer.
std::string ReplayRecord::fileName() const {
    time_t t = time_t(startTime_);
    struct tm local;
    localtime_r(&t, &local);
    char name[64];
    std::snprintf(name, sizeof name, "%04i%02i%02i%02i%02i.rec", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return name;
}

FILE* ReplayRecord::openForSave(std::string* name) {
    // Saved before: the record rewrites its own file.
    if (!savedName_.empty()) {
        *name = savedName_;
        std::string path = documentsPath(name->c_str());
        return path.empty() ? nullptr : vy::openRegularStream(path.c_str(), "wb");
    }
    // A new record never replaces another one's file: a record started in the same minute as an
    // existing file takes the first free "_2", "_3", ... before the extension.
    std::string base = fileName();
    // Strips the four-character ".rec" so that a suffix can go before the extension.
    base.resize(base.size() - 4);
    *name = base + ".rec";
    // Tries the bare name, then "_2" up to "_999"; the name set after the last failed try is never
    // attempted, and running out returns null.
    for (int suffix = 2; suffix <= kMaxNameSuffix + 1; ++suffix) {
        std::string path = documentsPath(name->c_str());
        if (path.empty()) return nullptr;
        // O_EXCL makes the existence check and the creation one step, so no existing file is ever
        // truncated; EEXIST moves on to the next name, any other error gives up.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            FILE* f = fdopen(fd, "wb");
            // The empty file just created is removed so that its name stays free.
            if (!f) {
                ::close(fd);
                ::unlink(path.c_str());
                return nullptr;
            }
            // Remembering the name makes a later save rewrite this file through the branch above.
            savedName_ = *name;
            return f;
        }
        if (errno != EEXIST) return nullptr;
        *name = base + "_" + std::to_string(suffix) + ".rec";
    }
    return nullptr;
}

// Fields total 4+4+4+4+1+7+8+4+4 = 40 bytes, matching kHeaderSize; with a StateWriter they are
// written from the record, with a StateReader read into it.
template <typename Stream, typename Record>
void ReplayRecord::headerFields(Stream& s, Record& r) {
    s.u32(r.dataBytes_);
    s.u32(r.frameCount_);
    s.u32(r.stage_);
    s.u32(r.difficulty_);
    s.u8(r.twoPlayers_);
    s.skip(7);
    s.u64(r.startTime_);
    s.u32(r.stateSize_);
    s.skip(4);
}

void ReplayRecord::save() {
    std::string name;
    FILE* f = openForSave(&name);
    if (!f) {
        vy::log::warning("failed to open record file %s\n", name.c_str());
        return;
    }
    // Derived from the frames appended so far, e.g. 600 frames of 16 bytes give 9600.
    dataBytes_ = frameCount_ * frameSize_;
    unsigned char version[4];
    StateWriter(version, sizeof version).u32(uint32_t(kVersion));
    unsigned char header[kHeaderSize];
    std::memset(header, 0, sizeof header);  // the bytes the header skips stay zero
    StateWriter headerOut(header, sizeof header);
    headerFields(headerOut, *this);
    // Each write runs only after the one before succeeded; a failed write falls through to the
    // fclose at the end, while success and a failed close return from inside the chain.
    if (std::fwrite(version, 4, 1, f) != 1) {
        vy::log::warning("failed to write record version to file %s\n", name.c_str());
    } else if (std::fwrite(header, kHeaderSize, 1, f) != 1) {
        vy::log::warning("failed to write record header to file %s\n", name.c_str());
    } else if (dataBytes_ > 0 && std::fwrite(frames_, size_t(dataBytes_), 1, f) != 1) {
        vy::log::warning("failed to write record data to file %s\n", name.c_str());
    } else if (stateSize_ > 0 && std::fwrite(state_, size_t(stateSize_), 1, f) != 1) {
        vy::log::warning("failed to write record savestate to file %s\n", name.c_str());
    } else if (std::fclose(f) != 0) {
        f = nullptr;
        vy::log::warning("failed to write record savestate to file %s\n", name.c_str());
        return;
    } else {
        g2d::debugLog("wrote record to %s\n", name.c_str());
        return;
    }
    std::fclose(f);
}

void ReplayRecord::load(const char* name, bool headerOnly) {
    // Resetting first means every early return leaves an empty record that reports not loaded.
    loaded_ = false;
    freeBuffers();
    savedName_.clear();
    std::string path = documentsPath(name);
    FILE* f = path.empty() ? nullptr : vy::openRegularStream(path.c_str(), "rb");
    if (!f) {
        vy::log::warning("failed to open record file %s\n", name);
        return;
    }
    // What the file can hold bounds every size the header claims.
    long fileSize = 0;
    struct stat st;
    // If fstat fails, fileSize stays 0 and the remaining size goes negative, so any record with
    // frames is refused below.
    if (fstat(fileno(f), &st) == 0) fileSize = long(st.st_size);

    unsigned char version[4];
    if (std::fread(version, 4, 1, f) != 1) {
        vy::log::warning("failed to read record version from file %s\n", name);
        std::fclose(f);
        return;
    }
    int32_t v = StateReader(version, sizeof version).i32();
    if (v != kVersion) {
        vy::log::warning("unknown record version %i\n", v);
        std::fclose(f);
        return;
    }
    unsigned char header[kHeaderSize];
    if (std::fread(header, kHeaderSize, 1, f) != 1) {
        vy::log::warning("failed to read record header from file %s\n", name);
        std::fclose(f);
        return;
    }
    StateReader headerIn(header, sizeof header);
    headerFields(headerIn, *this);
    // Only the header fields are filled; no buffers are allocated and isLoaded stays false.
    if (headerOnly) {
        std::fclose(f);
        return;
    }

    long remaining = fileSize - 4 - kHeaderSize;
    // A record without frames has no frame size; sizes the file cannot hold are unreadable. Each
    // frame is the runner's two input records and is copied into a buffer of that size on the
    // emulation thread, so any other frame size is refused before anything is allocated.
    const int64_t frameSize = 2 * int64_t(Emulator::getInstance()->getInputSize());
    // The product is taken in 64 bits so that a huge frame count cannot wrap into a match.
    if (frameCount_ <= 0 || dataBytes_ <= 0 || int64_t(dataBytes_) != int64_t(frameCount_) * frameSize ||
        long(dataBytes_) > remaining) {
        vy::log::warning("failed to read record data from file %s (%i bytes)\n", name, dataBytes_);
        frameCount_ = 0;
        std::fclose(f);
        return;
    }
    frames_ = static_cast<unsigned char*>(std::malloc(size_t(dataBytes_)));
    if (!frames_ || std::fread(frames_, size_t(dataBytes_), 1, f) != 1) {
        vy::log::warning("failed to read record data from file %s (%i bytes)\n", name, dataBytes_);
        freeBuffers();
        frameCount_ = 0;
        std::fclose(f);
        return;
    }
    // Equal to the runner's frame size, since the check above demanded an exact multiple.
    frameSize_ = dataBytes_ / frameCount_;
    capacity_ = frameCount_;
    remaining -= dataBytes_;
    // The start state must fit in what is left of the file after the frames.
    if (stateSize_ < 0 || long(stateSize_) > remaining) {
        vy::log::warning("failed to read record savestate from file %s (%i bytes)\n", name, stateSize_);
        freeBuffers();
        frameCount_ = 0;
        std::fclose(f);
        return;
    }
    // One spare byte keeps the allocation non-null for a record saved without a start state.
    state_ = static_cast<unsigned char*>(std::malloc(size_t(stateSize_) + 1));
    if (!state_ || (stateSize_ > 0 && std::fread(state_, size_t(stateSize_), 1, f) != 1)) {
        vy::log::warning("failed to read record savestate from file %s (%i bytes)\n", name, stateSize_);
        freeBuffers();
        frameCount_ = 0;
        std::fclose(f);
        return;
    }
    std::fclose(f);
    EmulatorBase* board = Emulator::getInstance()->getBoard();
    // The state buffer is freed whether or not the board accepts it; on failure the frames stay in
    // memory but isLoaded reports false.
    bool ok = board && board->loadState(state_, stateSize_, 1, nullptr);
    std::free(state_);
    state_ = nullptr;
    if (!ok) {
        vy::log::warning("failed to load record savestate from file %s\n", name);
        return;
    }
    loaded_ = true;
}
