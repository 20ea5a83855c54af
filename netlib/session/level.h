// All that differs between the interface levels, besides the records and signatures in lvnet.h.
// The build chooses one with LVNET_LEVEL and LVNET_BUILD.
#pragma once

#include <lvnet.h>

namespace vev {

// The members' defaults describe lvnet114.
struct Level {
    // The session
    int32_t spareRemoteOids = 4;
    bool hasLogin = true; // and with it the table of areas, and data that is complete only when ready
    bool connectKeepsConnection = true;
    bool connectEntersArea = true; // it sends the filter and runs a frame; otherwise the host sends the filter
    int32_t noServerCode = VEVERR_NO_SERVER;
    bool reportsUpdateInterval = true;
    bool disconnectUnlocks = true;
    bool closesLostConnection = true;
    const char* lostText = "The connection to the server was lost.";
    const char* closedText = "The connection was closed by the server.";

    // Net objects
    bool areaFollowsMainObject = false; // in place of VEVSetSessionArea
    bool seesOtherAreas = true;
    bool engineMovesObjects = false;
    bool deletesLeniently = true; // inactive objects are no error, and children of the system's type are spared
    bool resendsEqualShares = false;

    // Enumeration
    bool walkStopsAtItsStart = true;
    bool agesByReports = true; // within limits; otherwise by the object's own timestamps

    // Voice
    bool voiceFollowsArea = true;
    bool voiceFollowsWhileSilent = true;
    bool voiceKeepsChatSequence = true;
    bool voiceObjectStartsWhole = true; // with its place and codec, and every follow repeats its orientation type
    bool endsEachVoiceChannel = true;   // with an end frame, before that of the stream
};

constexpr Level level114{};

constexpr Level level112 = [] {
    Level changed = level114;
    changed.voiceFollowsArea = false;
    changed.voiceFollowsWhileSilent = false;
    changed.voiceKeepsChatSequence = false;
    changed.voiceObjectStartsWhole = false;
    changed.endsEachVoiceChannel = false;
    return changed;
}();

constexpr Level level112Build2 = [] {
    Level changed = level112;
    changed.resendsEqualShares = true;
    return changed;
}();

constexpr Level level10 = [] {
    Level changed = level112;
    changed.spareRemoteOids = -2;
    changed.hasLogin = false;
    changed.connectKeepsConnection = false;
    changed.connectEntersArea = false;
    changed.noServerCode = VEVERR_CONNECT;
    changed.reportsUpdateInterval = false;
    changed.disconnectUnlocks = false;
    changed.closesLostConnection = false;
    changed.lostText = "Connection to server was dropped.\nConnection closed.";
    changed.closedText = "Connection was closed by the server.";
    changed.areaFollowsMainObject = true;
    changed.seesOtherAreas = false;
    changed.engineMovesObjects = true;
    changed.deletesLeniently = false;
    changed.walkStopsAtItsStart = false;
    changed.agesByReports = false;
    return changed;
}();

constexpr Level level = LVNET_LEVEL == 114  ? level114
                        : LVNET_LEVEL == 10 ? level10
                        : LVNET_BUILD == 2  ? level112Build2
                                            : level112;

// World units.
struct FilterRanges {
    uint32_t objects;
    uint32_t voices;
};

// The fields that lvnet10's records lack. There they read as below, and what is written to them is lost.
// clang-format off
#if LVNET_LEVEL > 10
inline FilterRanges rangesOf(const VEVInitData& init) { return {init.filterRangeA, init.filterRangeB}; }
inline bool isReady(const VEVSMData& data) { return data.ready == 1; }
inline uint32_t areaOf(const VEVStatusBlock& status) { return status.area; }
inline void setArea(VEVStatusBlock& status, uint32_t area) { status.area = static_cast<uint16_t>(area); }
inline void setArea(LVObjectData& record, uint32_t area) { record.area = area; }
#else
inline FilterRanges rangesOf(const VEVInitData&) { return {}; }
inline bool isReady(const VEVSMData&) { return true; }
inline uint32_t areaOf(const VEVStatusBlock&) { return 0; }
inline void setArea(VEVStatusBlock&, uint32_t) {}
inline void setArea(LVObjectData&, uint32_t) {}
#endif
// clang-format on

} // namespace vev
