/*
 * Builds zeroed protocol messages and works out their wire size by type: a fixed payload for sync
 * and quality messages, none for keep-alive, and for input the fixed fields plus the bytes the
 * compressed bits fill.
 */
#include "Emulator/RBN/lib/RBNLib/network/udp_msg.h"

#include <cstring>

UdpMsg::UdpMsg(MsgType t) {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    hdr.type = static_cast<uint8_t>(t);
}

int UdpMsg::payloadSize() const {
    switch (hdr.type) {
    case SyncRequest:
        return sizeof(u.sync_request);
    case SyncReply:
        return sizeof(u.sync_reply);
    case QualityReport:
        return sizeof(u.quality_report);
    case QualityReply:
        return sizeof(u.quality_reply);
    case KeepAlive:
        return 0;
    case Input: {
        // The fixed input fields end where bits begins; for example, num_bits 13 adds (13 + 7) / 8
        // = 2 bytes.
        int size = static_cast<int>(reinterpret_cast<const char*>(&u.input.bits) -
                                    reinterpret_cast<const char*>(&u.input));
        size += (u.input.num_bits + 7) / 8;
        return size;
    }
    }
    RBN_ASSERT(false);
    return 0;
}

int UdpMsg::minimumSize(int type) {
    // Invalid and any unknown type give -1, which makes onMsg drop the message.
    if (type < SyncRequest || type > KeepAlive) {
        return -1;
    }
    // A fresh message has num_bits 0, so for Input this counts only the header and the fixed
    // fields.
    UdpMsg m(static_cast<MsgType>(type));
    return m.packetSize();
}
