// The fields that several message bodies share. For the encoders and decoders only.
//
// A field that is beyond the data model fails its reader, just as a missing one does.
#pragma once

#include "netlib/engine/wire/message.h"
#include "netlib/engine/wire/model.h"

namespace kn::fields {

using platform::ByteReader;
using platform::ByteWriter;

// The header, then whatever writeBody(ByteWriter&) writes. The limits of the data model keep every body within bounds.
template <typename WriteBody>
kn_netmsg construct(MessageType type, uint16_t stamp, WriteBody writeBody)
{
    kn_netmsg message;
    ByteWriter out(message.buffer);
    out.u8(0); // the length, once it is known
    out.u8(static_cast<uint8_t>(type));
    out.u16le(stamp);
    writeBody(out);
    message.buffer[0] = static_cast<uint8_t>(out.position());
    return message;
}

// The value, provided that all its fields were there and sound.
template <typename Value>
std::optional<Value> accept(const ByteReader& in, const Value& value)
{
    return in.ok() ? std::optional{value} : std::nullopt;
}

inline void require(ByteReader& in, bool condition)
{
    if (!condition)
        in.fail();
}

// A count or a size that has just been read; 0 if it is above its limit.
inline uint8_t bounded(ByteReader& in, uint32_t count, size_t limit)
{
    require(in, count <= limit);
    return in.ok() ? static_cast<uint8_t>(count) : 0;
}

inline uint32_t readOid(ByteReader& in)
{
    const uint32_t oid = in.u32le();
    require(in, isOid(oid));
    return oid;
}

inline DataBlock readDataBlock(ByteReader& in)
{
    return DataBlock::of(in.bytes(bounded(in, in.u32le(), maxDataSize)));
}

inline void writeDataBlock(ByteWriter& out, const DataBlock& block)
{
    out.u32le(block.count);
    out.bytes(block.view());
}

template <typename Field>
Field readText(ByteReader& in)
{
    return textField<Field>(in.text(sizeof(Field)));
}

inline void writeText(ByteWriter& out, std::span<const char> field)
{
    out.text(platform::fieldText(field), field.size());
}

} // namespace kn::fields
