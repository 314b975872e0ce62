/*
 * Runs the rollback protocol with one peer over the shared Udp shim. After init, synchronize sends
 * sync requests that carry random nonces. Five echoed replies move the endpoint to Running and
 * record the peer's magic number, which every later non-sync message must carry. While running,
 * sendInput queues local inputs and sends every unacknowledged one delta-compressed, onMsg decodes
 * the peer's inputs into events and drops pending frames the peer has acknowledged, and pollLoop
 * drives resends, quality reports, keep-alives and the disconnect timers. The session takes the
 * results as events through getEvent.
 */
#include "Emulator/RBN/lib/RBNLib/network/udp_proto.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Emulator/RBN/lib/RBNLib/bitvector.h"

namespace {

// updateNetworkStats adds this to every packet to count wire overhead: a 20-byte IPv4 header plus
// an 8-byte UDP header.
const int UDP_HEADER_SIZE = 28;   // IP + UDP header
// synchronize sets roundtrips_remaining to this, and each matching sync reply counts it down.
const int NUM_SYNC_PACKETS = 5;
// Every interval is in milliseconds of the transport clock and is compared with now() in pollLoop.
const uint32_t SYNC_RETRY_INTERVAL = 2000;
const uint32_t SYNC_FIRST_RETRY_INTERVAL = 500;
const uint32_t RUNNING_RETRY_INTERVAL = 200;
const uint32_t KEEP_ALIVE_INTERVAL = 200;
const uint32_t QUALITY_REPORT_INTERVAL = 1000;
const uint32_t NETWORK_STATS_INTERVAL = 1000;
const uint32_t UDP_SHUTDOWN_TIMER = 5000;

// Offset of the compressed bits within an input message.
const int kInputBitsOffset = 30;

// Keeps the low 16 bits of std::rand, so the magic number and the sync nonces stay below 65536.
uint16_t randomValue() {
    return static_cast<uint16_t>(std::rand() & 0xffff);
}

}  // namespace

// Every tracked input starts with frame -1 and size 1. sendPendingOutput, validInputStream and
// onInput all read a negative frame as "nothing yet".
UdpProtocol::UdpProtocol() {
    std::memset(&_state, 0, sizeof(_state));
    std::memset(&_last_sent_input, 0, sizeof(_last_sent_input));
    _last_sent_input.init(-1, nullptr, 1);
    _last_received_input.init(-1, nullptr, 1);
    _last_acked_input.init(-1, nullptr, 1);
}

UdpProtocol::~UdpProtocol() = default;

uint32_t UdpProtocol::now() const {
    return _udp ? _udp->transport()->getTimeMilliseconds() : 0;
}

// Must run before synchronize. Until _udp is set, sendInput, pollLoop and synchronize do nothing,
// and now() returns 0.
void UdpProtocol::init(Udp* udp, Poll& poll, int queue, uint32_t peer_id, ConnectStatus* status, int input_size) {
    _udp = udp;
    _queue = queue;
    _local_connect_status = status;
    _peer_id = peer_id;
    _input_size = input_size;

    poll.registerLoop(this);

    // Zero is avoided because onSyncRequest reads a remote magic of zero as not yet learned.
    do {
        _magic_number = randomValue();
    } while (_magic_number == 0);
}

// Only while Running is the input queued and fed to time sync. In other states this still sends
// whatever is pending, along with the ack, the disconnect bit and the connect status.
void UdpProtocol::sendInput(const GameInput& input) {
    if (_udp) {
        if (_current_state == Running) {
            // Keep the recent frame advantages for the time sync.
            _timesync.advance_frame(input, _local_frame_advantage, _remote_frame_advantage);

            if (_pending_output.full()) {
                // A peer that acknowledges nothing for this long is not playing: treat it as
                // gone rather than overrunning the queue of unacknowledged inputs.
                log("pending output full, disconnecting the peer.\n");
                // The flag makes sure the overflow, pollLoop's timeout and the peer's own request
                // together queue Disconnected only once.
                if (!_disconnect_event_sent) {
                    queueEvent(Event(Event::Disconnected));
                    _disconnect_event_sent = true;
                }
                // Returns without queuing or sending, so this input is dropped.
                return;
            }
            _pending_output.push(input);
        }
        sendPendingOutput();
    }
}

// Encodes each pending frame as its changes from the frame before. Every changed bit writes a 1,
// the new value and the bit index as a nibblet, and a 0 ends the frame. For example, if only bit 3
// turned off and bit 9 turned on, the frame is 1,0,3 then 1,1,9 then 0.
void UdpProtocol::sendPendingOutput() {
    UdpMsg message(UdpMsg::Input);
    UdpMsg* msg = &message;
    int offset = 0;

    if (_pending_output.size()) {
        // Diffs start from the last frame the peer acknowledged, which is the state the first
        // pending frame follows.
        GameInput last = _last_acked_input;
        uint8_t* bits = msg->u.input.bits;

        msg->u.input.start_frame = _pending_output.front().frame;
        msg->u.input.input_size = static_cast<uint8_t>(_pending_output.front().size);

        // Pending frames follow the acknowledged one with no gap; -1 means nothing has been
        // acknowledged yet.
        RBN_ASSERT(last.frame == -1 || last.frame + 1 == msg->u.input.start_frame);
        for (int j = 0; j < _pending_output.size(); j++) {
            GameInput& current = _pending_output.item(j);
            int frame_start = offset;
            // An unchanged frame costs a single bit, the terminating 0.
            if (std::memcmp(current.bits, last.bits, current.size) != 0) {
                for (int i = 0; i < current.size * 8; i++) {
                    // Each bit index must fit in one nibblet, and that limits the input size.
                    RBN_ASSERT(i < (1 << BITVECTOR_NIBBLE_SIZE));
                    if (current.value(i) != last.value(i)) {
                        BitVector::SetBit(bits, &offset);
                        if (current.value(i)) {
                            BitVector::SetBit(bits, &offset);
                        } else {
                            BitVector::ClearBit(bits, &offset);
                        }
                        BitVector::WriteNibblet(bits, i, &offset);
                    }
                }
            }
            BitVector::ClearBit(bits, &offset);
            if (offset >= MAX_COMPRESSED_BITS) {
                // The rest goes out once the peer has acknowledged the first part.
                offset = frame_start;
                break;
            }
            // Only frames that fit move last forward, so the next diff and _last_sent_input match
            // what actually went out.
            last = _last_sent_input = current;
        }
    } else {
        // With nothing pending, the message still goes out with no bits and carries the ack, the
        // disconnect bit and the connect status.
        msg->u.input.start_frame = 0;
        msg->u.input.input_size = 0;
    }
    // Acknowledges the last frame received; the peer then drops every pending frame numbered below
    // it.
    msg->setDisconnectAck(_current_state == Disconnected, _last_received_input.frame);
    msg->u.input.num_bits = static_cast<uint16_t>(offset);

    RBN_ASSERT(offset < MAX_COMPRESSED_BITS);
    for (int i = 0; i < UDP_MSG_MAX_PLAYERS; i++) {
        msg->u.input.peer_connect_status[i] = _local_connect_status[i].pack();
    }

    sendMsg(msg);
}

// Acks travel on input messages, so acknowledging means sending the pending output again.
void UdpProtocol::sendInputAck() {
    sendPendingOutput();
}

bool UdpProtocol::getEvent(Event& e) {
    if (_event_queue.size() == 0) {
        return false;
    }
    e = _event_queue.front();
    _event_queue.pop();
    return true;
}

// Always returns true. A zero timestamp means a timer has not started yet, so several of these
// checks fire on the first pass.
bool UdpProtocol::pollLoop(void* cookie) {
    if (!_udp) {
        return true;
    }

    uint32_t now = this->now();
    uint32_t next_interval;

    pumpSendQueue();
    switch (_current_state) {
    case Syncing:
        // While no matching reply has come back, the retry waits 500 ms; after the first one,
        // retries wait 2000 ms.
        next_interval = (_state.sync.roundtrips_remaining == NUM_SYNC_PACKETS) ? SYNC_FIRST_RETRY_INTERVAL
                                                                                 : SYNC_RETRY_INTERVAL;
        // Every send sets _last_send_time, so any outgoing message, not only a sync request,
        // pushes the retry back.
        if (_last_send_time && _last_send_time + next_interval < now) {
            log("No luck syncing after %d ms... Re-queueing sync packet.\n", next_interval);
            sendSyncRequest();
        }
        break;

    case Running:
        // Resends pending output when no input message has arrived for 200 ms. Storing now here
        // limits resends to one per interval instead of one per poll.
        if (!_last_input_packet_recv_time || _last_input_packet_recv_time + RUNNING_RETRY_INTERVAL < now) {
            log("Haven't exchanged packets in a while (last received:%d  last sent:%d).  Resending.\n",
                _last_received_input.frame, _last_sent_input.frame);
            sendPendingOutput();
            _last_input_packet_recv_time = now;
        }

        // ping carries the send time. The peer echoes it as pong, and onQualityReply subtracts it
        // from now to get the round trip.
        if (!_state.running.last_quality_report_time ||
            _state.running.last_quality_report_time + QUALITY_REPORT_INTERVAL < now) {
            UdpMsg msg(UdpMsg::QualityReport);
            msg.u.quality_report.ping = now;
            msg.u.quality_report.frame_advantage = static_cast<int8_t>(_local_frame_advantage);
            sendMsg(&msg);
            _state.running.last_quality_report_time = now;
        }

        if (!_state.running.last_network_stats_interval ||
            _state.running.last_network_stats_interval + NETWORK_STATS_INTERVAL < now) {
            updateNetworkStats();
            _state.running.last_network_stats_interval = now;
        }

        // A keep-alive goes out only when nothing else has been sent for 200 ms. sendMsg then
        // updates _last_send_time, so this fires at most once per interval.
        if (_last_send_time && _last_send_time + KEEP_ALIVE_INTERVAL < now) {
            log("Sending keep alive packet\n");
            UdpMsg msg(UdpMsg::KeepAlive);
            sendMsg(&msg);
        }

        // Warns once after _disconnect_notify_start ms of silence, and the event carries the
        // milliseconds left before disconnection; for example, a timeout of 5000 with notification
        // at 750 gives 4250. onMsg clears the flag and queues NetworkResumed when a message is
        // handled.
        if (_disconnect_timeout && _disconnect_notify_start && !_disconnect_notify_sent &&
            (_last_recv_time + _disconnect_notify_start < now)) {
            log("Endpoint has stopped receiving packets for %d ms.  Sending notification.\n",
                _disconnect_notify_start);
            Event e(Event::NetworkInterrupted);
            e.u.network_interrupted.disconnect_timeout = static_cast<int>(_disconnect_timeout - _disconnect_notify_start);
            queueEvent(e);
            _disconnect_notify_sent = true;
        }

        // After the full timeout, Disconnected is queued once; this check does not change the
        // state.
        if (_disconnect_timeout && (_last_recv_time + _disconnect_timeout < now)) {
            if (!_disconnect_event_sent) {
                log("Endpoint has stopped receiving packets for %d ms.  Disconnecting.\n", _disconnect_timeout);
                queueEvent(Event(Event::Disconnected));
                _disconnect_event_sent = true;
            }
        }
        break;

    case Disconnected:
        // Until the timer runs out, sendInput still sends messages with the disconnect bit set,
        // which tells the peer. Clearing _udp afterwards stops all sending, polling and message
        // handling.
        if (_shutdown_timeout && _shutdown_timeout < now) {
            log("Shutting down udp connection.\n");
            _udp = nullptr;
            _shutdown_timeout = 0;
        }
        break;
    }

    return true;
}

// Starts the 5000 ms shutdown timer that pollLoop checks in the Disconnected state.
void UdpProtocol::disconnect() {
    _current_state = Disconnected;
    _shutdown_timeout = now() + UDP_SHUTDOWN_TIMER;
}

// Each request gets a new nonce, and onSyncReply accepts only a reply that echoes the latest one,
// so late replies to older requests are ignored.
void UdpProtocol::sendSyncRequest() {
    _state.sync.random = randomValue();
    UdpMsg msg(UdpMsg::SyncRequest);
    msg.u.sync_request.random_request = _state.sync.random;
    sendMsg(&msg);
}

// Counts the packet and its bytes for updateNetworkStats and stamps our magic number, which the
// peer checks on every message except sync messages. Needs _udp to be set.
void UdpProtocol::sendMsg(UdpMsg* msg) {
    _packets_sent++;
    _last_send_time = now();
    _bytes_sent += msg->packetSize();

    msg->hdr.magic = _magic_number;
    // With no send latency every message goes out at once.
    _udp->sendTo(_peer_id, reinterpret_cast<const uint8_t*>(msg), msg->packetSize());
}

// Once shut down, the endpoint claims no messages.
bool UdpProtocol::handlesMsg(uint32_t peer_id) const {
    if (!_udp) {
        return false;
    }
    return _peer_id == peer_id;
}

void UdpProtocol::onMsg(const uint8_t* data, int len) {
    // Anything a peer sends is checked before it is read: too short for its header or type,
    // longer than any message, or of a type the protocol does not know, it is dropped.
    if (!data || len < static_cast<int>(sizeof(UdpMsg::hdr)) || len > static_cast<int>(sizeof(UdpMsg))) {
        return;
    }
    UdpMsg message;
    UdpMsg* msg = &message;
    // The target was zeroed on construction, so fields beyond len read as zero.
    std::memcpy(static_cast<void*>(msg), data, len);

    bool handled = false;
    // minimumSize rejects unknown types. For Input it covers only the fixed fields, and onInput
    // checks the bits itself.
    int minimum = UdpMsg::minimumSize(msg->hdr.type);
    if (minimum < 0 || len < minimum) {
        log("dropping malformed message (type %d, %d bytes).\n", msg->hdr.type, len);
    } else if (msg->hdr.type != UdpMsg::SyncRequest && msg->hdr.type != UdpMsg::SyncReply &&
               msg->hdr.magic != _remote_magic_number) {
        // Reached when a non-sync message's magic differs from the one recorded at
        // synchronization.
        log("recv rejecting message of type %d from %u.\n", msg->hdr.type, _peer_id);
    } else {
        switch (msg->hdr.type) {
        case UdpMsg::SyncRequest:
            handled = onSyncRequest(msg, len);
            break;
        case UdpMsg::SyncReply:
            handled = onSyncReply(msg, len);
            break;
        case UdpMsg::Input:
            handled = onInput(msg, len);
            break;
        case UdpMsg::QualityReport:
            handled = onQualityReport(msg, len);
            break;
        case UdpMsg::QualityReply:
            handled = onQualityReply(msg, len);
            break;
        case UdpMsg::KeepAlive:
            handled = onKeepAlive(msg, len);
            break;
        default:
            handled = onInvalid(msg, len);
            break;
        }
    }
    // Only handled messages count as signs of life: they reset the silence timers in pollLoop and
    // end a network interruption.
    if (handled) {
        _last_recv_time = now();
        if (_disconnect_notify_sent && _current_state == Running) {
            queueEvent(Event(Event::NetworkResumed));
            _disconnect_notify_sent = false;
        }
    }
}

bool UdpProtocol::onInvalid(UdpMsg* msg, int len) {
    log("Invalid msg in UdpProtocol (type %d).\n", msg->hdr.type);
    return false;
}

// Echoes the nonce of any sync request, unless a remote magic is already known and this one
// differs. Both peers do this, so each completes its own round trips.
bool UdpProtocol::onSyncRequest(UdpMsg* msg, int len) {
    if (_remote_magic_number != 0 && msg->hdr.magic != _remote_magic_number) {
        log("Ignoring sync request from unknown endpoint (%d != %d).\n", msg->hdr.magic, _remote_magic_number);
        return false;
    }
    UdpMsg reply(UdpMsg::SyncReply);
    reply.u.sync_reply.random_reply = msg->u.sync_request.random_request;
    sendMsg(&reply);
    return true;
}

bool UdpProtocol::onSyncReply(UdpMsg* msg, int len) {
    // After syncing, a stray reply still counts as activity if it carries the peer's magic.
    if (_current_state != Syncing) {
        log("Ignoring SyncReply while not synching.\n");
        return msg->hdr.magic == _remote_magic_number;
    }

    if (msg->u.sync_reply.random_reply != _state.sync.random) {
        log("sync reply %d != %d.  Keep looking...\n", msg->u.sync_reply.random_reply, _state.sync.random);
        return false;
    }

    // Connected is queued only on the first matching reply.
    if (!_connected) {
        queueEvent(Event(Event::Connected));
        _connected = true;
    }

    log("Checking sync state (%d round trips remaining).\n", _state.sync.roundtrips_remaining);
    // The count goes 5, 4, …, and the fifth matching reply brings it to 0. The endpoint then runs,
    // resets the received frame so the first input message sets it, and records the peer's magic
    // from this reply.
    if (--_state.sync.roundtrips_remaining == 0) {
        log("Synchronized!\n");
        queueEvent(Event(Event::Synchronized));
        _current_state = Running;
        _last_received_input.frame = -1;
        _remote_magic_number = msg->hdr.magic;
    } else {
        // Reports progress and asks again; for example, after the second reply the count is 5 − 3
        // = 2.
        Event evt(Event::Synchronizing);
        evt.u.synchronizing.total = NUM_SYNC_PACKETS;
        evt.u.synchronizing.count = NUM_SYNC_PACKETS - static_cast<int>(_state.sync.roundtrips_remaining);
        queueEvent(evt);
        sendSyncRequest();
    }
    return true;
}

// Walks the stream without changing any state, so a bad message is dropped before onInput decodes
// it. Each frame must be a run of triples (1, value, nibblet) ended by a 0, and every nibblet must
// name a bit inside the input. A stream cut off mid-triple or missing its final 0 fails.
bool UdpProtocol::validInputStream(const UdpMsg* msg) const {
    int numBits = msg->u.input.num_bits;
    // An empty stream carries only the ack and the connect status.
    if (!numBits) {
        return true;
    }
    int isize = msg->u.input.input_size;
    // The peer plays with the same input size; anything else would not fit the queues.
    if (isize != _input_size || isize < 1 || isize > GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS) {
        return false;
    }
    int start = msg->u.input.start_frame;
    if (start < 0) {
        return false;
    }
    // Frames come in order: a stream that starts past the next expected frame left a gap.
    if (_last_received_input.frame >= 0 && start > _last_received_input.frame + 1) {
        return false;
    }
    const uint8_t* bits = msg->u.input.bits;
    int offset = 0;
    while (offset < numBits) {
        for (;;) {
            if (offset >= numBits) return false;
            if (!BitVector::ReadBit(bits, &offset)) break;
            // A set bit must be followed by a value bit and a full nibblet, all within num_bits.
            if (offset + 1 + BITVECTOR_NIBBLE_SIZE > numBits) return false;
            BitVector::ReadBit(bits, &offset);
            int button = BitVector::ReadNibblet(bits, &offset);
            if (button >= isize * 8) return false;
        }
    }
    return true;
}

// Checks the message first. It then applies the peer's disconnect request or connect statuses,
// turns new frames into Input events, and drops the pending output the peer acknowledged.
bool UdpProtocol::onInput(UdpMsg* msg, int len) {
    // The bits the message claims must all be inside what arrived, and form a valid stream.
    if (len < kInputBitsOffset + (msg->u.input.num_bits + 7) / 8 || !validInputStream(msg)) {
        log("dropping malformed input message.\n");
        return false;
    }

    // The peer told us it's disconnecting.
    if (msg->disconnectRequested()) {
        // Skipped while we are disconnecting ourselves; otherwise the event is queued only once.
        if (_current_state != Disconnected && !_disconnect_event_sent) {
            log("Disconnecting endpoint on remote request.\n");
            queueEvent(Event(Event::Disconnected));
            _disconnect_event_sent = true;
        }
    } else {
        // The statuses sent by a disconnecting peer are not taken.
        for (int i = 0; i < UDP_MSG_MAX_PLAYERS; i++) {
            _peer_connect_status[i] = ConnectStatus::unpack(msg->u.input.peer_connect_status[i]);
        }
    }

    int numBits = msg->u.input.num_bits;
    if (numBits) {
        int offset = 0;
        const uint8_t* bits = msg->u.input.bits;
        int currentFrame = msg->u.input.start_frame;

        _last_received_input.size = msg->u.input.input_size;
        // On the first input after sync the frame is -1, so it is set to one before start_frame
        // and the first frame is used.
        if (_last_received_input.frame < 0) {
            _last_received_input.frame = msg->u.input.start_frame - 1;
        }
        while (offset < numBits) {
            RBN_ASSERT(currentFrame <= (_last_received_input.frame + 1));
            // Frames at or below the last received one were already taken, and are decoded only to
            // move past them. For example, with last 10 and start 8, frames 8 to 10 are skipped
            // and frames from 11 on are used.
            bool useInputs = currentFrame == _last_received_input.frame + 1;
            // Frames far past the local one, or more than the event ring takes now, wait
            // for a later message: the acknowledgement tells the peer to send them again.
            if (useInputs && (currentFrame > _local_frame + kMaxFramesAhead ||
                              _event_queue.size() >= UDP_MSG_MAX_EVENTS - 8)) {
                // The rest stays unread, and the ack below still trims the pending output.
                break;
            }

            while (BitVector::ReadBit(bits, &offset)) {
                int on = BitVector::ReadBit(bits, &offset);
                int button = BitVector::ReadNibblet(bits, &offset);
                if (useInputs) {
                    if (on) {
                        _last_received_input.set(button);
                    } else {
                        _last_received_input.clear(button);
                    }
                }
            }
            RBN_ASSERT(offset <= numBits);

            if (useInputs) {
                RBN_ASSERT(currentFrame == _last_received_input.frame + 1);
                _last_received_input.frame = currentFrame;

                // Each new frame becomes an Input event carrying a copy of the input built up so
                // far.
                Event evt(Event::Input);
                evt.u.input.input = _last_received_input;
                queueEvent(evt);
            } else {
                log("Skipping past frame:(%d) current is %d.\n", currentFrame, _last_received_input.frame);
            }

            currentFrame++;
        }
    }
    // Get rid of our buffered input
    int ack = msg->ackFrame();
    // Frames below the ack are finished, and the last one popped becomes the base for the next
    // diff in sendPendingOutput. For example, ack 12 with pending frames 9 to 14 pops 9, 10 and 11
    // and keeps 12 to 14.
    while (_pending_output.size() && _pending_output.front().frame < ack) {
        log("Throwing away pending output frame %d\n", _pending_output.front().frame);
        _last_acked_input = _pending_output.front();
        _pending_output.pop();
    }
    // Restarts the 200 ms resend timer in pollLoop.
    _last_input_packet_recv_time = now();
    return true;
}

// Echoes the report's timestamp so the peer can time the round trip, and keeps the peer's frame
// advantage for time sync.
bool UdpProtocol::onQualityReport(UdpMsg* msg, int len) {
    UdpMsg reply(UdpMsg::QualityReply);
    reply.u.quality_reply.pong = msg->u.quality_report.ping;
    sendMsg(&reply);

    _remote_frame_advantage = msg->u.quality_report.frame_advantage;
    return true;
}

bool UdpProtocol::onQualityReply(UdpMsg* msg, int len) {
    // The subtraction is unsigned, so the result stays right across a wrap of the 32-bit clock as
    // long as the round trip is short.
    _round_trip_time = static_cast<int>(now() - msg->u.quality_reply.pong);
    return true;
}

bool UdpProtocol::onKeepAlive(UdpMsg* msg, int len) {
    return true;
}

// kbps is refreshed by pollLoop at most once per second; the receive queue length is always
// reported as 0.
void UdpProtocol::getNetworkStats(RBNNetworkStatsRecord* s) {
    s->send_queue_len = _pending_output.size();
    s->recv_queue_len = 0;
    s->ping = _round_trip_time;
    s->kbps_sent = _kbps_sent;
    s->local_frames_behind = _local_frame_advantage;
    s->remote_frames_behind = _remote_frame_advantage;
}

void UdpProtocol::setLocalFrameNumber(int localFrame) {
    // The peer's frame now: the last one received plus the frames it ran during the
    // measured reply time.
    // In 64 bits: a reply to a report from long ago (or a forged one) makes the reply time
    // huge, and the product and sums would overflow an int. The result is kept within an int.
    int64_t fps = _udp ? _udp->transport()->getFrameRate() : 60;
    // For example, last received 100 at 60 fps with a 50 ms round trip gives 100 + 3000 / 1000 =
    // 103; against local frame 101 the advantage is 2.
    int64_t remoteFrame = int64_t(_last_received_input.frame) + fps * int64_t(_round_trip_time) / 1000;
    int64_t advantage = remoteFrame - int64_t(localFrame);
    advantage = std::min<int64_t>(std::max<int64_t>(advantage, INT32_MIN), INT32_MAX);
    _local_frame_advantage = static_cast<int>(advantage);
    // _local_frame also limits how far ahead onInput accepts frames.
    _local_frame = localFrame;
}

int UdpProtocol::recommendFrameDelay() {
    return _timesync.recommend_frame_wait_duration(false);
}

// Starts the handshake. It needs init first, because without _udp it does nothing.
void UdpProtocol::synchronize() {
    if (_udp) {
        _current_state = Syncing;
        _state.sync.roundtrips_remaining = NUM_SYNC_PACKETS;
        sendSyncRequest();
    }
}

// True while the peer reports player id as connected; frame receives the last frame the peer
// reported for that player.
bool UdpProtocol::getPeerConnectStatus(int id, int* frame) {
    *frame = _peer_connect_status[id].last_frame;
    return !_peer_connect_status[id].disconnected;
}

// Averages the send rate since the first call, counting 28 header bytes per packet. For example,
// 40000 payload bytes in 500 packets over 10 s gives (40000 + 14000) / 10 = 5400 B/s, which is 5
// kbps after truncation.
void UdpProtocol::updateNetworkStats() {
    uint32_t now = this->now();

    if (_stats_start_time == 0) {
        _stats_start_time = now;
    }

    int total_bytes_sent = _bytes_sent + (UDP_HEADER_SIZE * _packets_sent);
    double seconds = static_cast<double>(now - _stats_start_time) / 1000.0;
    // The first update has no elapsed time to divide by.
    if (seconds > 0.0) {
        double Bps = total_bytes_sent / seconds;
        _kbps_sent = static_cast<int>(Bps / 1024);
    }
}

// A full queue drops the event. onInput stops taking frames once the queue is eight slots from
// full, which leaves those slots for other events.
void UdpProtocol::queueEvent(const Event& evt) {
    if (_event_queue.full()) {
        log("event queue full, dropping event %d.\n", evt.type);
        return;
    }
    _event_queue.push(evt);
}

void UdpProtocol::pumpSendQueue() {
    // Messages are sent when made (no send latency), so nothing waits here.
}

void UdpProtocol::log(const char* fmt, ...) {
    // Prefixed "udpproto<queue> | " in the library log, which keeps nothing.
    (void)fmt;
}
