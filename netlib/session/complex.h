// A net object is a complex of four engine objects, and a record of the session's.
//
//     head         real    the position, the main block, and flags << 16 | number as its app word
//       dt slot 0  data    {sequence, shareKind, eight values}
//       dt slot 1  data    {sequence, chatKind, text}, or voice frames while the user speaks
//       real child real    the child block, and the controller's world id as its app word
//
// The server does not send a data child's changes unasked. The last byte of the main block therefore holds a two-bit
// counter for each, which tells the other clients when to ask.
#pragma once

#include "netlib/session/state.h"

namespace vev {

constexpr uint8_t headOrientation = KN_ORIENT_25_BYTE;
constexpr uint8_t childOrientation = KN_ORIENT_24_BYTE;
constexpr size_t countersByte = sizeof(LVObjectData::mainBlock) - 1;

// A data child's payload.
constexpr size_t sequenceByte = 0;
constexpr size_t kindByte = 1;
constexpr uint32_t payloadHeaderSize = 2;
constexpr uint32_t sharePayloadSize = payloadHeaderSize + VEV_SHARE_VALUES * sizeof(uint32_t);

constexpr uint8_t chatKind = 1;
constexpr uint8_t shareKind = 2;
constexpr uint8_t voiceKind = 4;

// 0 for a payload that is too short to have one.
inline uint8_t kindOf(const kn_data_part& payload)
{
    return payload.size >= payloadHeaderSize ? payload.data[kindByte] : 0;
}

// Sends the first bytes of a data child, which have been written in place.
bool sendPayload(const kn_object& child, size_t size);

// Slots beyond the fourth have no counter: it reads as 0 and stays so.
uint8_t counterOf(uint8_t counters, size_t slot);
void VEVSetCounter2(uint8_t& counters, size_t slot, uint32_t value);

// The flags are 32 bits wide, and hold 0 or 1.
struct NWObject {
    uint16_t lastNetTimestamp; // when it was last reported as changed
    uint16_t lastCallbackTime;
    uint16_t lastAge;
    uint8_t childCounters; // as this client last knew them
    uint32_t shareDirty;   // values wait for the next update
    uint32_t chatDirty;    // the chat counter has been advanced, and waits for the next update
    uint32_t lockPending;
    uint16_t lockTime;
    uint32_t unlockPending;
    uint16_t unlockTime;
    uint32_t controlledByMe;
    uint32_t wasControlledByMe; // at the last enumeration
    uint32_t isLocal;
    std::array<char, VEV_CHAT_SIZE> chat;
    uint32_t* shareBlock; // inside the share child
    void* userData;
};

// An engine object's client-data word is 0, one of these, or the address of its record.
constexpr uintptr_t deletedMark = 1; // the session has finished with it
constexpr uintptr_t voiceMark = 2;   // another client's voice object, whose stream is open

// Null unless the word is a record.
NWObject* recordOf(const kn_object& object);
NWObject* recordOf(uint32_t oid);

// Gives the object a record full of zeros; null if there is no memory.
NWObject* attachRecord(kn_object& object);

// Frees the object's record, if it has one, and leaves `word` in its place.
void detachRecord(kn_object& object, uintptr_t word = deletedMark);

// The engine drops objects without a word when a connection ends. These free the records whether or not it has.
void freeRemoteRecords();
void freeOwnRecords();

// Whether it is the head of a complex, met before or not.
bool VEVIsNetObject(const kn_object& object);

// A head that has its record. It holds until a callback of the host's has run.
struct NetObject {
    kn_object* head = nullptr;
    NWObject* record = nullptr;

    explicit operator bool() const { return record != nullptr; }
};

NetObject netObject(uint32_t oid);

// The same for an oid of the host's. An object that exists but is no net object leaves a text that names the section.
NetObject checkedNetObject(uint32_t oid, const char* section);

// The slots of a head are a peer's word: these give null unless the object named is in use and of the right class.
kn_object* realChildOf(const kn_object& head);
kn_object* dataChildOf(const kn_object& head, size_t slot);

} // namespace vev
