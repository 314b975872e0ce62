// Messages of the rollback protocol: a 3-byte header (magic, type) and a payload by type,
// little-endian and packed.
#pragma once

#include <cstdint>

#include "Emulator/RBN/lib/RBNLib/types.h"

#define MAX_COMPRESSED_BITS 4096
#define UDP_MSG_MAX_PLAYERS RBN_MAX_PLAYERS

#pragma pack(push, 1)

struct UdpMsg {
    enum MsgType {
        Invalid = 0,
        SyncRequest = 1,
        SyncReply = 2,
        Input = 3,
        QualityReport = 4,
        QualityReply = 5,
        KeepAlive = 6,
    };

    struct {
        uint16_t magic;
        uint8_t type;
    } hdr;
    union {
        struct {
            uint32_t random_request;
        } sync_request;
        struct {
            uint32_t random_reply;
        } sync_reply;
        struct {
            int8_t frame_advantage;
            uint32_t ping;
        } quality_report;
        struct {
            uint32_t pong;
        } quality_reply;
        struct {
            uint32_t peer_connect_status[UDP_MSG_MAX_PLAYERS];
            int32_t start_frame;
            uint32_t disconnect_ack;   // bit 0 disconnect requested, bits 1-31 ack frame
            uint16_t num_bits;
            uint8_t input_size;
            uint8_t bits[MAX_COMPRESSED_BITS];
        } input;
    } u;

    explicit UdpMsg(MsgType t = Invalid);

    bool disconnectRequested() const { return (u.input.disconnect_ack & 1u) != 0; }
    int32_t ackFrame() const { return static_cast<int32_t>(u.input.disconnect_ack) >> 1; }
    void setDisconnectAck(bool disconnect, int32_t ack) {
        u.input.disconnect_ack = (static_cast<uint32_t>(ack) << 1) | (disconnect ? 1u : 0u);
    }

    int payloadSize() const;
    int packetSize() const { return static_cast<int>(sizeof(hdr)) + payloadSize(); }

    // Bytes a received message of this type must hold at least (header included), or -1
    // for a type the protocol does not know. Input messages need their bits as well.
    static int minimumSize(int type);
};

#pragma pack(pop)

static_assert(sizeof(UdpMsg) == 4126, "the message object keeps its layout");
