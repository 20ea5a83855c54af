// The messages about text lines, the content of data objects and interest filters. message.h has the contract of
// encoders and decoders.
#pragma once

#include "netlib/engine/wire/message.h"
#include "netlib/engine/wire/model.h"

namespace kn {

struct TextWrite {
    uint32_t oid;
    uint8_t attr;
    TextLine text;

    bool operator==(const TextWrite&) const = default;
};

kn_netmsg net_construct_text_write(uint16_t stamp, const TextWrite& write);
std::optional<TextWrite> net_process_text_write_buf(platform::ByteReader in);

struct DataUpdate {
    uint32_t oid;
    DataBlock data;

    bool operator==(const DataUpdate&) const = default;
};

kn_netmsg net_construct_dou(uint16_t stamp, const DataUpdate& update);
std::optional<DataUpdate> net_process_dou_buf(platform::ByteReader in);

enum class ReadMode : uint8_t { Once, Subscribe, Unsubscribe };

struct DataRead {
    ReadMode mode;
    uint32_t oid;

    bool operator==(const DataRead&) const = default;
};

kn_netmsg net_construct_data_object_read(uint16_t stamp, const DataRead& read);
std::optional<DataRead> net_process_data_object_read_buf(platform::ByteReader in);

struct FilterTemplate {
    uint8_t objectClass; // realClass, eventClass or anyClass
    uint32_t type;
    float range; // in world units; FLT_MAX for everywhere
    uint8_t level;

    bool operator==(const FilterTemplate&) const = default;
};

using FilterTemplates = BoundedList<FilterTemplate, maxFilterTemplates>;

// The client's whole set, which replaces the one before.
kn_netmsg net_construct_filter_template(uint16_t stamp, const FilterTemplates& templates);
std::optional<FilterTemplates> net_process_filter_template_buf(platform::ByteReader in);

} // namespace kn
