// The bodies of the text, data and filter messages.
#include "netlib/engine/wire/data_messages.h"

#include "netlib/engine/wire/fields.h"

namespace kn {

using namespace fields;

// The text goes out as the whole zero-padded field, not just its used part, so the message is 89
// bytes whatever the text: 4 for the header, 4 for the oid, 1 for the attribute and 80 for the
// line.
kn_netmsg net_construct_text_write(uint16_t stamp, const TextWrite& write)
{
    return construct(MessageType::TextWrite, stamp, [&](ByteWriter& out) {
        out.u32le(write.oid);
        out.u8(write.attr);
        writeText(out, write.text);
    });
}

std::optional<TextWrite> net_process_text_write_buf(ByteReader in)
{
    // Braces evaluate their items from left to right, so the fields must stand in wire order.
    // accept() holds the reader by reference and asks it only after these reads.
    return accept(in, TextWrite{readOid(in), in.u8(), readText<TextLine>(in)});
}

kn_netmsg net_construct_dou(uint16_t stamp, const DataUpdate& update)
{
    return construct(MessageType::Dou, stamp, [&](ByteWriter& out) {
        out.u32le(update.oid);
        writeDataBlock(out, update.data);
    });
}

std::optional<DataUpdate> net_process_dou_buf(ByteReader in)
{
    // A size above 200 fails the reader, so an oversized block is refused, not cut short.
    return accept(in, DataUpdate{readOid(in), readDataBlock(in)});
}

kn_netmsg net_construct_data_object_read(uint16_t stamp, const DataRead& read)
{
    return construct(MessageType::DataObjectRead, stamp, [&](ByteWriter& out) {
        out.u8(static_cast<uint8_t>(read.mode));
        out.u32le(read.oid);
    });
}

std::optional<DataRead> net_process_data_object_read_buf(ByteReader in)
{
    // Any byte is a valid value of the enum: a mode of 7 is passed on.
    return accept(in, DataRead{ReadMode{in.u8()}, readOid(in)});
}

kn_netmsg net_construct_filter_template(uint16_t stamp, const FilterTemplates& templates)
{
    // At most 20 filters of 10 bytes each follow the count, so the longest message is 4 + 4 + 200
    // = 208 bytes, which the one-byte length can hold.
    return construct(MessageType::FilterTemplate, stamp, [&](ByteWriter& out) {
        out.u32le(templates.count);
        for (const FilterTemplate& filter : templates) {
            out.u8(filter.objectClass);
            out.u32le(filter.type);
            out.f32le(filter.range);
            out.u8(filter.level);
        }
    });
}

std::optional<FilterTemplates> net_process_filter_template_buf(ByteReader in)
{
    // The count is bounded before first() uses it as a length: a count of 21 becomes 0, the loop
    // is skipped and accept() refuses the message.
    FilterTemplates templates{.count = bounded(in, in.u32le(), maxFilterTemplates)};
    for (FilterTemplate& filter : std::span(templates.items).first(templates.count)) {
        filter = {.objectClass = in.u8(), .type = in.u32le(), .range = in.f32le(), .level = in.u8()};
        // Classes 1 to 5 pass, anyClass included. A single bad class refuses the whole set, as the
        // failed reader is seen by accept().
        require(in, filter.objectClass >= realClass && filter.objectClass <= anyClass);
    }
    return accept(in, templates);
}

} // namespace kn
