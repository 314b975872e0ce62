/*
 * Passes the protocol's outgoing messages to the transport by peer id; on each poll it has the
 * transport hand every received message to the callbacks.
 */
#include "Emulator/RBN/lib/RBNLib/network/udp.h"

Udp::Udp() = default;
Udp::~Udp() = default;

void Udp::init(uint16_t port, Poll* poll, Callbacks* callbacks, RBNTransport* transport) {
    (void)port;   // the transport decides where messages go
    _callbacks = callbacks;
    _poll = poll;
    _transport = transport;
    // Registering with the poll is what makes pollLoop run, so init must come before polling.
    _poll->registerLoop(this);
}

void Udp::sendTo(uint32_t peer_id, const uint8_t* buffer, int len) {
    _transport->sendPacket(peer_id, buffer, len);
}

bool Udp::pollLoop(void* cookie) {
    _transport->pollPackets(*_callbacks);
    return true;
}
