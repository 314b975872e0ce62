// The session for a game between machines: the sync layer, one protocol endpoint per
// player slot (started for remote players), and the connect status shared with the peers.
#pragma once

#include "Emulator/RBN/lib/RBNLib/network/transport.h"
#include "Emulator/RBN/lib/RBNLib/network/udp.h"
#include "Emulator/RBN/lib/RBNLib/network/udp_proto.h"
#include "Emulator/RBN/lib/RBNLib/poll.h"
#include "Emulator/RBN/lib/RBNLib/rbn.h"
#include "Emulator/RBN/lib/RBNLib/sync.h"

class Peer2PeerBackend : public RBNSession, public IPollSink, public Udp::Callbacks {
public:
    Peer2PeerBackend(RBNSessionCallbacks* cb, const char* gamename, uint16_t localport, int num_players,
                     int input_size, RBNTransport* transport);
    ~Peer2PeerBackend() override;

    int32_t idle(int timeout) override;
    int32_t addPlayer(RBNPlayerInfo* player, RBNPlayerHandle* handle) override;
    int32_t addLocalInput(RBNPlayerHandle player, const void* values, int size) override;
    int32_t synchronizeInput(void* values, int size, int* disconnect_flags) override;
    int32_t advanceFrame() override;
    int32_t reservedCall(void* ptr) override { return RBN_OK; }
    int32_t disconnectPlayer(RBNPlayerHandle handle) override;
    int32_t getNetworkStats(RBNNetworkStatsRecord* stats, RBNPlayerHandle handle) override;
    int32_t logv(const char* fmt, va_list list) override;
    int32_t setFrameDelay(RBNPlayerHandle player, int delay) override;
    int32_t setDisconnectTimeout(int timeout) override;
    int32_t setDisconnectNotifyStart(int timeout) override;

    virtual void onPacket(uint32_t peer_id, const uint8_t* msg, int len);
    virtual void onSyncEvent(Sync::Event& e) {}
    virtual void onEndpointEvent(UdpProtocol::Event& e, int queue);

    // Udp::Callbacks
    void onMsg(uint32_t peer_id, const uint8_t* msg, int len) override { onPacket(peer_id, msg, len); }

    // The frame up to which every connected player's input is known.
    int lastConfirmedFrame() const { return _sync.getLastConfirmedFrame(); }
    int frameCount() const { return _sync.getFrameCount(); }

protected:
    int32_t playerHandleToQueue(RBNPlayerHandle player, int* queue);
    RBNPlayerHandle queueToPlayerHandle(int queue) { return static_cast<RBNPlayerHandle>(queue + 1); }
    void disconnectPlayerQueue(int queue, int syncto);
    void pollSyncEvents();
    void pollUdpProtocolEvents();
    void checkInitialSync();
    void addRemotePlayer(uint32_t peer_id, int queue);

    // Declared first: the sync layer keeps a pointer to it from construction on.
    ConnectStatus _local_connect_status[UDP_MSG_MAX_PLAYERS];
    RBNSessionCallbacks _callbacks;
    Poll _poll;
    Sync _sync;
    Udp _udp;
    UdpProtocol* _endpoints;
    bool _synchronizing;
    int _num_players;
    int _input_size;
    int _next_recommended_sleep;

    int _disconnect_timeout;
    int _disconnect_notify_start;
};
