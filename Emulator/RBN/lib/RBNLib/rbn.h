// The rollback session interface: the session object, its callbacks, events and the free
// functions through which a caller drives a session.
#pragma once

#include <cstdarg>
#include <cstdint>

// A handle comes back through rbnAddPlayer's out parameter and is passed into the per-player
// calls; the event records carry it as well.
typedef int64_t RBNPlayerHandle;

// Every int32_t entry point returns one of these codes; 0 means success and any other value an
// error.
enum RBNErrorCode : int32_t {
    RBN_OK = 0,
    RBN_ERRORCODE_NO_SESSION = 1,
    RBN_ERRORCODE_INVALID_PLAYER_HANDLE = 2,
    RBN_ERRORCODE_PLAYER_OUT_OF_RANGE = 3,
    RBN_ERRORCODE_PREDICTION_THRESHOLD = 4,
    RBN_ERRORCODE_UNSUPPORTED = 5,
    RBN_ERRORCODE_NOT_SYNCHRONIZED = 6,
    RBN_ERRORCODE_IN_ROLLBACK = 7,
    RBN_ERRORCODE_PLAYER_DISCONNECTED = 9,
};

enum RBNPlayerType : int32_t {
    RBN_PLAYERTYPE_LOCAL = 0,
    RBN_PLAYERTYPE_REMOTE = 1,
};

// The record is four 32-bit fields with no padding, which the static_assert below pins to 16
// bytes.
struct RBNPlayerInfo {
    int32_t size;          // sizeof(RBNPlayerInfo)
    int32_t type;          // RBNPlayerType
    int32_t player_num;    // 1-based
    uint32_t peer_id;      // remote players: the transport's id of the machine
};
static_assert(sizeof(RBNPlayerInfo) == 16, "player record is 16 bytes");

// These codes start at 1000, so they never equal an RBNErrorCode value.
enum RBNEventCode : int32_t {
    RBN_EVENTCODE_CONNECTED_TO_PEER = 1000,
    RBN_EVENTCODE_SYNCHRONIZING_WITH_PEER = 1001,
    RBN_EVENTCODE_SYNCHRONIZED_WITH_PEER = 1002,
    RBN_EVENTCODE_RUNNING = 1003,
    RBN_EVENTCODE_DISCONNECTED_FROM_PEER = 1004,
    RBN_EVENTCODE_TIMESYNC = 1005,
    RBN_EVENTCODE_CONNECTION_INTERRUPTED = 1006,
    RBN_EVENTCODE_CONNECTION_RESUMED = 1007,
};

// u is a union, so only the member that belongs to code holds meaningful data.
struct RBNEventRecord {
    int32_t code;
    union {
        struct { RBNPlayerHandle player; } connected;
        struct { RBNPlayerHandle player; int32_t count; int32_t total; } synchronizing;
        struct { RBNPlayerHandle player; } synchronized;
        struct { RBNPlayerHandle player; } disconnected;
        struct { int32_t frames_ahead; } timesync;
        struct { RBNPlayerHandle player; int32_t disconnect_timeout; } connection_interrupted;
        struct { RBNPlayerHandle player; } connection_resumed;
    } u;
};

// Sync copies this table at init and calls save_game_state, load_game_state, free_buffer and
// advance_frame while saving and rolling back.
struct RBNSessionCallbacks {
    bool (*begin_game)(const char* game);
    // Fills buffer and length for the given frame; may fill the checksum.
    bool (*save_game_state)(unsigned char** buffer, int* len, int* checksum, int frame);
    bool (*load_game_state)(unsigned char* buffer, int len);
    bool (*log_game_state)(char* filename, unsigned char* buffer, int len);
    // This receives each buffer that save_game_state handed out, when its slot is reused or when
    // the Sync is destroyed; the destructor also passes null for empty slots.
    void (*free_buffer)(void* buffer);
    // During a rollback Sync calls this with flags 0 once per replayed frame. It then asserts that
    // its frame count is back where it started, so each call must advance the session by one
    // frame.
    bool (*advance_frame)(int flags);
    bool (*on_event)(RBNEventRecord* info);
};

// rbnGetNetworkStats fills this record for one player handle.
struct RBNNetworkStatsRecord {
    int32_t send_queue_len;    // inputs not yet acknowledged
    int32_t recv_queue_len;    // always 0
    int32_t ping;              // ms
    int32_t kbps_sent;
    int32_t local_frames_behind;
    int32_t remote_frames_behind;
};

// This is the abstract session that the free functions forward to; each backend implements every
// pure method.
class RBNSession {
public:
    virtual ~RBNSession() {}
    virtual int32_t idle(int timeout) = 0;
    virtual int32_t addPlayer(RBNPlayerInfo* player, RBNPlayerHandle* handle) = 0;
    virtual int32_t addLocalInput(RBNPlayerHandle player, const void* values, int size) = 0;
    virtual int32_t synchronizeInput(void* values, int size, int* disconnect_flags) = 0;
    virtual int32_t advanceFrame() = 0;
    virtual int32_t reservedCall(void* ptr) { return RBN_OK; }
    virtual int32_t disconnectPlayer(RBNPlayerHandle handle) = 0;
    virtual int32_t getNetworkStats(RBNNetworkStatsRecord* stats, RBNPlayerHandle handle) = 0;
    virtual int32_t logv(const char* fmt, va_list list) = 0;
    virtual int32_t setFrameDelay(RBNPlayerHandle player, int delay) = 0;
    virtual int32_t setDisconnectTimeout(int timeout) = 0;
    virtual int32_t setDisconnectNotifyStart(int timeout) = 0;
};

// Only a pointer to the transport is taken, so the declaration is enough here.
class RBNTransport;

// Creates a peer-to-peer session. The packets go through `transport`, or through the
// process-wide transport (rbnSetTransport) when it is null.
int32_t rbnCreatePeerSession(RBNSession** session, RBNSessionCallbacks* cb, const char* game,
                             int num_players, int input_size, unsigned short localport,
                             RBNTransport* transport = nullptr);
// Check distances are multiples of 3 from 3 to 27 (the saved states cover the last 30
// frames, at every third frame); others give code 5 and no session.
int32_t rbnCreateSyncTestSession(RBNSession** session, RBNSessionCallbacks* cb, const char* game,
                                 int num_players, int input_size, int check_distance);
int32_t rbnAddPlayer(RBNSession* session, RBNPlayerInfo* player, RBNPlayerHandle* handle);
int32_t rbnSetFrameDelay(RBNSession* session, RBNPlayerHandle player, int frame_delay);
int32_t rbnIdle(RBNSession* session, int timeout);
int32_t rbnAddLocalInput(RBNSession* session, RBNPlayerHandle player, const void* values, int size);
int32_t rbnSynchronizeInput(RBNSession* session, void* values, int size, int* disconnect_flags);
int32_t rbnDisconnectPlayer(RBNSession* session, RBNPlayerHandle player);
int32_t rbnAdvanceFrame(RBNSession* session);
int32_t rbnReservedCall(RBNSession* session, void* ptr);
int32_t rbnGetNetworkStats(RBNSession* session, RBNPlayerHandle player, RBNNetworkStatsRecord* stats);
// This deletes the session, so passing the same pointer again afterwards is undefined.
int32_t rbnCloseSession(RBNSession* session);
int32_t rbnSetDisconnectTimeout(RBNSession* session, int timeout);
int32_t rbnSetDisconnectNotifyStart(RBNSession* session, int timeout);
void rbnLogf(RBNSession* session, const char* fmt, ...);
// This forwards to the session's logv and does nothing for a null session.
void rbnLogv(RBNSession* session, const char* fmt, va_list args);
