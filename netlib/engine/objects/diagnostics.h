// Texts for whoever is looking for a fault: names of numbers, the dump of an object, and the status file.
#pragma once

#include <cstdint>

namespace kn {

// KN_RERUN and KN_CLOSED_DURING_PINGS have no name here.
const char* kn_error_name(int32_t code);

// A constant text that stays valid for ever, so that a caller may hold several.
const char* kn_orient_type_name(uint8_t type);

// Builds its text in a buffer of its own, which its next call overwrites.
const char* kn_status_string(uint8_t status);

// On standard output.
int32_t kn_print_object(uint32_t oid);

// Writes the number of objects of each class to kn_status.txt in the current directory. KN_ERROR if it cannot.
int32_t kn_write_status_file();

} // namespace kn
