// Subscribing to the session manager's data objects, and widening the engine clock with the time that they bring.
#include "netlib/session/manager_data.h"

#include "platform/bytes.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <new>

namespace vev {
namespace {

constexpr std::string_view timeName = "LVSM_TIME";
constexpr std::string_view areaPrefix = "LVSM_SAI";
constexpr std::array<std::string_view, 5> allNames{timeName, "LVSM_SAI0", "LVSM_SAI1", "LVSM_SAI2", "LVSM_SAI3"};
constexpr size_t namesUsed = level.hasLogin ? allNames.size() : 1;

// An entry is a byte that the session does not read, and the number of users.
constexpr size_t areaEntrySize = sizeof(uint8_t) + sizeof(uint16_t);
constexpr size_t areaBlockSize = 64 * areaEntrySize;
using AreaTable = std::array<uint8_t, VEV_MAX_LOGIN_AREA * areaEntrySize>;

constexpr int clockBits = 16;

struct {
    VEVSMData timeBlock;
    std::unique_ptr<AreaTable> areas;
} copies;

struct {
    size_t callbacks;
    bool hasTimeBlock;
    bool complete;
} received;

struct {
    uint32_t lastReading;  // of the time source, in milliseconds
    uint32_t keptHighWord; // at the last wrap: if the server has not moved it since, the session does
    bool setBackAcrossWrap;
} sessionTime;

void takeTimeBlock(const uint8_t* data)
{
    std::memcpy(&copies.timeBlock, data, sizeof copies.timeBlock); // a data object's area is larger, whatever its size
    session.status.smStatus = copies.timeBlock.status;
    if (!std::exchange(received.hasTimeBlock, true))
        sessionTime.keptHighWord = copies.timeBlock.timeHigh;
}

// What is beyond the block's own share of the table is dropped.
void takeAreaBlock(std::string_view number, std::span<const uint8_t> data)
{
    uint16_t block = 0;
    const bool tooLarge = std::from_chars(number.begin(), number.end(), block).ec == std::errc::result_out_of_range;
    const size_t offset = block * areaBlockSize;
    if (tooLarge || !copies.areas || offset >= copies.areas->size())
        return;
    const size_t size = std::min({data.size(), areaBlockSize, copies.areas->size() - offset});
    std::copy_n(data.begin(), size, copies.areas->begin() + offset);
}

void NWTSMDataCB(uint32_t oid, uint32_t size, const uint8_t* data, uintptr_t /*user*/)
{
    const std::string_view name = platform::fieldText(objectInUse(oid)->hdr.name);
    if (name == timeName || namesUsed == 1)
        takeTimeBlock(data);
    else if (name.starts_with(areaPrefix))
        takeAreaBlock(name.substr(areaPrefix.size()), {data, size});
    if (++received.callbacks >= namesUsed && isReady(copies.timeBlock))
        received.complete = true;
}

bool NWTSMRegisterReader(uint32_t oid)
{
    return kn_read_data_object_duo(oid, NWTSMDataCB, 0) == KN_OK;
}

void NWTSMNameFoundCB(uint8_t found, uint32_t oid, uintptr_t /*user*/)
{
    if (found != 0)
        NWTSMRegisterReader(oid);
}

bool subscribeByName(std::string_view name)
{
    uint8_t objectClass = 0;
    uint32_t type = 0;
    uint32_t oid = noOid;
    const int32_t result = kn_find_named_object(name, objectClass, type, oid, NWTSMNameFoundCB, 0);
    return result == KN_OK ? NWTSMRegisterReader(oid) : result == KN_CHECKING_SERVER;
}

// How often the engine clock has passed zero since the last reading: negative if the server has set it back across.
// The time source tells how far it would have run, and what remains is taken for the smallest possible correction.
int64_t wrapsUntil(uint16_t now)
{
    const uint32_t reading = kn_time_now_ms();
    const int64_t expected = int64_t{session.now} + (reading - std::exchange(sessionTime.lastReading, reading));
    const auto correction = static_cast<int16_t>(now - expected);
    return (expected + correction) >> clockBits;
}

void noteWraps(int64_t wraps)
{
    if (wraps < 0)
        sessionTime.setBackAcrossWrap = true;
    if (wraps <= 0 || std::exchange(sessionTime.setBackAcrossWrap, false))
        return;
    if (sessionTime.keptHighWord == copies.timeBlock.timeHigh)
        copies.timeBlock.timeHigh += static_cast<uint32_t>(wraps);
    sessionTime.keptHighWord = copies.timeBlock.timeHigh;
}

} // namespace

bool allocateAreaTable()
{
    copies.areas.reset(new (std::nothrow) AreaTable());
    return copies.areas != nullptr;
}

void freeAreaTable()
{
    copies.areas.reset();
}

std::optional<uint32_t> usersInArea(uint32_t area)
{
    if (!copies.areas)
        return std::nullopt;
    platform::ByteReader in(*copies.areas);
    in.skip((area - 1) * areaEntrySize + sizeof(uint8_t));
    return in.u16le();
}

VEVSMData& managerTimeBlock()
{
    return copies.timeBlock;
}

bool VEVRequestSMData()
{
    const bool requested = std::all_of(allNames.begin(), allNames.begin() + namesUsed, subscribeByName);
    if (!requested)
        VEVSetLastError("Unable to register SM callback function.\nSection VEVConnect.");
    return requested;
}

bool isSessionDataComplete()
{
    return received.complete || !level.hasLogin;
}

void forgetSessionData()
{
    received = {};
}

void startSessionTime()
{
    session.now = kn_get_time();
    sessionTime.lastReading = kn_time_now_ms();
    sessionTime.setBackAcrossWrap = false;
}

uint32_t advanceSessionTime(uint16_t now)
{
    noteWraps(wrapsUntil(now));
    session.now = now;
    if (!isSessionDataComplete())
        return now;
    return (copies.timeBlock.timeHigh - sessionTime.setBackAcrossWrap) << clockBits | now;
}

} // namespace vev
