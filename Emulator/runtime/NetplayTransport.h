// The peer transport beneath the netplay glue. Nothing here makes a connection: every operation
// is empty and receive returns nothing, so only the single-machine road runs.
#pragma once

#include <cstdint>

class NetplayTransport {
public:
    static NetplayTransport* getInstance();
    virtual ~NetplayTransport() {}

    // Hooks at the start and end of the emulation thread.
    virtual void onThreadStart() {}
    virtual void onThreadEnd() {}
    // Begin looking for a peer; a connection calls NetplaySession::onPeerConnected.
    virtual void start() {}
    // One glue message, reliable and in order; the peer passes it to NetplaySession::onPeerMessage.
    virtual void sendData(const unsigned char* bytes, int length) {}
    // One tagged rollback packet; unreliable delivery is acceptable.
    virtual void sendPacket(const unsigned char* bytes, int length) {}
    // The next block of received rollback records (16-bit length, then the bytes), or null.
    virtual const unsigned char* receive(int* length) {
        if (length) *length = 0;
        return nullptr;
    }
    virtual void disconnect() {}
    virtual void notifyDisconnect() {}
    // Suspend and resume the exchange of rollback packets.
    virtual void pause() {}
    virtual void resume() {}

    // Tests and a future transport replace the process-wide one; null restores the empty one.
    static void setInstance(NetplayTransport* transport);
};
