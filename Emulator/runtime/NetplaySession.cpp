/*
 * Connects the rollback layer to the peer transport and the emulator, as one singleton reached
 * from the static callbacks. startSingleplayer or startMultiplayer resets the flags and the menu
 * selections, and onPeerConnected then builds a two-player rollback session. Each frame,
 * addLocalInput, synchronizeInput, advanceFrame and idle go through that session under a recursive
 * mutex, and SessionCall delays closing a session that one of its own callbacks ended. Menu
 * choices, pause and the start state travel as small int32 messages that onPeerMessage parses. The
 * save and load callbacks keep board and runner state in reused pool slots.
 */
#include "Emulator/runtime/NetplaySession.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Emulator/RBN/lib/RBNLib/network/transport.h"
#include "Emulator/common/StateStream.h"
#include "Emulator/config/EmulatorSettings.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/NetplayTransport.h"
#include "engine/base/GxLog.h"
#include "log/Log.h"

namespace {

// The rollback layer's packets travel through the glue's peer transport.
class GlueRbnTransport : public RBNTransport {
public:
    // The destination argument is ignored, because there is only one peer;
    // NetplaySession::sendPacket adds the prefix and hands the packet to the transport.
    void sendPacket(uint32_t, const uint8_t* msg, int len) override {
        NetplaySession::getInstance()->sendPacket(msg, len);
    }
    void pollPackets(RBNPacketSink& sink) override { NetplaySession::getInstance()->pollPackets(sink); }
    // When no board is booted this reports 60; otherwise the board's rate is truncated to an int.
    int getFrameRate() override {
        EmulatorBase* board = Emulator::getInstance()->getBoard();
        return board ? int(board->getFrameRate()) : 60;
    }
};

// The transport and the callback table live at namespace scope because their addresses go to
// rbnCreatePeerSession, so they must outlive every session.
GlueRbnTransport glueTransport;

// These pointers are listed in the order of RBNSessionCallbacks' fields, so reordering them would
// wire the wrong callbacks.
RBNSessionCallbacks callbacks = {
    &NetplaySession::cbBeginGame,  &NetplaySession::cbSaveGameState, &NetplaySession::cbLoadGameState,
    &NetplaySession::cbLogGameState, &NetplaySession::cbFreeBuffer,  &NetplaySession::cbAdvanceFrame,
    &NetplaySession::cbOnEvent,
};

}  // namespace

// The function-local static is built on first use, and the static callbacks reach the session
// state through it.
NetplaySession* NetplaySession::getInstance() {
    static NetplaySession instance;
    return &instance;
}

// A session ended from inside one of its own calls (an event callback) is closed once that
// call has returned.
void NetplaySession::closeSessionLocked() {
    // session_ and hasSession_ are cleared first, so lock-free checks of isConnected see the
    // disconnect at once, even when the actual close is deferred.
    RBNSession* s = session_;
    session_ = nullptr;
    hasSession_.store(false);
    if (!s) return;
    if (callDepth_ > 0)
        doomed_ = s;
    else
        rbnCloseSession(s);
}

namespace {
// Counts the nesting of calls into the rollback layer so a session is never deleted mid-call.
struct SessionCall {
    int& depth;
    RBNSession*& doomed;
    explicit SessionCall(int& d, RBNSession*& z) : depth(d), doomed(z) { ++depth; }
    // Destructors run in reverse order, so this runs before the lock_guard declared above it
    // releases mutex_, and the deferred close therefore happens while the mutex is still held.
    ~SessionCall() {
        if (--depth == 0 && doomed) {
            RBNSession* s = doomed;
            doomed = nullptr;
            rbnCloseSession(s);
        }
    }
};
}  // namespace

void NetplaySession::startSingleplayer() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Any peer session is closed, and all three readiness flags are set, so isRunning is true at
    // once with the local side as player 1.
    closeSessionLocked();
    peerReady_.store(true);
    running_.store(true);
    synchronized_.store(true);
    localPlayer_.store(1);
    // A value of -1 marks a selection that has not been made yet.
    stage_.store(-1);
    character1_.store(-1);
    character2_.store(-1);
    difficulty_.store(-1);
    int size = Emulator::getInstance()->getInputSize();
    // Out-of-range sizes fall back to the maximum; for example, an input size of 0 becomes
    // kMaxInputSize.
    inputSize_ = (size > 0 && size <= kMaxInputSize) ? size : kMaxInputSize;
}

// This has a side effect on every call: the transport is resumed when the game can run and paused
// otherwise.
bool NetplaySession::isReadyToStart() {
    if (running_.load() && synchronized_.load()) {
        NetplayTransport::getInstance()->resume();
        return true;
    }
    NetplayTransport::getInstance()->pause();
    return false;
}

// This differs from isReadyToStart by also requiring peerReady_.
bool NetplaySession::isRunning() const { return peerReady_.load() && running_.load() && synchronized_.load(); }

bool NetplaySession::isConnected() const { return hasSession_.load(); }

void NetplaySession::idle() {
    // The atomic check skips the lock when offline; session_ is checked again under the lock
    // because it may have closed in between.
    if (!hasSession_.load()) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!session_) return;
    SessionCall call(callDepth_, doomed_);
    rbnIdle(session_, 0);
}

// Offline, each record goes to slot index of localInputs_, at byte offset index*inputSize_, until
// synchronizeInput copies both slots out.
bool NetplaySession::addLocalInput(const unsigned char* record, int index) {
    if (index != 0 && index != 1) return false;
    if (!hasSession_.load()) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        std::memcpy(localInputs_ + index * inputSize_, record, size_t(inputSize_));
        return true;
    }
    // Online, only index 0 goes to the rollback layer; the remote player's input comes back
    // through rbnSynchronizeInput.
    if (index == 1) return true;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!session_) {
        std::memcpy(localInputs_ + index * inputSize_, record, size_t(inputSize_));
        return true;
    }
    SessionCall call(callDepth_, doomed_);
    if (rbnAddLocalInput(session_, localHandle_, record, inputSize_) != RBN_OK) {
        // exchange logs "LAG" once per run of failures, and the next success clears the flag.
        if (!lagReported_.exchange(true)) g2d::debugLog("LAG");
        return false;
    }
    lagReported_.store(false);
    return true;
}

bool NetplaySession::synchronizeInput(unsigned char* destination) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!session_) {
        // The destination must hold 2*inputSize_ bytes, which are player 1's record followed by
        // player 2's.
        std::memcpy(destination, localInputs_, size_t(2 * inputSize_));
        return true;
    }
    SessionCall call(callDepth_, doomed_);
    int flags = 0;
    if (rbnSynchronizeInput(session_, destination, 2 * inputSize_, &flags) != RBN_OK) {
        vy::log::warning("%s", "failed to sync input");
        return false;
    }
    return true;
}

void NetplaySession::advanceFrame() {
    if (!hasSession_.load()) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!session_) return;
    SessionCall call(callDepth_, doomed_);
    // This tells the rollback layer that the frame has finished running.
    rbnAdvanceFrame(session_);
}

int NetplaySession::getCharacter(int player) const {
    // Any player other than 1 or 2 gives -1.
    return player == 2 ? character2_.load() : player == 1 ? character1_.load() : -1;
}

// Each field is written as a u32 into 16 bytes, so at most four fit; 4*count bytes are sent, so
// {kMsgStage, 3} becomes 8 bytes.
void NetplaySession::sendMessage(const int32_t* fields, int count) {
    unsigned char bytes[16];
    StateWriter out(bytes, sizeof bytes);
    for (int i = 0; i < count && i < 4; ++i) out.u32(uint32_t(fields[i]));
    NetplayTransport::getInstance()->sendData(bytes, 4 * count);
}

void NetplaySession::setStage(int stage) {
    // The value is stored even when offline, and it is sent only while a session exists.
    stage_.store(stage);
    if (isConnected()) {
        int32_t m[2] = {kMsgStage, stage};
        sendMessage(m, 2);
    }
}

void NetplaySession::setDifficulty(int difficulty) {
    difficulty_.store(difficulty);
    if (isConnected()) {
        int32_t m[2] = {kMsgDifficulty, difficulty};
        sendMessage(m, 2);
    }
}

void NetplaySession::sendPause() {
    if (!isConnected()) return;
    int32_t m[1] = {kMsgPause};
    sendMessage(m, 1);
}

void NetplaySession::sendResume() {
    if (!isConnected()) return;
    int32_t m[1] = {kMsgResume};
    sendMessage(m, 1);
}

void NetplaySession::sendReady() {
    if (!isConnected()) return;
    int32_t m[1] = {kMsgReady};
    sendMessage(m, 1);
}

void NetplaySession::disconnect(bool notify) {
    NetplayTransport::getInstance()->disconnect();
    // The transport is closed first, then the local teardown runs with notifyPeer false, so
    // notifyDisconnect is not called.
    onDisconnected(false);
}

void NetplaySession::onDisconnected(bool notifyPeer) {
    g2d::debugLog("disconnected");
    if (!hasSession_.load()) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!session_) return;
    int local = localPlayer_.load();
    int other = local == 1 ? 2 : 1;
    (other == 1 ? character1_ : character2_).store(-1);
    closeSessionLocked();
    // If the peer had said ready, or we are player 1, the game goes on alone: the board is told
    // the other player left and the flags make isRunning true. Otherwise setup is reported as
    // failed.
    if (peerReady_.load() || local == 1) {
        if (notifyPeer) NetplayTransport::getInstance()->notifyDisconnect();
        if (EmulatorBase* board = Emulator::getInstance()->getBoard()) board->playerLeft(other);
        peerReady_.store(true);
        running_.store(true);
        synchronized_.store(true);
    } else {
        Emulator::onMPSetupFailed();
        NetplayTransport::getInstance()->resume();
    }
}

// ---- Behind a connection ----

void NetplaySession::startMultiplayer() {
    // All flags start false, so isRunning waits for kMsgReady, the RUNNING event and a state
    // exchange; no session exists until onPeerConnected.
    peerReady_.store(false);
    running_.store(false);
    synchronized_.store(false);
    peerPaused_.store(false);
    interrupted_.store(false);
    NetplayTransport::getInstance()->start();
    stage_.store(-1);
    character1_.store(-1);
    character2_.store(-1);
    difficulty_.store(-1);
    int size = Emulator::getInstance()->getInputSize();
    inputSize_ = (size > 0 && size <= kMaxInputSize) ? size : kMaxInputSize;
}

void NetplaySession::onPeerConnected(const char* peerName, uint32_t peerId, uint32_t ownId) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    g2d::debugLog("connected to peer %u (%u)\n", peerId, ownId);
    g2d::debugLog("friendly name: %s\n", peerName ? peerName : "");
    closeSessionLocked();
    RBNSession* s = nullptr;
    // On failure the old session is already closed and no new one is stored, so the glue stays
    // offline.
    if (rbnCreatePeerSession(&s, &callbacks, "test", 2, inputSize_, 0, &glueTransport) != RBN_OK || !s) return;
    // The lower id takes player 1 on both machines; for example, with ownId 5 and peerId 9 we are
    // player 1 and the peer is player 2.
    int local = ownId < peerId ? 1 : 2;
    localPlayer_.store(local);
    RBNPlayerInfo me = {16, RBN_PLAYERTYPE_LOCAL, local, 0};
    RBNPlayerInfo them = {16, RBN_PLAYERTYPE_REMOTE, local == 1 ? 2 : 1, peerId};
    rbnAddPlayer(s, &me, &localHandle_);
    rbnAddPlayer(s, &them, &remoteHandle_);
    frameDelay_ = EmulatorSettings::getInstance()->getNetplayFrameDelay();
    // The delay from the settings applies only to the local player's handle.
    rbnSetFrameDelay(s, localHandle_, frameDelay_);
    rbnSetDisconnectTimeout(s, 300000);
    rbnSetDisconnectNotifyStart(s, 5000);
    peerId_ = peerId;
    // The session is published only after both players are added, so hasSession_ never exposes a
    // half-built session.
    session_ = s;
    hasSession_.store(true);
    Emulator::onConnect(peerName, local);
}

void NetplaySession::onPeerMessage(const unsigned char* message, int length) {
    // Every message starts with a 4-byte type, so anything shorter is refused.
    if (!message || length < 4) {
        vy::log::warning("%s", "unrecognized misc data received");
        return;
    }
    StateReader in(message, size_t(length));
    int32_t type = in.i32();
    // The one signed field after the type; false when the message stops short of it.
    auto field = [&](std::atomic<int>& into) {
        int32_t v = in.i32();
        if (in.ok()) into.store(v);
        return in.ok();
    };
    switch (type) {
        case kMsgState: {
            // The whole message, type included, must fit in kPacketSize, which is the same bound
            // sendState writes within.
            if (length > kPacketSize) {
                vy::log::warning("%s", "oversized state message refused");
                return;
            }
            // The board reads the bytes after the type and no further.
            if (EmulatorBase* board = Emulator::getInstance()->getBoard()) board->loadMPState(in);
            // Receiving the state marks this side synchronized and unpauses the transport.
            synchronized_.store(true);
            NetplayTransport::getInstance()->resume();
            g2d::debugLog("Emulator state synchronized");
            return;
        }
        case kMsgStage:
            if (!field(stage_)) break;
            g2d::debugLog("stage select received (%i)\n", stage_.load());
            return;
        case kMsgCharacter: {
            int player = in.i32();
            int character = in.i32();
            if (!in.ok()) break;
            if (player == 1)
                character1_.store(character);
            else if (player == 2)
                character2_.store(character);
            // A player number other than 1 or 2 is only logged.
            g2d::debugLog("character selection received (%i, %i)\n", player, character);
            // Only player 1 sends the start state, and only once both characters are known, so
            // exactly one side is the state source.
            if (character1_.load() != -1 && character2_.load() != -1 && localPlayer_.load() == 1) sendState();
            return;
        }
        case kMsgPause:
            peerPaused_.store(true);
            // The transport is paused unless the local emulator is already paused.
            if (!Emulator::getInstance()->isPaused()) NetplayTransport::getInstance()->pause();
            return;
        case kMsgResume:
            peerPaused_.store(false);
            // Resuming waits for an interrupted connection, just as CONNECTION_RESUMED waits for
            // peerPaused_; both must be clear before the transport resumes.
            if (!interrupted_.load()) NetplayTransport::getInstance()->resume();
            return;
        case kMsgDifficulty:
            if (!field(difficulty_)) break;
            g2d::debugLog("difficulty received (%i)\n", difficulty_.load());
            return;
        case kMsgReady:
            peerReady_.store(true);
            g2d::debugLog("peer is ready to start");
            return;
        // Unknown types, and stage, character or difficulty messages that stop short, all fall
        // through to the warning.
        default:
            break;
    }
    vy::log::warning("%s", "unrecognized misc data received");
}

bool NetplaySession::selectCharacter(int character, bool force) {
    int local = localPlayer_.load();
    int other = local == 1 ? character2_.load() : character1_.load();
    // Unless forced, the opponent's character is refused; for example, as player 1 with
    // character2_ equal to 4, selecting 4 returns false.
    if (!force && character == other) return false;
    (local == 1 ? character1_ : character2_).store(character);
    if (isConnected()) {
        int32_t m[3] = {kMsgCharacter, local, character};
        sendMessage(m, 3);
        // This mirrors the kMsgCharacter branch, so player 1 sends the state whichever side picks
        // last.
        if (character1_.load() != -1 && character2_.load() != -1 && local == 1) sendState();
    }
    return true;
}

void NetplaySession::sendState() {
    // The board writes after the type, within the packet: a state that would not fit is refused
    // by the writer before it writes.
    unsigned char buffer[kPacketSize];
    // Zeroing the buffer means bytes the board leaves unwritten are deterministic.
    std::memset(buffer, 0, sizeof buffer);
    StateWriter out(buffer, sizeof buffer);
    out.u32(uint32_t(kMsgState));
    EmulatorBase* board = Emulator::getInstance()->getBoard();
    // With no board, only the type is sent.
    bool fits = !board || board->saveMPState(out);
    if (!fits || !out.ok()) {
        vy::log::warning("%s", "SaveMPState wrote too much data to buffer!");
        return;
    }
    // Only the bytes actually written, the type plus the board's state, are sent.
    NetplayTransport::getInstance()->sendData(buffer, int(out.offset()));
    // The sender counts as synchronized as soon as the state is sent.
    synchronized_.store(true);
    NetplayTransport::getInstance()->resume();
}

void NetplaySession::onSetupFailed() { Emulator::onMPSetupFailed(); }

void NetplaySession::onPeerExit() { Emulator::onExit(); }

void NetplaySession::sendPacket(const unsigned char* message, int length) {
    // The 4-byte prefix must fit too, so the payload may be at most kPacketSize - 4 bytes.
    if (length < 0 || length + 4 > kPacketSize) {
        vy::log::warning("%s", "oversized rbn packet (out)");
        return;
    }
    // The prefix is the four bytes of "rbn" including its terminating zero; packet_ is one member
    // buffer reused for every outgoing packet.
    std::memcpy(packet_, "rbn", 4);
    if (length > 0) std::memcpy(packet_ + 4, message, size_t(length));
    NetplayTransport::getInstance()->sendPacket(packet_, length + 4);
}

void NetplaySession::pollPackets(RBNPacketSink& sink) {
    int length = 0;
    // Each call takes at most one block from the transport.
    const unsigned char* block = NetplayTransport::getInstance()->receive(&length);
    if (!block || length <= 0) return;
    // Each record: its length (16-bit little-endian, as every stream the peers exchange), then
    // its bytes.
    StateReader in(block, size_t(length));
    while (in.remaining() >= 2) {
        const size_t recordLength = in.u16();
        // A record that claims more than arrived ends the block: nothing past it is read.
        if (recordLength > in.remaining()) {
            vy::log::warning("%s", "truncated rbn record dropped");
            return;
        }
        // Each record is handed over in place, tagged with peerId_, and the reader then moves past
        // it.
        sink.onMsg(peerId_, block + in.offset(), int(recordLength));
        in.skip(recordLength);
    }
}

// ---- Rollback callbacks ----

bool NetplaySession::cbBeginGame(const char*) {
    // Nothing is prepared here; the call only logs and accepts.
    g2d::debugLog("begin game");
    return true;
}

namespace {

// kRunnerRecord is the fixed size of the runner's record, placed after the board's record in each
// slot.
constexpr int kRunnerRecord = Emulator::kRollbackRecordSize;
// Room for the board's rollback record.
constexpr int kBoardRecordRoom = 1024;

// Each byte is folded in turn into a 32-bit hash, xored in and then multiplied, so a change in any
// byte or in their order changes the result.
uint32_t fnv1a(const unsigned char* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 16777619u;
    return h;
}

}  // namespace

// A slot holds the board's stream, which is what the rollback layer is told of, and beside it
// the board's rollback record and the runner's record; the slot's lengths say where each
// begins. The checksum covers all three, so the sync test sees any of them differ.
bool NetplaySession::cbSaveGameState(unsigned char** buffer, int* length, int* checksum, int) {
    NetplaySession* n = getInstance();
    EmulatorBase* board = Emulator::getInstance()->getBoard();
    if (!board || !buffer || !length) return false;
    const int stream = board->getStateLength();
    // The last test keeps need below INT32_MAX, so written + record + kRunnerRecord cannot
    // overflow an int.
    if (stream <= 0 || stream > board->getStateSize() || stream > INT32_MAX - kBoardRecordRoom - kRunnerRecord)
        return false;
    // For example, a stream of 100000 bytes needs 100000 + 1024 + kRunnerRecord bytes in its slot.
    const size_t need = size_t(stream) + kBoardRecordRoom + kRunnerRecord;
    for (StateSlot& slot : n->pool_) {
        if (slot.inUse) continue;
        if (slot.capacity < need) {
            // Sized by the stream's real length; grown only when a larger board is booted.
            std::free(slot.buffer);
            slot.buffer = static_cast<unsigned char*>(std::calloc(need, 1));
            slot.capacity = slot.buffer ? need : 0;
            if (!slot.buffer) return false;
        }
        // The slot is refused unless its address is a multiple of 8.
        if (reinterpret_cast<uintptr_t>(slot.buffer) % 8 != 0) {
            vy::log::warning("%s", "misaligned savestate buffer");
            return false;
        }
        slot.inUse = true;
        *buffer = slot.buffer;
        int written = stream;
        // written starts at the stream's length as the bound, and the board lowers it to what it
        // wrote; a zero or oversized result fails.
        bool ok = board->saveState(slot.buffer, &written, 0, nullptr) && written > 0 && written <= stream;
        int record = ok ? board->saveRollbackRecord(slot.buffer + written, kBoardRecordRoom) : -1;
        ok = ok && record >= 0 && record <= kBoardRecordRoom;
        if (!ok) {
            *length = 0;
            return false;
        }
        // The runner's record sits directly after the board's record, at written + record, which
        // is why the lengths are kept in the slot.
        Emulator::getInstance()->saveRollbackRecord(slot.buffer + written + record);
        slot.streamLength = written;
        slot.recordLength = record;
        *length = written;
        // The hash covers written + record + kRunnerRecord bytes; the unused rest of the board's
        // room is not included.
        if (checksum) *checksum = int32_t(fnv1a(slot.buffer, size_t(written + record + kRunnerRecord)));
        return true;
    }
    // This is reached when every slot is in use.
    vy::log::warning("%s", "ran out of savestate buffers");
    return false;
}

bool NetplaySession::cbLoadGameState(unsigned char* buffer, int length) {
    EmulatorBase* board = Emulator::getInstance()->getBoard();
    if (!board || !buffer) return false;
    for (const StateSlot& slot : getInstance()->pool_) {
        // The slot is found by pointer, and it supplies the record lengths that the rollback layer
        // does not keep.
        if (slot.buffer != buffer) continue;
        // The rollback layer was given only the stream's length, so any other length is refused.
        if (length != slot.streamLength) return false;
        if (!board->loadState(buffer, slot.streamLength, 0, nullptr)) return false;
        board->loadRollbackRecord(buffer + slot.streamLength, slot.recordLength);
        Emulator::getInstance()->loadRollbackRecord(buffer + slot.streamLength + slot.recordLength);
        return true;
    }
    // Not one of the glue's own buffers: a bare stream.
    return board->loadState(buffer, length, 0, nullptr);
}

bool NetplaySession::cbLogGameState(char*, unsigned char*, int) {
    // Nothing is logged beyond this line; the label and buffer are ignored.
    g2d::debugLog("log game state");
    return true;
}

void NetplaySession::cbFreeBuffer(void* buffer) {
    if (!buffer) return;
    for (StateSlot& slot : getInstance()->pool_) {
        if (slot.buffer == buffer) {
            // The memory stays with the slot for reuse by a later save; only releaseStatePool
            // frees it.
            slot.inUse = false;
            return;
        }
    }
    // A pointer not found in the pool is not freed here.
    vy::log::warning("%s", "rbn buffer got away!");
}

bool NetplaySession::cbAdvanceFrame(int) {
    // The frame was run before: the watchers update their memory but report nothing again.
    NetplaySession* n = getInstance();
    // exchange returns the earlier value, so only the outermost call clears resimulating_, and
    // nested calls leave it set.
    bool outer = !n->resimulating_.exchange(true);
    Emulator::getInstance()->advanceFrame();
    if (outer) n->resimulating_.store(false);
    return true;
}

bool NetplaySession::cbOnEvent(RBNEventRecord* e) {
    // A null event is ignored, and every event is accepted.
    if (!e) return true;
    NetplaySession* n = getInstance();
    switch (e->code) {
        case RBN_EVENTCODE_CONNECTED_TO_PEER:
            g2d::debugLog("rbn: connected to peer");
            break;
        case RBN_EVENTCODE_SYNCHRONIZING_WITH_PEER: {
            int total = e->u.synchronizing.total;
            // Zero totals print 0; for example, a count of 3 out of a total of 4 prints 75%.
            g2d::debugLog("rbn: synchronizing with peer %i%%\n", total ? e->u.synchronizing.count * 100 / total : 0);
            break;
        }
        case RBN_EVENTCODE_SYNCHRONIZED_WITH_PEER:
            g2d::debugLog("rbn: synchronized with peer");
            break;
        case RBN_EVENTCODE_RUNNING:
            g2d::debugLog("rbn: running");
            n->running_.store(true);
            break;
        case RBN_EVENTCODE_DISCONNECTED_FROM_PEER:
            g2d::debugLog("rbn: disconnected from peer");
            // This runs inside an rbn call, so callDepth_ is above zero and the session is closed
            // after that call returns.
            n->onDisconnected(true);
            break;
        case RBN_EVENTCODE_TIMESYNC:
            g2d::debugLog("rbn: timesync %i frames\n", e->u.timesync.frames_ahead);
            // For example, being 3 frames ahead sets 2 delay frames.
            Emulator::getInstance()->setDelayFrames(e->u.timesync.frames_ahead - 1);
            break;
        case RBN_EVENTCODE_CONNECTION_INTERRUPTED:
            n->interrupted_.store(true);
            g2d::debugLog("rbn: interrupted");
            // The flag makes a peer's kMsgResume leave the transport paused until the connection
            // is back.
            NetplayTransport::getInstance()->pause();
            break;
        case RBN_EVENTCODE_CONNECTION_RESUMED:
            n->interrupted_.store(false);
            g2d::debugLog("rbn: resumed");
            // The transport stays paused while the peer's own pause is still in force.
            if (!n->peerPaused_.load()) NetplayTransport::getInstance()->resume();
            break;
        default:
            break;
    }
    return true;
}

void NetplaySession::releaseStatePool() {
    // Every slot is freed and reset, including any still marked in use.
    for (StateSlot& slot : pool_) {
        std::free(slot.buffer);
        slot = StateSlot();
    }
}

size_t NetplaySession::statePoolBytes() const {
    size_t n = 0;
    // This sums allocated capacity, not the bytes of the states stored.
    for (const StateSlot& slot : pool_) n += slot.capacity;
    return n;
}

int NetplaySession::statePoolInUse() const {
    int n = 0;
    // This counts the slots the rollback layer has not yet freed.
    for (const StateSlot& slot : pool_) n += slot.inUse ? 1 : 0;
    return n;
}
