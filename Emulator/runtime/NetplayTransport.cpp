/*
 * Keeps the process-wide transport in an atomic pointer that never holds null; setting null falls
 * back to the empty transport.
 */
#include "Emulator/runtime/NetplayTransport.h"

#include <atomic>

namespace {
NetplayTransport emptyTransport;
std::atomic<NetplayTransport*> current{&emptyTransport};
}  // namespace

NetplayTransport* NetplayTransport::getInstance() { return current.load(); }

void NetplayTransport::setInstance(NetplayTransport* transport) {
    current.store(transport ? transport : &emptyTransport);
}
