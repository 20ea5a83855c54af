// The end of a net object, at the host's wish or the server's.
#pragma once

#include "netlib/session/complex.h"

namespace vev {

int32_t deleteNetObject(uint32_t oid);

// The same for an object in use, without an error text. False if a step failed; the others have still been taken.
bool deleteComplex(uint32_t oid);

int32_t enumerateDeletedObjects(VEVDeletedObjectCB callback);

// Runs an engine frame, and keeps the session's books on the objects that the server deletes, whether or not the host
// enumerates them.
int32_t runFrame();

} // namespace vev
