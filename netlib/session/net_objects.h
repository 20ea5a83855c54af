// Creating and updating net objects. lvnet.h says what each operation does.
#pragma once

#include "netlib/session/complex.h"

namespace vev {

int32_t createNetObject(LVObjectData* data, void* userData);
int32_t updateNetObject(LVObjectData* data, void* userData);

int32_t userDataByOid(uint32_t oid, void*& userData);
int32_t userDataByWorldId(uint32_t worldId, void*& userData);

uint16_t flagsOf(const kn_object& head);

// Fills in what the complex's engine objects hold.
void describeNetObject(const kn_object& head, LVObjectData& data);

} // namespace vev
