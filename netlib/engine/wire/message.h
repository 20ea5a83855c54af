// What all messages have in common: the header, the types with their lengths and channels, and the clock stamp.
//
// Each body has a plain value, an encoder and a decoder, in the headers beside this one.
//   net_construct_...    takes the stamp for the header and the value, and gives the whole message.
//   net_process_..._buf  takes a reader at the start of the body, as readHeader() leaves it, and changes nothing. It
//                        gives no value if the body is shorter than its fields, or if a size, count, slot, class,
//                        orientation type or oid is beyond the data model. Bytes after the last field are ignored.
// Whether an oid lies in the receiver's own table, and names an object of the right class, is for the receiver to
// check.
#pragma once

#include "platform/bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kn {

// A received header may hold any other value as well.
enum class MessageType : uint8_t {
    None = 0,
    Cmt = 11, // the client announces itself
    Ocm = 12, // object create
    Oum = 13, // object update
    Odm = 14, // object delete
    FirstReserved = 15,
    LastReserved = 18,
    WorldId = 19,
    DrMethod = 20,
    Close = 21,
    Ping = 22,
    Time = 23,
    Name = 24,
    NameResult = 25,
    TextWrite = 26,
    Dou = 27, // data object update
    FilterTemplate = 28,
    ChildUpdate = 29,
    DataObjectRead = 30,
    GameMasterMode = 31,
    FindGameMaster = 32,
    FoundGameMaster = 33,
    CallGameMaster = 34,
    FwdCallGameMaster = 35,
    ResultFromGameMaster = 36,
    FwdResultFromGameMaster = 37,
    UroType = 38, // an object's type changes
    Eoum = 39,    // event object update
    EoAol = 40,   // event object's affected-object list
    ExpressSuppress = 41,
    TimeOffset = 42,
    ChangeConnection = 43,
    UdpPort = 44,
    ResendUdp = 45,
    Header = 46, // stands for the header itself, and is never sent
};

constexpr size_t headerSize = 4;
constexpr size_t maxMessageSize = 255;

struct MessageHeader {
    uint8_t length; // of the whole message; a peer may claim less than the header's own size
    MessageType type;
    uint16_t timestamp;
};

constexpr std::optional<MessageHeader> readHeader(platform::ByteReader& in)
{
    const MessageHeader header{.length = in.u8(), .type = MessageType{in.u8()}, .timestamp = in.u16le()};
    return in.ok() ? std::optional{header} : std::nullopt;
}

// A message ready to be sent.
struct kn_netmsg {
    std::array<uint8_t, maxMessageSize> buffer;

    uint8_t length() const { return buffer[0]; }
    MessageType type() const { return MessageType{buffer[1]}; }
    uint16_t timestamp() const { return platform::ByteReader(std::span(buffer).subspan<2>()).u16le(); }
    std::span<const uint8_t> bytes() const { return {buffer.data(), length()}; }
};

// The length of a fixed-length type, and the header's for a variable one. An unknown type gives 0 and a line on
// standard output.
int8_t sizeof_kn_netmsg(MessageType type);

// Whether the type goes over TCP even while a UDP channel is up.
bool isTcpOnly(MessageType type);

// The id of the socket for a message of that type; `udpSocket` is 0 while there is none.
inline int32_t kn_choose_socket(MessageType type, int32_t tcpSocket, int32_t udpSocket)
{
    return udpSocket == 0 || isTcpOnly(type) ? tcpSocket : udpSocket;
}

// Seconds from one stamp of the wrapping millisecond clock to another, from -1.535 to 64: a stamp that seems to be
// further ahead than that lies a little behind.
constexpr double kn_timestamp_delta(uint16_t from, uint16_t to)
{
    constexpr int32_t lap = 0x10000;
    constexpr int32_t longestSpan = 64000;
    constexpr double millisecondsPerSecond = 1000.0;
    const int32_t span = static_cast<uint16_t>(to - from);
    return (span > longestSpan ? span - lap : span) / millisecondsPerSecond;
}

// The latest stamp among the units that a UDP receiver has taken. A unit whose number looks like a jump of 64 or more
// ahead, but whose stamp is not after this one, was made no later than a unit that has come, and is a late one or a
// copy. A stamp equal to the newest counts so too: an update carries the time of its location, so an object that has
// not moved sends that stamp again and again, and so does every copy of the update that is sent when it is asked for.
// Stamps are compared within 32.768 s either way. A stamp ahead of the receiver's clock is not when its message was
// made (a location may be long past), and some senders stamp every message 0: such a stamp tells nothing.
class NewestStamp {
public:
    bool isLate(uint16_t stamp, uint16_t present) const
    {
        return known_ && tells(stamp, present) && !isBefore(newest_, stamp);
    }

    void take(uint16_t stamp, uint16_t present)
    {
        if (!tells(stamp, present) || (known_ && !isBefore(newest_, stamp)))
            return;
        newest_ = stamp;
        known_ = true;
    }

    // After a long silence, what came before it tells nothing.
    void restart(uint16_t stamp, uint16_t present)
    {
        known_ = false;
        take(stamp, present);
    }

private:
    static bool isBefore(uint16_t stamp, uint16_t than) { return static_cast<int16_t>(stamp - than) < 0; }
    static bool tells(uint16_t stamp, uint16_t present) { return stamp != 0 && !isBefore(present, stamp); }

    bool known_ = false;
    uint16_t newest_ = 0;
};

} // namespace kn
