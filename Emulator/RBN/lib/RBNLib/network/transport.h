// What lies beneath the protocol: delivery of rollback messages to and from the peers,
// the millisecond clock of the protocol timers and the frame rate of the running game.
// The session glue plugs in the program's peer transport; tests plug in their own.
#pragma once

#include <cstdint>

class RBNPacketSink {
public:
    virtual ~RBNPacketSink() {}
    // One received rollback message and the transport's id of the machine that sent it.
    virtual void onMsg(uint32_t peer_id, const uint8_t* msg, int len) = 0;
};

class RBNTransport {
public:
    virtual ~RBNTransport() {}
    // Sends one rollback message to a peer (unreliable delivery is acceptable).
    virtual void sendPacket(uint32_t peer_id, const uint8_t* msg, int len) = 0;
    // Hands every message received since the last call to the sink.
    virtual void pollPackets(RBNPacketSink& sink) = 0;
    // Milliseconds of the time of day, low 32 bits.
    virtual uint32_t getTimeMilliseconds();
    // Integer frame rate of the running game (frames per second).
    virtual int getFrameRate() { return 60; }
};

// The transport of sessions created without one. Initially one that sends nothing and
// receives nothing; null restores it.
void rbnSetTransport(RBNTransport* transport);
RBNTransport* rbnGetTransport();
