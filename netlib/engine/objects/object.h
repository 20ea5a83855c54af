// The record of one replicated object.
#pragma once

#include "netlib/engine/base/pools.h"
#include "netlib/engine/wire/object_messages.h"

#include <array>
#include <cstdint>

namespace kn {

// A slot of a list of children may outlive its child, or never have been set: look the oid up before following it.
struct kn_real_part : RealState {
    uint32_t parent_id; // noOid for a root object
    uint8_t num_real_children;
    std::array<uint32_t, maxRealChildren> real_children;
    uint8_t num_dt_children;
    std::array<uint32_t, maxDtChildren> dt_children;
};

struct kn_event_part : EventState {
    uint8_t num_objects_affected;
    std::array<uint32_t, maxAffected> affected; // as the server sent them: they need not name any object
};

constexpr size_t textRingSize = 20;

// With equal indices the ring is empty after a read, and full after a write.
struct kn_text_part {
    uint8_t send_to_all;
    uint32_t current_write_string;
    uint32_t current_read_string;
    bool read_last;
    std::array<StringBuffer*, textRingSize> strings; // each null until its slot is first written
    std::array<uint8_t, textRingSize> attr;
};

struct kn_data_part {
    uint32_t size;
    std::array<uint8_t, maxDataSize> data;
};

struct kn_object_header {
    uint32_t owner; // the client that created it; 0 for this one
    uint8_t objectClass;
    uint32_t type; // the application's
    uint32_t oid;
    uint32_t world_id; // the same for all clients; 0 until the server has told it
    uint8_t status;
    bool deletedByServer; // it is on a deleted list, and readable until the frame after that
    Name name;
    IdNode* oidbufp;
    uint16_t timestamp;     // of the state held, which dead reckoning advances
    uint16_t net_timestamp; // of the last state sent or received
    uintptr_t client_data;  // the caller's; 0 in a new object
};

struct kn_object {
    kn_object_header hdr;
    union { // by hdr.objectClass
        kn_real_part real;
        kn_event_part event;
        kn_text_part text;
        kn_data_part data;
    };

    // Whether any of these status bits is set.
    bool has(uint8_t bits) const { return (hdr.status & bits) != 0; }
    bool is(uint8_t objectClass) const { return hdr.objectClass == objectClass; }
    bool canMove() const { return is(realClass) || is(eventClass); }

    // For a name that the server has accepted.
    void setName(const Name& name)
    {
        hdr.name = name;
        hdr.status |= HAS_NAME;
    }
};

// An entry of a frame's lists.
struct kn_frame_entry {
    uint32_t oid;
    kn_object* object;
    uint8_t objectClass;
};

inline kn_frame_entry entryFor(kn_object& object)
{
    return {.oid = object.hdr.oid, .object = &object, .objectClass = object.hdr.objectClass};
}

} // namespace kn
