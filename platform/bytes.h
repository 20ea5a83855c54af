// The one bounded reader for bytes that come from a file or from the network, and the matching writer.
//
// Neither ever leaves its buffer. The first access that would do so fails, and so does every later one: reads give
// zeros and writes do nothing. A decoder can therefore read all its fields and ask ok() once at the end.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// A four-character code as it reads from memory: the first character in the lowest byte.
constexpr uint32_t fourcc(const char (&text)[5])
{
    uint32_t code = 0;
    for (int i = 3; i >= 0; --i)
        code = code << 8 | static_cast<uint8_t>(text[i]);
    return code;
}

// The text in a fixed-width field, which need not be terminated.
constexpr std::string_view fieldText(std::span<const char> field)
{
    const std::string_view whole(field.data(), field.size());
    return whole.substr(0, whole.find('\0'));
}

// Stores as much of a text as fits with its terminator, and zeros in the rest of the field.
constexpr void setFieldText(std::span<char> field, std::string_view text)
{
    const size_t length = std::min(text.size(), field.size() - 1);
    std::fill(std::copy_n(text.begin(), length, field.begin()), field.end(), '\0');
}

// A position in a buffer; what the reader and the writer have in common.
template <typename Byte>
class ByteCursor {
public:
    constexpr explicit ByteCursor(std::span<Byte> buffer) : buffer_(buffer) {}

    constexpr bool ok() const { return ok_; }
    constexpr size_t position() const { return position_; }
    constexpr size_t remaining() const { return ok_ ? buffer_.size() - position_ : 0; }

    // For a caller that finds a fault of its own in what it has read.
    constexpr void fail() { ok_ = false; }

protected:
    // The next bytes, or none if there are not that many.
    constexpr std::span<Byte> take(size_t count)
    {
        if (!ok_ || count > buffer_.size() - position_) {
            ok_ = false;
            return {};
        }
        position_ += count;
        return buffer_.subspan(position_ - count, count);
    }

private:
    std::span<Byte> buffer_;
    size_t position_ = 0;
    bool ok_ = true;
};

class ByteReader : public ByteCursor<const uint8_t> {
public:
    using ByteCursor::ByteCursor;

    constexpr uint8_t u8() { return integer<uint8_t, std::endian::little>(); }
    constexpr uint16_t u16le() { return integer<uint16_t, std::endian::little>(); }
    constexpr uint32_t u32le() { return integer<uint32_t, std::endian::little>(); }
    constexpr uint16_t u16be() { return integer<uint16_t, std::endian::big>(); }
    constexpr uint32_t u32be() { return integer<uint32_t, std::endian::big>(); }
    constexpr int16_t s16le() { return static_cast<int16_t>(u16le()); }
    constexpr int32_t s32le() { return static_cast<int32_t>(u32le()); }
    constexpr float f32le() { return std::bit_cast<float>(u32le()); }
    constexpr uint32_t fourcc() { return u32le(); }

    // A view into the buffer; empty after a failure.
    constexpr std::span<const uint8_t> bytes(size_t count) { return take(count); }
    constexpr void skip(size_t count) { take(count); }

    // The text in a field of that width, as a view into the buffer.
    std::string_view text(size_t width)
    {
        const auto field = take(width);
        return fieldText({reinterpret_cast<const char*>(field.data()), field.size()});
    }

private:
    template <typename Integer, std::endian order>
    constexpr Integer integer()
    {
        constexpr size_t size = sizeof(Integer);
        const auto field = take(size);
        if (field.empty())
            return 0;
        uint32_t value = 0;
#pragma GCC unroll 4
        for (size_t i = 0; i < size; ++i)
            value |= uint32_t{field[order == std::endian::little ? i : size - 1 - i]} << (8 * i);
        return static_cast<Integer>(value);
    }
};

class ByteWriter : public ByteCursor<uint8_t> {
public:
    using ByteCursor::ByteCursor;

    constexpr void u8(uint8_t value) { integer<std::endian::little>(value); }
    constexpr void u16le(uint16_t value) { integer<std::endian::little>(value); }
    constexpr void u32le(uint32_t value) { integer<std::endian::little>(value); }
    constexpr void u16be(uint16_t value) { integer<std::endian::big>(value); }
    constexpr void u32be(uint32_t value) { integer<std::endian::big>(value); }
    constexpr void s16le(int16_t value) { u16le(static_cast<uint16_t>(value)); }
    constexpr void s32le(int32_t value) { u32le(static_cast<uint32_t>(value)); }
    constexpr void f32le(float value) { u32le(std::bit_cast<uint32_t>(value)); }
    constexpr void fourcc(uint32_t code) { u32le(code); }

    constexpr void bytes(std::span<const uint8_t> data)
    {
        const auto field = take(data.size());
        std::copy_n(data.begin(), field.size(), field.begin());
    }

    constexpr void zeros(size_t count) { text({}, count); }

    // A field of that width: the text, cut if need be, then zeros. A text that fills it has no terminator.
    constexpr void text(std::string_view value, size_t width)
    {
        const auto field = take(width);
        const size_t length = std::min(value.size(), field.size());
        std::fill(std::copy_n(value.begin(), length, field.begin()), field.end(), uint8_t{0});
    }

private:
    template <std::endian order, typename Integer>
    constexpr void integer(Integer value)
    {
        constexpr size_t size = sizeof(Integer);
        const auto field = take(size);
        if (field.empty())
            return;
#pragma GCC unroll 4
        for (size_t i = 0; i < size; ++i)
            field[order == std::endian::little ? i : size - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
    }
};

} // namespace platform
