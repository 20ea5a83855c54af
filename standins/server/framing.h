// Cutting messages from a TCP stream or a datagram.
#pragma once

#include "netlib/engine/wire/message.h"

namespace server {

// The next message. If it is not all there, or claims to be shorter than a header, the reader stays where it is.
inline std::optional<kn::kn_netmsg> takeMessage(platform::ByteReader& in)
{
    const uint8_t length = platform::ByteReader(in).u8();
    if (length < kn::headerSize || length > in.remaining())
        return std::nullopt;
    kn::kn_netmsg message{};
    platform::ByteWriter(message.buffer).bytes(in.bytes(length));
    return message;
}

inline platform::ByteReader bodyOf(const kn::kn_netmsg& message)
{
    return platform::ByteReader(message.bytes().subspan(kn::headerSize));
}

} // namespace server
