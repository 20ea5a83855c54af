// Starting the engine, and shutting it down.
#include "netlib/engine/engine.h"

#include "netlib/engine/sockets/sockets.h"
#include "netlib/engine/transport/channels.h"
#include "platform/scope_guard.h"
#include "platform/sockets.h"

#include <cstdio>

namespace kn {
namespace {

// The id buffers are sized from the total of both kinds: 100 local and 200 remote objects give 300
// oids and 900 nodes.
constexpr uint32_t idNodesPerOid = 3;

// Moves forward only. A kn_init() that fails leaves it at Loaded, so a later call gets past the
// check again.
enum class Stage { Loaded, Running, Exited };
Stage stage = Stage::Loaded;

int32_t createTables(uint32_t maxLocal, uint32_t maxRemote, uint32_t stringBufs)
{
    const uint32_t oids = maxLocal + maxRemote;
    // Each step runs only if those before it succeeded, and the first failure is what the caller
    // gets.
    int32_t result = init_id_bufs(idNodesPerOid * oids);
    if (result == KN_OK)
        result = init_string_bufs(stringBufs);
    if (result == KN_OK)
        result = kn_init_objects(maxLocal, maxRemote);
    if (result == KN_OK)
        result = kn_alloc_frame_lists(oids);
    return result;
}

} // namespace

int32_t kn_init(uint32_t maxLocal, uint32_t maxRemote, uint32_t stringBufs)
{
    if (!platform::startSockets())
        return KN_WARN;
    // Undoes the start on every early return below, the one for KN_RERUN included, so that starts
    // and stops stay paired.
    platform::ScopeGuard sockets([] { platform::stopSockets(); });
    if (stage != Stage::Loaded) {
        std::printf("cannot re-run kn_init.\n");
        return KN_RERUN;
    }
    // Added in 64 bits, since in 32 bits 4294967295 + 1 would wrap to 0 and pass.
    if (uint64_t{maxLocal} + maxRemote > oidLimit)
        return KN_BAD_PARAMETER;
    if (!createFrameLock())
        return KN_NO_MEMORY;
    if (const int32_t result = createTables(maxLocal, maxRemote, stringBufs); result != KN_OK)
        return result;

    sockets.dismiss();
    stage = Stage::Running;
    return KN_OK;
}

int32_t kn_exit()
{
    std::fputs("Kinetra exit... ", stderr);
    if (isConnected()) {
        std::fputs("connected to server ... ", stderr);
        std::fputs(kn_close_connection() == KN_OK ? "fixed. " : "oh well! ", stderr);
    }
    // Runs after the connection is closed, which leaves this client's own objects in the table,
    // and before the tables are freed.
    for (uint32_t oid = 1; oid <= maxOid(); ++oid)
        kn_delete_object_no_send(oid);

    kns_DestroyModule();
    kn_free_frame_lists();
    kn_free_objects();
    free_id_bufs();
    free_string_bufs();
    std::fputs("exit complete.\n", stderr);
    // If a callback inside a frame called kn_exit(), the lock is only marked here, and the frame
    // deletes it on leaving.
    deleteFrameLock();
    // Only a successful kn_init() left the sockets started.
    if (stage == Stage::Running) {
        platform::stopSockets();
        stage = Stage::Exited;
    }
    return KN_OK;
}

int32_t kn_set_tcp_buffer_size(uint32_t bytes)
{
    if (bytes > UINT16_MAX)
        return KN_BAD_PARAMETER;
    kns_SetBufferSize(bytes);
    return KN_OK;
}

} // namespace kn
