// The end of an object's life, and the list on which a frame reports the objects that the server has deleted.
//
// Such an object stays in use until the frame after the one that reports it. Should its oid be freed sooner, because
// the server creates another object on it or the caller deletes it as well, its entry goes on pointing to the old
// record, unchanged. So read a deleted object through its entry, not by its oid.
#pragma once

#include "netlib/engine/objects/store.h"

#include <span>

namespace kn {

// Gives back what the object holds, and frees its oid. The server is not told.
int32_t kn_delete_object_no_send(uint32_t oid);

// What the last frame reported.
std::span<const kn_frame_entry> kn_get_deleted_object_list();

// Notes the server's deletion, once, for the next report.
void kn_add_deleted_object(kn_object& object);

// A frame's first step is to release what the previous one reported; after receiving, it reports what has come since.
void releaseReportedDeletions();
void reportDeletions();

// Deletes all the server's objects, without a report.
void deleteRemoteObjects();

bool allocateDeletedList(uint32_t oids);
void freeDeletedList();

} // namespace kn
