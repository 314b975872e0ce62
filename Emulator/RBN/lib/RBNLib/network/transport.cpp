/*
 * Holds the process-wide transport for sessions created without one, which defaults to a silent
 * transport, and supplies the default clock, read from the time of day.
 */
#include "Emulator/RBN/lib/RBNLib/network/transport.h"

#include <sys/time.h>

namespace {

class SilentTransport : public RBNTransport {
public:
    void sendPacket(uint32_t, const uint8_t*, int) override {}
    void pollPackets(RBNPacketSink&) override {}
};

SilentTransport g_silent;
RBNTransport* g_transport = &g_silent;

}  // namespace

uint32_t RBNTransport::getTimeMilliseconds() {
    struct timeval tv;
    if (gettimeofday(&tv, nullptr) != 0) {
        return 0;
    }
    int64_t ms = static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
    // Only the low 32 bits are kept, so the value wraps; callers compare times by adding intervals
    // to it.
    return static_cast<uint32_t>(ms);
}

void rbnSetTransport(RBNTransport* transport) {
    g_transport = transport ? transport : &g_silent;
}

RBNTransport* rbnGetTransport() {
    return g_transport;
}
