// One endpoint of a peer session: synchronises with the peer, sends the local inputs as
// compressed bit streams until they are acknowledged, receives the peer's inputs, measures
// ping and frame advantage, keeps the link alive and notices a silent peer.
#pragma once

#include <cstdint>

#include "Emulator/RBN/lib/RBNLib/game_input.h"
#include "Emulator/RBN/lib/RBNLib/network/udp.h"
#include "Emulator/RBN/lib/RBNLib/network/udp_msg.h"
#include "Emulator/RBN/lib/RBNLib/poll.h"
#include "Emulator/RBN/lib/RBNLib/rbn.h"
#include "Emulator/RBN/lib/RBNLib/ring_buffer.h"
#include "Emulator/RBN/lib/RBNLib/timesync.h"
#include "Emulator/RBN/lib/RBNLib/types.h"

class UdpProtocol : public IPollSink {
public:
    struct Event {
        enum Type {
            Unknown = -1,
            Connected,
            Synchronizing,
            Synchronized,
            Input,
            Disconnected,
            NetworkInterrupted,
            NetworkResumed,
        };

        Type type;
        union {
            struct {
                GameInput input;
            } input;
            struct {
                int total;
                int count;
            } synchronizing;
            struct {
                int disconnect_timeout;
            } network_interrupted;
        } u;

        explicit Event(Type t = Unknown) : type(t) {}
    };

    enum State { Syncing = 0, Running = 2, Disconnected = 3 };

    UdpProtocol();
    ~UdpProtocol() override;

    // input_size: the session's bytes per player; peer inputs of any other size are refused.
    void init(Udp* udp, Poll& poll, int queue, uint32_t peer_id, ConnectStatus* status, int input_size);

    void synchronize();
    bool getPeerConnectStatus(int id, int* frame);
    bool isInitialized() const { return _udp != nullptr; }
    bool isSynchronized() const { return _current_state == Running; }
    bool isRunning() const { return _current_state == Running; }
    void sendInput(const GameInput& input);
    void sendInputAck();
    bool handlesMsg(uint32_t peer_id) const;
    void onMsg(const uint8_t* data, int len);
    void disconnect();

    void getNetworkStats(RBNNetworkStatsRecord* stats);
    bool getEvent(Event& e);
    void setLocalFrameNumber(int num);
    int recommendFrameDelay();

    void setDisconnectTimeout(int timeout) { _disconnect_timeout = timeout; }
    void setDisconnectNotifyStart(int timeout) { _disconnect_notify_start = timeout; }

    bool pollLoop(void* cookie) override;

    // Frames past the local frame that are taken from a peer in advance; a peer never runs
    // that far ahead, and the input queue could not hold them.
    static constexpr int kMaxFramesAhead = 128;

protected:
    enum { UDP_MSG_MAX_EVENTS = 128 };

    void sendMsg(UdpMsg* msg);
    void pumpSendQueue();
    void queueEvent(const Event& evt);
    void sendSyncRequest();
    void sendPendingOutput();
    void updateNetworkStats();
    void log(const char* fmt, ...);
    uint32_t now() const;

    bool onInvalid(UdpMsg* msg, int len);
    bool onSyncRequest(UdpMsg* msg, int len);
    bool onSyncReply(UdpMsg* msg, int len);
    bool onInput(UdpMsg* msg, int len);
    bool onQualityReport(UdpMsg* msg, int len);
    bool onQualityReply(UdpMsg* msg, int len);
    bool onKeepAlive(UdpMsg* msg, int len);
    // Whether an input message's bit stream is well formed for this endpoint.
    bool validInputStream(const UdpMsg* msg) const;

    // Network transmission information
    Udp* _udp = nullptr;
    uint32_t _peer_id = 0;
    uint16_t _magic_number = 0;
    int _queue = -1;
    uint16_t _remote_magic_number = 0;
    bool _connected = false;
    int _send_latency = 0;
    int _input_size = 0;

    // Stats
    int _round_trip_time = 0;
    int _packets_sent = 0;
    int _bytes_sent = 0;
    int _kbps_sent = 0;
    uint32_t _stats_start_time = 0;

    // The state machine
    ConnectStatus* _local_connect_status = nullptr;
    ConnectStatus _peer_connect_status[UDP_MSG_MAX_PLAYERS];

    State _current_state = Syncing;
    // While syncing the two words count the exchanges still needed and hold the outstanding
    // request's random number; while running they hold the times of the last quality report
    // and of the last statistics update.
    union {
        struct {
            uint32_t roundtrips_remaining;
            uint32_t random;
        } sync;
        struct {
            uint32_t last_quality_report_time;
            uint32_t last_network_stats_interval;
        } running;
    } _state;
    uint32_t _last_input_packet_recv_time = 0;

    // Fairness
    int _local_frame_advantage = 0;
    int _remote_frame_advantage = 0;
    int _local_frame = 0;

    // Packet loss
    RingBuffer<GameInput, 128> _pending_output;
    GameInput _last_received_input;
    GameInput _last_sent_input;
    GameInput _last_acked_input;
    uint32_t _last_send_time = 0;
    uint32_t _last_recv_time = 0;
    uint32_t _shutdown_timeout = 0;
    bool _disconnect_event_sent = false;
    uint32_t _disconnect_timeout = 0;
    uint32_t _disconnect_notify_start = 0;
    bool _disconnect_notify_sent = false;

    TimeSync _timesync;

    RingBuffer<Event, UDP_MSG_MAX_EVENTS> _event_queue;
};
