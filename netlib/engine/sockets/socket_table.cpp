// Making the sockets module, and handing out its ids class by class.
#include "netlib/engine/sockets/socket_table.h"

#include "netlib/engine/base/id_factory.h"
#include "netlib/engine/base/output.h"

#include <algorithm>

namespace kn {

// Shares out a fixed set of socket records among four classes, each with its own list of free ids.
// Creating the module numbers the records and fills those lists, so it must come before any
// assignment. Assigning turns a reference port into a class, takes one of its free ids and fills
// the record; releasing gives the id back to the same class. All of it works on one static table,
// where a record counts as open while its descriptor holds a socket.
struct SocketClass {
    const char* name;
    uint32_t port;
    uint32_t capacity;
    int inUse = 0;
    List freeIds;
};

namespace {

constexpr uint32_t clientLimit = 50;
constexpr uint32_t smallClassSize = 5;
constexpr uint32_t idsBeyondClients = 3 * smallClassSize;

// These index table.classes, so their order must be that of its initialisers.
enum { clientClass, neighbourClass, controlClass, spyClass };

struct {
    bool created = false;
    bool socketsStarted = false;
    std::array<SocketClass, 4> classes{{
        {"client", defaultClientPort, clientLimit},
        {"neighbor", defaultNeighbourPort, smallClassSize},
        {"control", controlPort, smallClassSize},
        {"spy", spyPort, smallClassSize},
    }};
    List usedIds;
    // 66 in all: index 0 is never handed out, then come 50 for clients and 15 for the other
    // classes.
    std::array<SocketRecord, 1 + clientLimit + idsBeyondClients> records; // by id
} table;

SocketClass* classOf(uint32_t referencePort)
{
    if (referencePort == udpReferencePort)
        return &table.classes[clientClass];
    // If two classes share a port, the earlier in the table gets the socket.
    const auto found = std::ranges::find(table.classes, referencePort, &SocketClass::port);
    return found != table.classes.end() ? &*found : nullptr;
}

void kns_AllocateSockets()
{
    // Ids run on from class to class: with 10 clients they have 1 to 10, neighbours 11 to 15,
    // control 16 to 20 and spies 21 to 25.
    uint32_t id = 1;
    for (SocketClass& socketClass : table.classes) {
        kn_log("Allocating space for %d %s sockets.\n", static_cast<int>(socketClass.capacity), socketClass.name);
        for (uint32_t i = 0; i < socketClass.capacity; ++i, ++id) {
            SocketRecord& record = table.records[id];
            record.node.id = id;
            record.socketClass = &socketClass;
            lst_Append(&socketClass.freeIds, &record.node);
        }
    }
}

void readLocalAddress(SocketDescriptor& descriptor)
{
    const auto local = platform::localEndpoint(descriptor.fd);
    if (!local) {
        // The socket still gets its id; its local address and port stay as the caller left them.
        reportSocketError("-- ERROR -- \tKNS AssignId... getsockname()");
        return;
    }
    descriptor.localAddress = platform::addressText(local->address);
    descriptor.localPort = local->port;
}

SocketMetrics freshMetrics(const SocketRecord& record, uint32_t referencePort)
{
    const SocketDescriptor& socket = record.descriptor;
    if (record.has(KNS_LISTEN))
        return {record.node.id, socket.localAddress, socket.localPort, referencePort, SocketMetrics::Listening};
    return {record.node.id, socket.remoteAddress, socket.remotePort, referencePort,
            record.has(KNS_STREAM) ? SocketMetrics::Stream : SocketMetrics::Datagram};
}

} // namespace

bool kns_CreateModule(uint32_t maxClients, uint32_t clientPort, uint32_t neighbourPort)
{
    kn_log("\nCreating KN Sockets Module...\n");
    SocketClass& clients = table.classes[clientClass];
    clients.port = clientPort;
    table.classes[neighbourClass].port = neighbourPort;
    // Can only lower the limit, because records has room for 50 clients.
    if (maxClients < clientLimit)
        clients.capacity = maxClients;
    if (table.created) {
        kn_debug("KNS AllocateIdBuffs... socket id buffers already allocated.\n");
        kn_debug("KNS Sockets... Can't allocate socket id buffers\n");
        return false;
    }

    kn_log("System will support a maximum of %d sockets.\n", static_cast<int>(clients.capacity + idsBeyondClients));
    kns_AllocateSockets();
    table.created = true;
    table.socketsStarted = platform::startSockets();
    return true;
}

void kns_DestroyModule()
{
    kn_log("\nDestroy KN Sockets Module...\n");
    if (table.socketsStarted)
        platform::stopSockets();
    // Also restores the default ports and capacities, so a later kns_CreateModule starts afresh.
    table = {};
}

void createModuleIfAbsent()
{
    if (!table.created)
        kns_CreateModule(clientLimit, defaultClientPort, defaultNeighbourPort);
}

SocketRecord* socketRecord(int32_t id)
{
    // The sign is tested first, since a negative id would become huge as a size_t.
    if (id < 1 || static_cast<size_t>(id) >= table.records.size())
        return nullptr;
    SocketRecord& record = table.records[id];
    return record.descriptor.fd != platform::noSocket ? &record : nullptr;
}

SocketRecord* kns_AssignSocketId(SocketDescriptor& descriptor, uint32_t referencePort)
{
    SocketClass* socketClass = classOf(referencePort);
    uint32_t id = 0;
    // An unknown port and a class with no id left fail alike, before anything is counted or the
    // descriptor is touched.
    if (socketClass == nullptr || idf_GetFreeId(socketClass->freeIds, table.usedIds, id) != IdfResult::Ok) {
        kn_debug("KNS AssignSocketId... no sockets assigned for refernce port %d\n", static_cast<int>(referencePort));
        return nullptr;
    }
    ++socketClass->inUse;
    if (socketClass == &table.classes[spyClass])
        kn_print("number spy sockets %d\n", socketClass->inUse);

    // Done before the copy, so that the record and the caller's descriptor both get the local
    // address.
    readLocalAddress(descriptor);
    SocketRecord& record = table.records[id];
    record.descriptor = descriptor;
    record.sendFailed = false;
    record.ended = false;
    record.metrics = freshMetrics(record, referencePort);
    return &record;
}

void releaseSocketId(SocketRecord& record)
{
    // From here on socketRecord gives null for this id. The handle is only forgotten, not closed.
    record.descriptor.fd = platform::noSocket;
    idf_ReleaseId(record.socketClass->freeIds, &record.node);
    --record.socketClass->inUse;
}

const SocketMetrics* kns_SocketMetrics(int32_t id)
{
    const SocketRecord* record = socketRecord(id);
    return record != nullptr ? &record->metrics : nullptr;
}

} // namespace kn
