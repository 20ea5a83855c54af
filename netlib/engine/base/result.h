// What the engine's operations return.
#pragma once

#include <cstdint>

namespace kn {

constexpr int32_t KN_OK = 1;
constexpr int32_t KN_WARN = 0;
constexpr int32_t KN_ERROR = -1;
constexpr int32_t KN_OBJECT_NOT_IN_USE = -2;
constexpr int32_t KN_NO_OBJECT = -3; // also the end of an iteration
constexpr int32_t KN_OBJECT_ALREADY_ACTIVE = -4;
constexpr int32_t KN_OBJECT_NOT_ACTIVE = -5;
constexpr int32_t KN_BUF_USE_COUNT = -6; // a pool buffer was released more often than taken
constexpr int32_t KN_NO_MEMORY = -7;
constexpr int32_t KN_NO_FREE_BUFS = -8;
constexpr int32_t KN_BAD_POINTER = -9;
constexpr int32_t KN_RERUN = -10;        // an initialisation was run a second time
constexpr int32_t KN_NET_ERROR = -11;    // a send did not complete
constexpr int32_t KN_CLIENT_CLOSE = -12; // the server sent Close
constexpr int32_t KN_NO_MORE_IDS = -13;
constexpr int32_t KN_NAME_TAKEN = -14;
constexpr int32_t KN_TEXT_OBJ_FULL = -15;
constexpr int32_t KN_TEXT_OBJ_EMPTY = -16;
constexpr int32_t KN_BAD_PARAMETER = -17;
constexpr int32_t KN_UNIMPLEMENTED = -18;
constexpr int32_t KN_TIMEOUT = -19;
constexpr int32_t KN_CHECKING_SERVER = -20; // the question has gone to the server; a callback brings the answer
constexpr int32_t KN_DATA_OBJECT_TOO_LARGE = -21;
constexpr int32_t KN_MAXED_DO_DEFERRED_READS = -22;
constexpr int32_t KN_MAXED_DO_UPDATE_READS = -23;
constexpr int32_t KN_CALLBACKS_FULL = -24;
constexpr int32_t KN_BAD_DR_METHOD = -25;
constexpr int32_t KN_BAD_OID = -26;
constexpr int32_t KN_NO_CUSTOM_DR_FUNCTION = -27;
constexpr int32_t KN_DR_METHOD_CONFLICT = -28;
constexpr int32_t KN_TIMESTAMP_ALMOST_OVERFLOWED = -29;
constexpr int32_t KN_CONNECTION_DROPPED = -30; // the server has been silent for too long
constexpr int32_t KN_SOCKET_CREATE_FAILED = -31;
constexpr int32_t KN_MTYPE_MSG_FAILED = -32; // the client's announcement could not be sent
constexpr int32_t KN_PING_LOOP_TIMED_OUT = -33;
constexpr int32_t KN_CLOSED_DURING_PINGS = -34;

} // namespace kn
