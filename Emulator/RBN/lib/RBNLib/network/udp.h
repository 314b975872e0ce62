// The shim between the protocol endpoints and the transport: sends their messages and, on
// every poll, has the transport deliver what arrived.
#pragma once

#include <cstdint>

#include "Emulator/RBN/lib/RBNLib/network/transport.h"
#include "Emulator/RBN/lib/RBNLib/network/udp_msg.h"
#include "Emulator/RBN/lib/RBNLib/poll.h"

class Udp : public IPollSink {
public:
    // Receives each message with the peer id of its sender.
    typedef RBNPacketSink Callbacks;

    Udp();
    ~Udp() override;

    void init(uint16_t port, Poll* p, Callbacks* callbacks, RBNTransport* transport);
    void sendTo(uint32_t peer_id, const uint8_t* buffer, int len);
    bool pollLoop(void* cookie) override;

    RBNTransport* transport() const { return _transport; }

protected:
    Callbacks* _callbacks = nullptr;
    Poll* _poll = nullptr;
    RBNTransport* _transport = nullptr;
};
