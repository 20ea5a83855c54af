// An object as the server holds it: the one true copy, of which clients hold replicas.
#pragma once

#include "netlib/engine/wire/messages.h"
#include "standins/server/clock.h"

namespace server {

using WorldId = uint32_t;
using ClientId = uint16_t;

constexpr WorldId noObject = 0;
constexpr ClientId noClient = 0;
constexpr ClientId serverId = 0xFFFF; // the owner of what the server itself publishes

// The type of the session manager's objects, and of what clients create to talk to it. The latter is never relayed.
constexpr uint32_t systemType = 2049;

// Flags that the session layer sets in the app word of a net object's head: the object that stands for its user, and
// one that cannot be locked.
constexpr uint32_t mainObjectFlag = 0x0800'0000;
constexpr uint32_t notLockableFlag = 0x1000'0000;

struct Children {
    kn::ChildList real;
    kn::ChildList dt;

    bool operator==(const Children&) const = default;
};

struct Object {
    WorldId id;
    ClientId owner;
    uint32_t type;
    uint8_t status;
    uint16_t timestamp; // of the location
    kn::Name name;
    kn::ClassContent content; // an event's affected list holds world ids

    // As the owner holds them, under its own oids. They are looked up when used, so a child may arrive after its list.
    Children children;
    WorldId parent; // as of the last tick

    WorldId controller; // the object that stands for the user who holds the lock
    Time created;
    Time changed;
    uint32_t revision; // of a data object's content

    // Where the owner's marking of it with mainObjectFlag stands among all markings, so that the latest wins; 0 while
    // the app word that the owner gave it lacks the flag. What a lock holder writes into the app word does not count.
    uint64_t mainMark;

    kn::RealState* real() { return std::get_if<kn::RealState>(&content); }
    const kn::RealState* real() const { return std::get_if<kn::RealState>(&content); }
    kn::EventContent* event() { return std::get_if<kn::EventContent>(&content); }
    const kn::EventContent* event() const { return std::get_if<kn::EventContent>(&content); }
    const kn::DataBlock* data() const { return std::get_if<kn::DataBlock>(&content); }
};

} // namespace server
