// A session for one machine that checks the game is deterministic: every check distance
// frames it reloads the last verified state, replays the frames since with the same inputs
// and compares the checksums.
#pragma once

#include <cstdio>

#include "Emulator/RBN/lib/RBNLib/rbn.h"
#include "Emulator/RBN/lib/RBNLib/ring_buffer.h"
#include "Emulator/RBN/lib/RBNLib/sync.h"

class SyncTestBackend : public RBNSession {
public:
    SyncTestBackend(RBNSessionCallbacks* cb, const char* gamename, int frames, int num_players);
    ~SyncTestBackend() override;

    int32_t idle(int timeout) override;
    int32_t addPlayer(RBNPlayerInfo* player, RBNPlayerHandle* handle) override;
    int32_t addLocalInput(RBNPlayerHandle player, const void* values, int size) override;
    int32_t synchronizeInput(void* values, int size, int* disconnect_flags) override;
    int32_t advanceFrame() override;
    int32_t reservedCall(void* ptr) override { return RBN_OK; }
    int32_t disconnectPlayer(RBNPlayerHandle handle) override { return RBN_OK; }
    int32_t getNetworkStats(RBNNetworkStatsRecord* stats, RBNPlayerHandle handle) override { return RBN_OK; }
    int32_t logv(const char* fmt, va_list list) override;
    int32_t setFrameDelay(RBNPlayerHandle player, int delay) override { return RBN_ERRORCODE_UNSUPPORTED; }
    int32_t setDisconnectTimeout(int timeout) override { return RBN_ERRORCODE_UNSUPPORTED; }
    int32_t setDisconnectNotifyStart(int timeout) override { return RBN_ERRORCODE_UNSUPPORTED; }

    // Check distances the saved states can serve: multiples of 3 from 3 to 27.
    static bool supportsCheckDistance(int frames);

protected:
    struct SavedInfo {
        int frame;
        int checksum;
        unsigned char* buf;
        int cbuf;
        GameInput input;
    };

    [[noreturn]] void raiseSyncError(const char* fmt, ...);
    void beginLog(int saving);
    void endLog();
    void logSaveStates(SavedInfo& info);

    RBNSessionCallbacks _callbacks;
    ConnectStatus _unused_connect_status[RBN_MAX_PLAYERS];
    Sync _sync;
    int _num_players;
    int _check_distance;
    int _last_verified;
    bool _rollingback;
    bool _running;
    FILE* _logfp;
    char _game[128];

    GameInput _current_input;
    GameInput _last_input;
    RingBuffer<SavedInfo, 32> _saved_frames;
};
