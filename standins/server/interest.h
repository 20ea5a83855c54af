// Which client gets to see which object.
//
// A client sees an object without a parent if one of its filter templates has the object's class and type and the
// object is within that template's range, if it has found the object by name, or if it holds its lock. Children are
// seen with their parent. Ranges are measured from the head that the client itself has marked as its main object most
// recently, or from its oldest real object if it marks none; without either, none applies.
#pragma once

#include "standins/server/world.h"

namespace server {

// Brings every view up to date: announces, withdraws, passes child lists on and settles what has come to rest.
void refreshViews(World& world);

// Events go out when they happen, or not at all: a client that comes later, or is not keeping up, misses them.
void relayEvent(World& world, const Object& event);

// Whether the client holds the lock on the object or on its parent.
bool controls(World& world, const Client& client, const Object& object);

} // namespace server
