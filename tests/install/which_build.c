/* Says which build of lvnet112 answers: build 2 sends a share value again that has not changed, and an update shows
 * that in the last byte of the main block, which counts the sends of the object's data. */
#include <lvnet.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int mine; /* the server has made this client the controller of its object */

static int onObject(uint32_t oid, LVObjectData* object, uint32_t ageMs, uint32_t kind, void** userData)
{
    (void)oid, (void)ageMs, (void)kind, (void)userData;
    mine = mine || (object->isLocal && object->controlledByMe);
    return 1;
}

int main(int argc, char** argv)
{
    const uint32_t port = argc > 1 ? (uint32_t)atoi(argv[1]) : 4000, area = 1;
    VEVInitData init = {.scale = 100, .objectCount = 5, .maxUsers = 2, .maxEvents = 5, .tcpBufferKB = 8};
    LVObjectData me = {.type = VEV_TYPE(area, VEV_KIND_NEAR)};

    char text[VEV_ERROR_TEXT_SIZE];
    if (VEVCreate(&init) || VEVConnect("127.0.0.1", port, 1, area, 0) || VEVCreateNetObject(&me, &me, 0)) {
        puts(VEVGetLastNetError(text));
        return 1;
    }
    /* The server hands the object over within a few frames, unless something is wrong with it. */
    enum { patienceSeconds = 30 };
    const time_t giveUp = time(NULL) + patienceSeconds;
    for (uint32_t now; !mine && VEVUpdate(&now) == VEV_OK;) {
        VEVEnumRemoteObjects(onObject);
        if (!mine && time(NULL) > giveUp) {
            puts("The server has not handed the object over.");
            return 1;
        }
    }
    const uint8_t sends = me.mainBlock[sizeof me.mainBlock - 1];
    if (!mine || VEVSetShare(me.objectId, 0, 0) || VEVUpdateNetObject(&me, &me)) {
        puts(VEVGetLastNetError(text));
        return 1;
    }
    printf("build %d answers\n", me.mainBlock[sizeof me.mainBlock - 1] != sends ? 2 : 1);
    return 0; /* without VEVRelease, which would wait for the connection to drain */
}
