// What a frame leaves for its caller: the objects by class, the new ones, and the errors. deletion.h has the deleted.
//
// The lists hold until the next frame. An object that the caller deletes meanwhile keeps its entries.
#pragma once

#include "netlib/engine/objects/store.h"

#include <span>

namespace kn {

// The objects of a class, newest first, or with anyClass the real, event, text and data objects in turn. Gives their
// number; any other list is KN_BAD_PARAMETER, and empty.
int32_t kn_get_object_list(uint8_t list, std::span<const kn_frame_entry>& entries);

// Gives the sum.
uint32_t kn_get_object_counts(uint32_t& real, uint32_t& event, uint32_t& text, uint32_t& data);

// The objects that the server has created since the frame began, each once, with the record that holds it.
std::span<const kn_frame_entry> kn_get_new_object_list();
void kn_add_new_object(kn_object& object);

struct kn_error_entry {
    int32_t code;
    uint32_t argument; // the oid, where the error concerns an object

    bool operator==(const kn_error_entry&) const = default;
};

constexpr size_t maxFrameErrors = 19;

std::span<const kn_error_entry> kn_get_error_list();

// A full list takes no more.
void kn_add_error(int32_t code, uint32_t argument = 0);

// A frame empties the lists, enters each object in that of its class, and then joins those.
void clearFrameLists();
void listObject(kn_object& object);
void completeAllList();

// Takes the server's objects off the lists.
void unlistRemoteObjects();

int32_t kn_alloc_frame_lists(uint32_t count);
int32_t kn_free_frame_lists();

} // namespace kn
