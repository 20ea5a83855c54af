// The filter templates, the change of area, and the login.
#include "netlib/session/areas.h"

#include "netlib/session/deletion.h"
#include "netlib/session/events.h"
#include "netlib/session/locks.h"
#include "netlib/session/manager_data.h"
#include "platform/clock.h"

#include <cfloat>

namespace vev {
namespace {

using namespace std::chrono_literals;

constexpr float everywhere = FLT_MAX;

constexpr auto loginTimeout = 30s;
constexpr auto requestInterval = 6s;
constexpr uint32_t loginFramePauseMs = 100;

FilterRanges filterRanges;

// While used is set, setSessionArea holds a change of area to the login areas and to the limit of
// users. A failed login leaves it set; forgetLogin clears it.
struct {
    bool used; // by this connection
    uint32_t objectOid;
} login;

bool isLoginArea(uint32_t area)
{
    return area >= 1 && area <= VEV_MAX_LOGIN_AREA;
}

// Locks and own events are given up while session.area still names the old area. The new area must
// be stored before sendAreaFilter, which builds its types from it. If the filter fails, the new
// area stays in place.
bool enterArea(uint32_t area)
{
    unlockAll();
    VEVDropOwnEvents();
    session.area = area;
    return sendAreaFilter();
}

void VEVDeleteLoginObject()
{
    // The oid is forgotten before the deletion is tried, so a second call does nothing, even after
    // a failure.
    const uint32_t oid = std::exchange(login.objectOid, noOid);
    if (oid != noOid && kn_delete_object(oid) != KN_OK)
        VEVSetLastError("Unable to delete real login object.");
}

// It tells the session manager that a user is waiting. The login goes ahead without it.
void VEVCreateLoginObject()
{
    // The deletion comes first, as it may set an error text of its own; the text of the step that
    // failed is set last.
    const auto giveUp = [](const char* text) {
        VEVDeleteLoginObject();
        VEVSetLastError(text);
    };
    // The smallest orientation, a single byte; all other members are zero.
    const RealState state{.orient_type = KN_ORIENT_1_BYTE};
    if (kn_new_object(realClass, VEV_TYPE_SYSTEM, login.objectOid) != KN_OK)
        return giveUp("Unable to create real login object.");
    if (kn_update_real_object(login.objectOid, state) != KN_OK)
        return giveUp("Unable to update real login object.");
    kn_activate(login.objectOid);
    if (kn_update_real_object_fields(login.objectOid, state, locField) != KN_OK)
        giveUp("Unable to further update real login object.");
}

void VEVSetLoginFilter()
{
    // Takes system objects of any class, whereas sendAreaFilter later asks for real ones only.
    kn_real_object_filtering_template(std::array{FilterTemplate{anyClass, VEV_TYPE_SYSTEM, everywhere, lowestLevel}});
}

bool frameFoundServerClosing()
{
    const auto closing = [](const kn_error_entry& error) { return error.code == KN_CLIENT_CLOSE; };
    // The frame must run before its error list is looked at. Errors other than the server's
    // closing do not end the wait.
    return runFrame() == KN_ERROR && std::ranges::any_of(kn_get_error_list(), closing);
}

int32_t waitForSessionData()
{
    constexpr const char* noData = "Unable to request session data.\nSection VEVConnect.";
    const Deadline timeout(loginTimeout);
    // If the data is already complete, no frame runs at all. Otherwise the first request goes out
    // after 6 s, and each later one 6 s after the one before, so about four fit into the 30 s.
    for (Deadline nextRequest(requestInterval); !isSessionDataComplete();) {
        if (timeout.reached())
            return fail(VEVERR_CONNECT, noData);
        if (nextRequest.reached()) {
            if (!VEVRequestSMData())
                return fail(VEVERR_CONNECT, noData);
            nextRequest = Deadline(requestInterval);
        }
        if (frameFoundServerClosing())
            return fail(VEVERR_CONNECT, "The connection was closed by the server during login negotiation.");
        // Asked again because the frame may have completed the data; the last pause is then
        // spared.
        if (!isSessionDataComplete())
            platform::sleepMs(loginFramePauseMs);
    }
    return VEV_OK;
}

int32_t VEVLoginNegotiate(uint32_t minArea, uint32_t maxArea, uint32_t& area)
{
    if (!isLoginArea(minArea) || !isLoginArea(maxArea) || maxArea < minArea)
        return fail(VEVERR_CONNECT, "VEVConnect Error!\nWrong parameter set.");
    if (const int32_t result = waitForSessionData(); result != VEV_OK)
        return result;
    for (area = minArea; area <= maxArea; ++area) {
        // An area whose count is unknown passes for full. With maxUsers 16, areas holding 16 and
        // 15 users give the second. If none has room, area is left at maxArea + 1.
        if (usersInArea(area).value_or(session.maxUsers) < session.maxUsers)
            return VEV_OK;
    }
    return fail(VEVERR_AREA_FULL, "The number of users in this session is maxed out.\nPlease try again later.");
}

} // namespace

void keepFilterRanges(const FilterRanges& ranges)
{
    // Only stores the ranges; they take effect with the next sendAreaFilter.
    filterRanges = ranges;
}

bool sendAreaFilter()
{
    const uint32_t nearType = VEV_TYPE(session.area, VEV_KIND_NEAR);
    const uint32_t farType = VEV_TYPE(session.area, VEV_KIND_FAR);
    const float nearRange = engineDistance(filterRanges.objects);
    const FilterTemplate templates[] = {
        {realClass, nearType, nearRange, lowestLevel},
        {realClass, farType, everywhere, lowestLevel},
        {realClass, VEV_TYPE_SYSTEM, everywhere, lowestLevel},
        {eventClass, farType, everywhere, lowestLevel},
        {eventClass, nearType, nearRange, lowestLevel},
        {realClass, VEV_TYPE(session.area, VEV_KIND_VOICE), engineDistance(filterRanges.voices), lowestLevel},
        {realClass, VEV_TYPE_GLOBAL, everywhere, lowestLevel},
        {eventClass, VEV_TYPE_GLOBAL, everywhere, lowestLevel},
    };
    return !session.connected() || kn_real_object_filtering_template(templates) == KN_OK;
}

int32_t setSessionArea(uint32_t area)
{
    // Here the area changes through followMainObject alone, so the request is accepted without
    // effect.
    if (level.areaFollowsMainObject)
        return VEV_OK;
    const Lookup main = objectInUse(session.main.oid);
    if (!session.connected() || !main)
        return VEVERR_FAILED;
    if (area == session.area)
        return VEV_OK;
    if (login.used) {
        // The range is checked before the count is asked for; an area outside it and an unknown
        // count both fail the same way.
        const auto users = isLoginArea(area) ? usersInArea(area) : std::nullopt;
        if (!users)
            return VEVERR_FAILED;
        if (*users >= session.maxUsers)
            return VEVERR_AREA_FULL;
    }

    // Swaps the area's part of the type and keeps the kind. This must be reckoned before
    // enterArea, which overwrites the old session.area that is subtracted here.
    const uint32_t type = main->hdr.type - VEV_TYPE(session.area, 0) + VEV_TYPE(area, 0);
    if (!enterArea(area))
        return fail(VEVERR_FAILED, "SetFilterRange returned an error!\nSection VEVUpdateNetObject.");
    if (kn_update_object_type(session.main.oid, type) != KN_OK)
        return fail(VEVERR_FAILED, "Update Object Type returned an error!\nSection VEVUpdateNetObject.");
    kn_suppress_object(session.main.oid, lowestLevel);
    return VEV_OK;
}

int32_t followMainObject(uint32_t type)
{
    // The quotient of a type by typesPerArea is its area. A new type within the same area is left
    // to the caller: nothing is sent here.
    if (type / typesPerArea == session.area)
        return VEV_OK;
    if (!enterArea(type / typesPerArea))
        return fail(VEVERR_FAILED, "Set FilterRange returned error!\nSection VEVUpdateNetObject.");
    kn_update_object_type(session.main.oid, type);
    return VEV_OK;
}

int32_t logIn(uint32_t minArea, uint32_t maxArea, uint32_t& area)
{
    login.used = true;
    VEVDeleteLoginObject(); // of an earlier login on this connection
    VEVCreateLoginObject();
    // The object and the filter must be in place before the negotiation, whose waiting loop runs
    // the frames. After a success the login object stays until the next logIn or forgetLogin.
    VEVSetLoginFilter();
    const int32_t result = VEVLoginNegotiate(minArea, maxArea, area);
    if (result != VEV_OK)
        VEVDeleteLoginObject();
    return result;
}

void forgetLogin()
{
    // Needs the oid, so it comes before the reset.
    kn_delete_object_no_send(login.objectOid);
    login = {};
}

} // namespace vev
