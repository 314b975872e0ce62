/*
 * Runs a single-machine session that replays frames to compare checksums. advanceFrame records
 * each frame's input, a malloc'd copy of its saved state and its checksum in _saved_frames. When
 * the check distance is reached, it loads the last verified frame and calls the game's
 * advance_frame callback once per record with _rollingback set; during that replay,
 * synchronizeInput hands back the recorded input. All players' inputs are merged into one
 * GameInput, with each player's bytes at player times size.
 */
#include "Emulator/RBN/lib/RBNLib/backends/synctest.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

SyncTestBackend::SyncTestBackend(RBNSessionCallbacks* cb, const char* gamename, int frames, int num_players)
    : _callbacks(*cb),
      _sync(_unused_connect_status),
      _num_players(num_players),
      _check_distance(frames),
      _last_verified(0),
      _rollingback(false),
      _running(false),
      _logfp(nullptr) {
    // A null gamename becomes empty, and longer names are cut to 127 characters.
    std::snprintf(_game, sizeof(_game), "%s", gamename ? gamename : "");
    // synchronizeInput copies by the caller's size over the whole bits array, so the size set here
    // does not limit the data.
    _current_input.init(-1, nullptr, 1);
    _last_input.init(-1, nullptr, 1);

    // Only the sync layer's frame counting and state slots are used.
    Sync::Config config;
    std::memset(&config, 0, sizeof(config));
    config.callbacks = _callbacks;
    config.num_prediction_frames = 8;
    config.num_players = 0;
    config.input_size = 0;
    _sync.init(config);

    _callbacks.begin_game(gamename);
}

SyncTestBackend::~SyncTestBackend() {
    // Frees the state copies of frames that were recorded but not yet replayed.
    while (!_saved_frames.empty()) {
        std::free(_saved_frames.front().buf);
        _saved_frames.pop();
    }
    endLog();
}

// For example, 9 is accepted, while 10 and 30 are not.
bool SyncTestBackend::supportsCheckDistance(int frames) {
    return frames >= 3 && frames <= 27 && frames % 3 == 0;
}

// The first call raises the running event once. Until then, addLocalInput is refused.
int32_t SyncTestBackend::idle(int timeout) {
    if (!_running) {
        RBNEventRecord info;
        std::memset(&info, 0, sizeof(info));
        info.code = RBN_EVENTCODE_RUNNING;
        _callbacks.on_event(&info);
        _running = true;
    }
    return RBN_OK;
}

int32_t SyncTestBackend::addPlayer(RBNPlayerInfo* player, RBNPlayerHandle* handle) {
    if (player->player_num < 1 || player->player_num > _num_players) {
        return RBN_ERRORCODE_PLAYER_OUT_OF_RANGE;
    }
    *handle = static_cast<RBNPlayerHandle>(player->player_num - 1);
    return RBN_OK;
}

int32_t SyncTestBackend::addLocalInput(RBNPlayerHandle player, const void* values, int size) {
    if (!_running) {
        return RBN_ERRORCODE_NOT_SYNCHRONIZED;
    }
    // The merged input holds every player's bytes side by side; nothing may land past it.
    if (player < 0 || size < 0 || (player + 1) * static_cast<int64_t>(size) > static_cast<int64_t>(sizeof(_current_input.bits))) {
        return RBN_ERRORCODE_INVALID_PLAYER_HANDLE;
    }
    int index = static_cast<int>(player);
    const uint8_t* bytes = static_cast<const uint8_t*>(values);
    for (int i = 0; i < size; i++) {
        // Bytes are ORed in, so several calls for one player in the same frame combine;
        // advanceFrame clears the buffer.
        _current_input.bits[(index * size) + i] |= bytes[i];
    }
    return RBN_OK;
}

int32_t SyncTestBackend::synchronizeInput(void* values, int size, int* disconnect_flags) {
    // Each call opens a fresh log named after the frame count and whether this is the original
    // pass or a replay.
    beginLog(false);
    if (_rollingback) {
        // During replay, the front record is the frame being replayed; it is popped only after the
        // advance_frame callback returns.
        _last_input = _saved_frames.front().input;
    } else {
        if (_sync.getFrameCount() == 0) {
            // Frame 0's state is saved before its first input, so a replay from _last_verified 0
            // has a state to load.
            _sync.saveCurrentFrame();
        }
        _last_input = _current_input;
    }
    int n = size < 0 ? 0 : size;
    // At most 18 bytes are copied and the rest of the caller's buffer is zeroed. Size 20 copies 18
    // and zeroes 2; a negative size copies nothing.
    int copied = n < static_cast<int>(sizeof(_last_input.bits)) ? n : static_cast<int>(sizeof(_last_input.bits));
    std::memcpy(values, _last_input.bits, copied);
    if (n > copied) {
        std::memset(static_cast<uint8_t*>(values) + copied, 0, n - copied);
    }
    if (disconnect_flags) {
        *disconnect_flags = 0;
    }
    return RBN_OK;
}

int32_t SyncTestBackend::advanceFrame() {
    _sync.incrementFrame();
    _current_input.erase();

    rbnLog("End of frame(%d)...\n", _sync.getFrameCount());
    endLog();

    // While replaying, frames are only counted; the replay loop below does the recording checks.
    if (_rollingback) {
        return RBN_OK;
    }

    int frame = _sync.getFrameCount();
    // Remember what the frame ran with and where it ended.
    const Sync::SavedFrame& last = _sync.getLastSavedFrame();
    SavedInfo info;
    info.frame = frame;
    info.input = _last_input;
    info.cbuf = last.cbuf;
    info.buf = nullptr;
    // The state bytes go into a buffer owned by the SavedInfo, which is freed after its replay
    // check or in the destructor. If malloc fails, buf stays null.
    if (last.buf && last.cbuf > 0) {
        info.buf = static_cast<unsigned char*>(std::malloc(last.cbuf));
        if (info.buf) {
            std::memcpy(info.buf, last.buf, last.cbuf);
        }
    }
    info.checksum = last.checksum;
    _saved_frames.push(info);

    // Example: with a distance of 6 and the last verified frame at 0, frame 6 reloads state 0 and
    // replays records for frames 1 to 6.
    if (frame - _last_verified == _check_distance) {
        // Go back to the last verified frame and replay with the same inputs.
        _sync.loadFrame(_last_verified);

        _rollingback = true;
        while (!_saved_frames.empty()) {
            // With _rollingback set, synchronizeInput reads the front record and advanceFrame only
            // counts the frame, so the record is compared and popped after the callback returns.
            _callbacks.advance_frame(0);

            info = _saved_frames.front();
            _saved_frames.pop();

            if (info.frame != _sync.getFrameCount()) {
                raiseSyncError("Frame number %d does not match saved frame number %d", info.frame, frame);
            }
            // The checksum of the state the sync layer saved last, checked against the one
            // recorded on the original pass.
            int checksum = _sync.getLastSavedFrame().checksum;
            if (info.checksum != checksum) {
                logSaveStates(info);
                raiseSyncError("Checksum for frame %d does not match saved (%d != %d)", frame, checksum, info.checksum);
            }
            std::printf("Checksum %08d for frame %d matches.\n", checksum, info.frame);
            std::free(info.buf);
        }
        // The next check comes after another full check distance from here.
        _last_verified = frame;
        _rollingback = false;
    }
    return RBN_OK;
}

// Formats at most 1022 characters, prints them, closes the open log and exits with -1, so any
// mismatch ends the process.
void SyncTestBackend::raiseSyncError(const char* fmt, ...) {
    char buf[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof(buf) - 1, fmt, args);
    va_end(args);

    std::printf("%s", buf);
    std::fflush(stdout);
    endLog();
    std::exit(-1);
}

int32_t SyncTestBackend::logv(const char* fmt, va_list list) {
    if (_logfp) {
        std::vfprintf(_logfp, fmt, list);
    }
    return RBN_OK;
}

void SyncTestBackend::beginLog(int saving) {
    // Any open log is closed first. If fopen fails, _logfp stays null and logv writes nothing.
    endLog();

    char filename[256];
    std::snprintf(filename, sizeof(filename), "synclogs_%s-%04d-%s.log", saving ? "state" : "log",
                  _sync.getFrameCount(), _rollingback ? "replay" : "original");
    _logfp = std::fopen(filename, "w");
}

void SyncTestBackend::endLog() {
    if (_logfp) {
        std::fprintf(_logfp, "Closing log file.\n");
        std::fclose(_logfp);
        _logfp = nullptr;
    }
}

// Writes the recorded state and the replayed state to two files, both named with the current frame
// count, so they can be compared.
void SyncTestBackend::logSaveStates(SavedInfo& info) {
    char filename[256];
    std::snprintf(filename, sizeof(filename), "synclogs_state-%04d-original.log", _sync.getFrameCount());
    _callbacks.log_game_state(filename, info.buf, info.cbuf);

    const Sync::SavedFrame& last = _sync.getLastSavedFrame();
    std::snprintf(filename, sizeof(filename), "synclogs_state-%04d-replay.log", _sync.getFrameCount());
    _callbacks.log_game_state(filename, last.buf, last.cbuf);
}
