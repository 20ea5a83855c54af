// The catalogue of codec classes that a system builds from its plug-ins' services. It is read-only after start-up.
#pragma once

#include "Source/UTIL/sorted_list.h"

namespace zpk {

// The first service seen with this class id and variant key.
struct ServiceEntry {
    uint32_t classId;
    uint32_t variantKey;
    uint32_t type;
    ServiceHandle service;
};

// A copy of what the voice-effect service offers for a class.
struct EffectCatalogue {
    uint16_t effectCount;
    MimeonEffectInfo* effects;
    void** effectData; // a block of dataSize bytes for each effect
    uint16_t familyCount;
    MimeonFamilyInfo* families;
};

// A class's entries in one of the service lists.
struct ServiceRange {
    uint32_t count;
    uint32_t first;
};

struct CodecClassEntry {
    uint32_t classId;
    uint32_t fourcc;
    ServiceRange encoders;
    ServiceRange decoders;
    ZPK_CODEC_CLASS description;
    EffectCatalogue catalogue;
};

struct CodecLists {
    SortedList* classes;  // of CodecClassEntry, by class id
    SortedList* encoders; // of ServiceEntry, by class id and then variant key
    SortedList* decoders;
};

// Fills the system's lists record. After a failure it is empty again.
Status zprClassBuildLists(uint16_t& classCount, System& system);

// Releases the lists and their catalogues, as far as they are there.
void zprClassFreeLists(System& system);

inline std::span<CodecClassEntry> classesOf(const System& system)
{
    return listElements<CodecClassEntry>(*system.lists->classes);
}

// Null if there is no such class.
CodecClassEntry* findClass(const System& system, uint32_t classId);
CodecClassEntry* findClassByFourcc(const System& system, uint32_t fourcc);

} // namespace zpk
