// The length and the channel of each message type.
#include "netlib/engine/wire/message.h"

#include <cstdio>

namespace kn {
namespace {

enum class Channel : uint8_t { Either, Tcp };

struct TypeRow {
    int8_t length;
    Channel channel;
};

constexpr int8_t variable = headerSize;

// By type, starting at the first.
constexpr TypeRow typeRows[] = {
    {15, Channel::Tcp},          // Cmt
    {variable, Channel::Either}, // Ocm
    {variable, Channel::Either}, // Oum
    {8, Channel::Either},        // Odm
    {4, Channel::Tcp},           // reserved
    {4, Channel::Tcp},           // reserved
    {4, Channel::Tcp},           // reserved
    {4, Channel::Tcp},           // reserved
    {12, Channel::Either},       // WorldId
    {9, Channel::Either},        // DrMethod
    {4, Channel::Tcp},           // Close
    {4, Channel::Either},        // Ping
    {4, Channel::Either},        // Time
    {29, Channel::Either},       // Name
    {10, Channel::Either},       // NameResult
    {89, Channel::Either},       // TextWrite
    {variable, Channel::Either}, // Dou
    {variable, Channel::Tcp},    // FilterTemplate
    {variable, Channel::Either}, // ChildUpdate
    {9, Channel::Tcp},           // DataObjectRead
    {5, Channel::Tcp},           // GameMasterMode
    {variable, Channel::Tcp},    // FindGameMaster
    {variable, Channel::Either}, // FoundGameMaster
    {variable, Channel::Tcp},    // CallGameMaster
    {variable, Channel::Either}, // FwdCallGameMaster
    {variable, Channel::Tcp},    // ResultFromGameMaster
    {variable, Channel::Either}, // FwdResultFromGameMaster
    {12, Channel::Either},       // UroType
    {variable, Channel::Either}, // Eoum
    {variable, Channel::Either}, // EoAol
    {10, Channel::Either},       // ExpressSuppress
    {6, Channel::Either},        // TimeOffset
    {5, Channel::Tcp},           // ChangeConnection
    {8, Channel::Tcp},           // UdpPort
    {5, Channel::Tcp},           // ResendUdp
    {4, Channel::Either},        // Header
};

const TypeRow* findRow(MessageType type)
{
    const size_t index = static_cast<size_t>(type) - static_cast<size_t>(MessageType::Cmt);
    return index < std::size(typeRows) ? &typeRows[index] : nullptr;
}

} // namespace

int8_t sizeof_kn_netmsg(MessageType type)
{
    if (const TypeRow* row = findRow(type))
        return row->length;
    std::printf("weird msg type in sizeof_kn_netmsg()\n");
    return 0;
}

bool isTcpOnly(MessageType type)
{
    const TypeRow* row = findRow(type);
    return row != nullptr && row->channel == Channel::Tcp;
}

} // namespace kn
