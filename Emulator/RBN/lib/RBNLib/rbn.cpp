/*
 * These free functions check the session argument and forward each call to the matching virtual
 * method of RBNSession. Session creation validates the requested shape first: a peer session needs
 * 1 to RBN_MAX_PLAYERS players and an input size that fits GameInput's storage, and a sync-test
 * session needs a supported check distance. A null session yields code 1 from every entry except
 * the two logging ones, which then do nothing. Sessions are created with new here and destroyed
 * only by rbnCloseSession.
 */
#include "Emulator/RBN/lib/RBNLib/rbn.h"

#include "Emulator/RBN/lib/RBNLib/backends/p2p.h"
#include "Emulator/RBN/lib/RBNLib/backends/synctest.h"
#include "Emulator/RBN/lib/RBNLib/game_input.h"

namespace {

// Player counts and input sizes the connect-status words and the input records can hold.
bool supportedShape(int num_players, int input_size) {
    // The input size is bounded by the bytes GameInput holds across all of its players,
    // GAMEINPUT_MAX_BYTES times GAMEINPUT_MAX_PLAYERS; zero players or a zero size is refused.
    return num_players >= 1 && num_players <= RBN_MAX_PLAYERS && input_size >= 1 &&
           input_size <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS;
}

}  // namespace

int32_t rbnCreatePeerSession(RBNSession** session, RBNSessionCallbacks* cb, const char* game, int num_players,
                             int input_size, unsigned short localport, RBNTransport* transport) {
    // A null callbacks table is also reported as no session, and in that case *session is left
    // untouched.
    if (!session || !cb) {
        return RBN_ERRORCODE_NO_SESSION;
    }
    // On an unsupported shape the out pointer is cleared, so the caller does not keep a stale
    // session.
    if (!supportedShape(num_players, input_size)) {
        *session = nullptr;
        return RBN_ERRORCODE_UNSUPPORTED;
    }
    *session = new Peer2PeerBackend(cb, game, localport, num_players, input_size, transport);
    return RBN_OK;
}

int32_t rbnCreateSyncTestSession(RBNSession** session, RBNSessionCallbacks* cb, const char* game, int num_players,
                                 int input_size, int check_distance) {
    if (!session || !cb) {
        return RBN_ERRORCODE_NO_SESSION;
    }
    // Only the check distance is validated here; input_size is ignored and the sync-test backend
    // is built from the player count and check distance alone.
    if (!SyncTestBackend::supportsCheckDistance(check_distance)) {
        *session = nullptr;
        return RBN_ERRORCODE_UNSUPPORTED;
    }
    (void)input_size;
    *session = new SyncTestBackend(cb, game, check_distance, num_players);
    return RBN_OK;
}

int32_t rbnAddPlayer(RBNSession* session, RBNPlayerInfo* player, RBNPlayerHandle* handle) {
    if (!session) return RBN_ERRORCODE_NO_SESSION;
    return session->addPlayer(player, handle);
}

int32_t rbnSetFrameDelay(RBNSession* session, RBNPlayerHandle player, int frame_delay) {
    if (!session) return RBN_ERRORCODE_NO_SESSION;
    return session->setFrameDelay(player, frame_delay);
}

int32_t rbnIdle(RBNSession* session, int timeout) {
    if (!session) return RBN_ERRORCODE_NO_SESSION;
    return session->idle(timeout);
}

int32_t rbnAddLocalInput(RBNSession* session, RBNPlayerHandle player, const void* values, int size) {
    if (!session) return RBN_ERRORCODE_NO_SESSION;
    return session->addLocalInput(player, values, size);
}

int32_t rbnSynchronizeInput(RBNSession* session, void* values, int size, int* disconnect_flags) {
    if (!session) return RBN_ERRORCODE_NO_SESSION;
    return session->synchronizeInput(values, size, disconnect_flags);
}

int32_t rbnDisconnectPlayer(RBNSession* session, RBNPlayerHandle player) {
    if (!session) return RBN_ERRORCODE_NO_SESSION;
    return session->disconnectPlayer(player);
}

int32_t rbnAdvanceFrame(RBNSession* session) {
    if (!session) return RBN_ERRORCODE_NO_SESSION;
    return session->advanceFrame();
}

// Backends that do not override reservedCall return RBN_OK from it.
int32_t rbnReservedCall(RBNSession* session, void* ptr) {
    if (!session) return RBN_ERRORCODE_NO_SESSION;
    return session->reservedCall(ptr);
}

int32_t rbnGetNetworkStats(RBNSession* session, RBNPlayerHandle player, RBNNetworkStatsRecord* stats) {
    if (!session) return RBN_ERRORCODE_NO_SESSION;
    return session->getNetworkStats(stats, player);
}

int32_t rbnCloseSession(RBNSession* session) {
    if (!session) return RBN_ERRORCODE_NO_SESSION;
    // Deleting through the base pointer runs the backend's destructor, so the pointer must not be
    // used afterwards.
    delete session;
    return RBN_OK;
}

int32_t rbnSetDisconnectTimeout(RBNSession* session, int timeout) {
    if (!session) return RBN_ERRORCODE_NO_SESSION;
    return session->setDisconnectTimeout(timeout);
}

int32_t rbnSetDisconnectNotifyStart(RBNSession* session, int timeout) {
    if (!session) return RBN_ERRORCODE_NO_SESSION;
    return session->setDisconnectNotifyStart(timeout);
}

// Both logging entries silently ignore a null session instead of returning an error code.
void rbnLogf(RBNSession* session, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    rbnLogv(session, fmt, args);
    va_end(args);
}

void rbnLogv(RBNSession* session, const char* fmt, va_list args) {
    if (session) {
        session->logv(fmt, args);
    }
}
