/*
 * Runs a networked rollback session: local input goes into the sync layer, which predicts and
 * replays frames, and one UdpProtocol endpoint per player slot trades inputs with a remote peer.
 * Packets reach onPacket through the Udp callback and go to the endpoint whose peer id matches.
 * idle then drains endpoint events, feeding remote inputs to the sync layer and raising session
 * events through the callbacks. _local_connect_status is shared with the sync layer and the
 * endpoints; it records, per queue, whether the player is disconnected and the last frame whose
 * input is known. Input is refused until every started endpoint has synchronized, which
 * checkInitialSync detects and reports with a running event.
 */
#include "Emulator/RBN/lib/RBNLib/backends/p2p.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {
// Frames to wait after a time-sync event before idle may send the next one.
const int RECOMMENDATION_INTERVAL = 60;
const int DEFAULT_DISCONNECT_TIMEOUT = 5000;
const int DEFAULT_DISCONNECT_NOTIFY_START = 750;
// Prediction depth handed to the sync layer in the constructor.
const int PEER_PREDICTION_FRAMES = 24;
}  // namespace

// cb is copied into _callbacks by value, so the caller's struct does not need to outlive the
// session.
Peer2PeerBackend::Peer2PeerBackend(RBNSessionCallbacks* cb, const char* gamename, uint16_t localport,
                                   int num_players, int input_size, RBNTransport* transport)
    : _callbacks(*cb),
      _sync(_local_connect_status),
      _endpoints(nullptr),
      _synchronizing(true),
      _num_players(num_players),
      _input_size(input_size),
      _next_recommended_sleep(0),
      _disconnect_timeout(DEFAULT_DISCONNECT_TIMEOUT),
      _disconnect_notify_start(DEFAULT_DISCONNECT_NOTIFY_START) {
    Sync::Config config;
    // Zeroed first so any config field not set below starts at zero.
    std::memset(&config, 0, sizeof(config));
    config.callbacks = _callbacks;
    config.num_prediction_frames = PEER_PREDICTION_FRAMES;
    config.num_players = num_players;
    config.input_size = input_size;
    _sync.init(config);

    // A null transport falls back to rbnGetTransport(). Udp registers with _poll and calls this
    // object back through onMsg.
    _udp.init(localport, &_poll, this, transport ? transport : rbnGetTransport());

    // Every slot gets an endpoint, local players included. Slots never passed to addRemotePlayer
    // stay uninitialized, and isInitialized is how the rest of this class tells remote queues from
    // local ones.
    _endpoints = new UdpProtocol[_num_players];
    _callbacks.begin_game(gamename);
}

Peer2PeerBackend::~Peer2PeerBackend() {
    delete[] _endpoints;
}

// Setting _synchronizing back to true blocks local input until this peer has synchronized too,
// even if the session was already running. The endpoint gets the timeouts stored so far, so setter
// calls made before the player was added still apply.
void Peer2PeerBackend::addRemotePlayer(uint32_t peer_id, int queue) {
    _synchronizing = true;
    _endpoints[queue].init(&_udp, _poll, queue, peer_id, _local_connect_status, _input_size);
    _endpoints[queue].setDisconnectTimeout(_disconnect_timeout);
    _endpoints[queue].setDisconnectNotifyStart(_disconnect_notify_start);
    // Starts the handshake. Its progress comes back as Synchronizing and Synchronized events,
    // which idle drains.
    _endpoints[queue].synchronize();
}

int32_t Peer2PeerBackend::idle(int timeout) {
    // While the sync layer is replaying, idle returns at once without pumping the network or
    // touching any endpoint.
    if (_sync.inRollback()) {
        return RBN_OK;
    }
    // Pumping first turns freshly received messages into endpoint events before they are drained.
    _poll.pump();
    pollUdpProtocolEvents();

    // Runs after the new remote inputs have been added, so the sync layer sees them in this same
    // call.
    _sync.checkSimulation(timeout);

    // Notify the endpoints of our frame, which they use for the frame advantage.
    int current_frame = _sync.getFrameCount();
    for (int i = 0; i < _num_players; i++) {
        _endpoints[i].setLocalFrameNumber(current_frame);
    }

    // Every connected player's input is known up to the smallest of their last frames.
    int total_min_confirmed = -1;
    // any records whether at least one player is still connected; if none is, the confirmed frame
    // is left as it was. Example: last frames 10 and 7 with a disconnected third player at 3 give
    // 7.
    bool any = false;
    for (int i = 0; i < _num_players; i++) {
        if (!_local_connect_status[i].disconnected) {
            if (!any || _local_connect_status[i].last_frame < total_min_confirmed) {
                total_min_confirmed = _local_connect_status[i].last_frame;
            }
            any = true;
        }
    }
    if (any) {
        _sync.setLastConfirmedFrame(total_min_confirmed);
    }

    // Once an event fires at frame 100, no other is sent until the frame passes 160. While no
    // endpoint recommends a delay, the check repeats on every call.
    if (current_frame > _next_recommended_sleep) {
        int interval = 0;
        for (int i = 0; i < _num_players; i++) {
            if (_endpoints[i].isInitialized()) {
                // The largest recommendation among started endpoints is the one reported; local
                // slots are skipped.
                interval = std::max(interval, _endpoints[i].recommendFrameDelay());
            }
        }
        if (interval > 0) {
            RBNEventRecord info;
            std::memset(&info, 0, sizeof(info));
            info.code = RBN_EVENTCODE_TIMESYNC;
            info.u.timesync.frames_ahead = interval;
            _callbacks.on_event(&info);
            _next_recommended_sleep = current_frame + RECOMMENDATION_INTERVAL;
        }
    }
    // Any nonzero timeout sleeps a fixed 1 ms, whatever its value. advanceFrame passes 0, so it
    // never sleeps.
    if (timeout) {
        usleep(1000);
    }
    return RBN_OK;
}

// Drains every pending sync event into onSyncEvent, which ignores them unless a subclass overrides
// it.
void Peer2PeerBackend::pollSyncEvents() {
    Sync::Event e;
    while (_sync.getEvent(e)) {
        onSyncEvent(e);
    }
}

void Peer2PeerBackend::pollUdpProtocolEvents() {
    UdpProtocol::Event evt;
    for (int i = 0; i < _num_players; i++) {
        // isInitialized is checked on every pass, so the uninitialized slots of local players are
        // skipped.
        while (_endpoints[i].isInitialized() && _endpoints[i].getEvent(evt)) {
            onEndpointEvent(evt, i);
        }
    }
}

// Turns one endpoint event into a session event for the player whose queue it came from.
void Peer2PeerBackend::onEndpointEvent(UdpProtocol::Event& evt, int queue) {
    RBNPlayerHandle handle = queueToPlayerHandle(queue);
    RBNEventRecord info;
    // Zeroed so that union fields a case does not set read as zero.
    std::memset(&info, 0, sizeof(info));

    switch (evt.type) {
    case UdpProtocol::Event::Connected:
        info.code = RBN_EVENTCODE_CONNECTED_TO_PEER;
        info.u.connected.player = handle;
        _callbacks.on_event(&info);
        break;
    case UdpProtocol::Event::Synchronizing:
        info.code = RBN_EVENTCODE_SYNCHRONIZING_WITH_PEER;
        info.u.synchronizing.player = handle;
        info.u.synchronizing.count = evt.u.synchronizing.count;
        info.u.synchronizing.total = evt.u.synchronizing.total;
        _callbacks.on_event(&info);
        break;
    case UdpProtocol::Event::Synchronized:
        info.code = RBN_EVENTCODE_SYNCHRONIZED_WITH_PEER;
        info.u.synchronized.player = handle;
        _callbacks.on_event(&info);
        // Each Synchronized event rechecks whether every started endpoint is now synchronized.
        checkInitialSync();
        break;
    case UdpProtocol::Event::NetworkInterrupted:
        info.code = RBN_EVENTCODE_CONNECTION_INTERRUPTED;
        info.u.connection_interrupted.player = handle;
        info.u.connection_interrupted.disconnect_timeout = evt.u.network_interrupted.disconnect_timeout;
        _callbacks.on_event(&info);
        break;
    case UdpProtocol::Event::NetworkResumed:
        info.code = RBN_EVENTCODE_CONNECTION_RESUMED;
        info.u.connection_resumed.player = handle;
        _callbacks.on_event(&info);
        break;
    case UdpProtocol::Event::Input:
        // Input from a queue already marked disconnected is ignored, so its last_frame stays at
        // the cut frame set in disconnectPlayerQueue.
        if (!_local_connect_status[queue].disconnected) {
            GameInput& input = evt.u.input.input;
            // A peer's input that would break the queue's order or size is not taken.
            if (!_sync.acceptsRemoteInput(queue, input)) {
                rbnLog("refusing input frame %d from queue %d.\n", input.frame, queue);
                break;
            }
            _sync.addRemoteInput(queue, input);
            // The frame it was stored as; a dropped input (after a delay change) adds none.
            if (input.frame != GameInput::NullFrame) {
                _local_connect_status[queue].last_frame = input.frame;
            }
        }
        break;
    case UdpProtocol::Event::Disconnected:
        // Goes through the public path; if the queue is already disconnected, that returns an
        // error, which is ignored here.
        disconnectPlayer(handle);
        break;
    default:
        break;
    }
}

// The handle is player_num itself and the queue is one less; for example, player_num 2 gives queue
// 1 and handle 2. Local players only get a handle, and their endpoint stays uninitialized.
int32_t Peer2PeerBackend::addPlayer(RBNPlayerInfo* player, RBNPlayerHandle* handle) {
    int queue = player->player_num - 1;
    if (player->player_num < 1 || player->player_num > _num_players) {
        return RBN_ERRORCODE_PLAYER_OUT_OF_RANGE;
    }
    *handle = queueToPlayerHandle(queue);

    if (player->type == RBN_PLAYERTYPE_REMOTE) {
        addRemotePlayer(player->peer_id, queue);
    }
    return RBN_OK;
}

int32_t Peer2PeerBackend::addLocalInput(RBNPlayerHandle player, const void* values, int size) {
    int queue;
    GameInput input;
    int32_t result;

    if (_sync.inRollback()) {
        return RBN_ERRORCODE_IN_ROLLBACK;
    }
    if (_synchronizing) {
        return RBN_ERRORCODE_NOT_SYNCHRONIZED;
    }

    result = playerHandleToQueue(player, &queue);
    if (result != RBN_OK) {
        return result;
    }

    // Starts as NullFrame. The check below relies on the sync layer writing in the frame it stored
    // the input at, or leaving NullFrame when the input was dropped.
    input.init(-1, static_cast<const uint8_t*>(values), size);

    // Feed the input for the current frame into the synchronization layer.
    if (!_sync.addLocalInput(queue, input)) {
        // When the sync layer refuses the input, nothing is recorded or sent.
        return RBN_ERRORCODE_PREDICTION_THRESHOLD;
    }

    if (input.frame != GameInput::NullFrame) {
        // The input went into the queue (not dropped after a delay change): send it.
        _local_connect_status[queue].last_frame = input.frame;
        // Sent to each started endpoint, that is, to each remote peer.
        for (int i = 0; i < _num_players; i++) {
            if (_endpoints[i].isInitialized()) {
                _endpoints[i].sendInput(input);
            }
        }
    }
    return RBN_OK;
}

// disconnect_flags is optional; when given, it receives the flags returned by synchronizeInputs.
int32_t Peer2PeerBackend::synchronizeInput(void* values, int size, int* disconnect_flags) {
    if (_synchronizing) {
        return RBN_ERRORCODE_NOT_SYNCHRONIZED;
    }
    int flags = _sync.synchronizeInputs(values, size);
    if (disconnect_flags) {
        *disconnect_flags = flags;
    }
    return RBN_OK;
}

// The frame is incremented before idle runs, so the endpoints are told the new frame number.
// idle(0) does not sleep, and pending sync events are drained afterwards.
int32_t Peer2PeerBackend::advanceFrame() {
    _sync.incrementFrame();
    idle(0);
    pollSyncEvents();
    return RBN_OK;
}

int32_t Peer2PeerBackend::disconnectPlayer(RBNPlayerHandle player) {
    int queue;
    int32_t result = playerHandleToQueue(player, &queue);
    if (result != RBN_OK) {
        return result;
    }

    // A second disconnect of the same player returns an error and changes nothing.
    if (_local_connect_status[queue].disconnected) {
        return RBN_ERRORCODE_PLAYER_DISCONNECTED;
    }

    // An uninitialized endpoint means the handle belongs to a local player.
    if (!_endpoints[queue].isInitialized()) {
        int current_frame = _sync.getFrameCount();
        // The local player leaving: every peer is cut off at the current frame.
        for (int i = 0; i < _num_players; i++) {
            if (_endpoints[i].isInitialized()) {
                disconnectPlayerQueue(i, current_frame);
            }
        }
    } else {
        // A remote player is cut at the last frame whose input was received from it.
        disconnectPlayerQueue(queue, _local_connect_status[queue].last_frame);
    }
    return RBN_OK;
}

// Marks the queue disconnected at syncto and rolls the simulation back if the game has already run
// past it. Example: at frame 50 with syncto 45, a first incorrect frame of 42 seeks to 42, while
// -1 or 47 seeks to 45. With syncto at or above 50, there is no rollback.
void Peer2PeerBackend::disconnectPlayerQueue(int queue, int syncto) {
    int framecount = _sync.getFrameCount();

    _endpoints[queue].disconnect();

    _local_connect_status[queue].disconnected = true;
    _local_connect_status[queue].last_frame = syncto;

    if (syncto < framecount) {
        // A wrong prediction found in the same poll may lie before the cut; the rollback
        // then starts there, so both are corrected at once.
        int seek = syncto;
        int incorrect = _sync.firstIncorrectFrame();
        if (incorrect >= 0 && incorrect < seek) {
            seek = incorrect;
        }
        _sync.adjustSimulation(seek);
    }

    RBNEventRecord info;
    std::memset(&info, 0, sizeof(info));
    info.code = RBN_EVENTCODE_DISCONNECTED_FROM_PEER;
    info.u.disconnected.player = queueToPlayerHandle(queue);
    _callbacks.on_event(&info);

    // Disconnected queues are skipped by checkInitialSync, so a peer dropping during the handshake
    // no longer holds back the running event.
    checkInitialSync();
}

int32_t Peer2PeerBackend::getNetworkStats(RBNNetworkStatsRecord* stats, RBNPlayerHandle player) {
    int queue;
    int32_t result = playerHandleToQueue(player, &queue);
    if (result != RBN_OK) {
        return result;
    }
    // Zeroed before the endpoint fills it, so any field the endpoint leaves alone reads as zero.
    std::memset(stats, 0, sizeof(*stats));
    _endpoints[queue].getNetworkStats(stats);
    return RBN_OK;
}

int32_t Peer2PeerBackend::logv(const char* fmt, va_list list) {
    rbnLibraryLogv(fmt, list);
    return RBN_OK;
}

int32_t Peer2PeerBackend::setFrameDelay(RBNPlayerHandle player, int delay) {
    int queue;
    int32_t result = playerHandleToQueue(player, &queue);
    if (result != RBN_OK) {
        return result;
    }
    // Out-of-range handles return above without changing any delay.
    _sync.setFrameDelay(queue, delay);
    return RBN_OK;
}

int32_t Peer2PeerBackend::setDisconnectTimeout(int timeout) {
    // Stored for endpoints started later, and also pushed to the ones already started.
    _disconnect_timeout = timeout;
    for (int i = 0; i < _num_players; i++) {
        if (_endpoints[i].isInitialized()) {
            _endpoints[i].setDisconnectTimeout(_disconnect_timeout);
        }
    }
    return RBN_OK;
}

int32_t Peer2PeerBackend::setDisconnectNotifyStart(int timeout) {
    _disconnect_notify_start = timeout;
    for (int i = 0; i < _num_players; i++) {
        if (_endpoints[i].isInitialized()) {
            _endpoints[i].setDisconnectNotifyStart(_disconnect_notify_start);
        }
    }
    return RBN_OK;
}

// Valid handles run from 1 to _num_players. With 2 players, handle 0 fails the first test, and
// handle 3 gives offset 2, which fails the second.
int32_t Peer2PeerBackend::playerHandleToQueue(RBNPlayerHandle player, int* queue) {
    int offset = static_cast<int>(player) - 1;
    if (player < 1 || offset >= _num_players) {
        return RBN_ERRORCODE_INVALID_PLAYER_HANDLE;
    }
    *queue = offset;
    return RBN_OK;
}

// The message goes to the first endpoint that reports handling this peer id; packets from
// unmatched peers are dropped.
void Peer2PeerBackend::onPacket(uint32_t peer_id, const uint8_t* msg, int len) {
    for (int i = 0; i < _num_players; i++) {
        if (_endpoints[i].handlesMsg(peer_id)) {
            _endpoints[i].onMsg(msg, len);
            return;
        }
    }
}

// Local slots (uninitialized endpoints) and disconnected queues do not block. Because
// _synchronizing is cleared afterwards, the running event is sent once per synchronizing phase.
void Peer2PeerBackend::checkInitialSync() {
    if (_synchronizing) {
        // Check to see if everyone is now synchronized.  If so, go ahead and tell the client
        // that we're ok to accept input.
        for (int i = 0; i < _num_players; i++) {
            if (_endpoints[i].isInitialized() && !_endpoints[i].isSynchronized() &&
                !_local_connect_status[i].disconnected) {
                return;
            }
        }

        RBNEventRecord info;
        std::memset(&info, 0, sizeof(info));
        info.code = RBN_EVENTCODE_RUNNING;
        _callbacks.on_event(&info);
        _synchronizing = false;
    }
}
