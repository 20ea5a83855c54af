/* The shared-world network library: net objects, chat, locks, events and voice. Valid as C99 and as C++.
 *
 *     VEVInitData init = {.scale = 100, .objectCount = 50, .maxUsers = 8, .maxEvents = 20, .tcpBufferKB = 8,
 *                         .maxVoiceStreams = 2, .voiceCodecId = 1, .filterRangeA = 5000, .filterRangeB = 2000};
 *     LVObjectData me = {.type = (uint16_t)VEV_TYPE(area, VEV_KIND_NEAR), .x = 1200, .y = 0, .z = 800};
 *     if (VEVCreate(&init) || VEVConnect("127.0.0.1", port, gameId, area, 0) || VEVCreateNetObject(&me, &me, 0))
 *         return fail(VEVGetLastNetError(text));
 *     while (running && VEVUpdate(&time) == VEV_OK) {
 *         VEVEnumDeletedObjects(onGone);
 *         VEVEnumRemoteObjects(onSeen);
 *         VEVUpdateNetObject(&me, &me);
 *     }
 *     VEVRelease();
 *
 * A process has one session, once: after VEVRelease no other can be created. One thread at a time may call the library,
 * and callbacks run on that thread, inside the call. A callback may call any function; if it deletes the object that it
 * was given, resets the objects or disconnects, the enumeration under way may end early.
 *
 * Functions return VEV_OK or a negative code unless they say otherwise, and most failures leave a text for
 * VEVGetLastNetError. No pointer may be NULL unless its function says what then happens. Changes are sent by the call
 * that makes them. Only the calls that say so wait for the server; any send may wait some seconds if the server has
 * stopped reading. Connecting and disconnecting print their progress on standard output.
 *
 * There are three interface levels, each a library of its own. Define LVNET_LEVEL as 112 or 10 before including this
 * header to use lvnet112 or lvnet10; where they differ from lvnet114, the comments say so.
 */
#ifndef LVNET_H
#define LVNET_H

#include <stddef.h>
#include <stdint.h>

#ifndef LVNET_LEVEL
#define LVNET_LEVEL 114
#endif
#if LVNET_LEVEL != 114 && LVNET_LEVEL != 112 && LVNET_LEVEL != 10
#error "LVNET_LEVEL must be 114, 112 or 10"
#endif

/* The library's functions use the standard Windows convention; callbacks use the C convention. */
#ifdef _WIN32
#define VEV_CALL __stdcall
#else
#define VEV_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Codes and limits ---- */

enum {
    VEV_OK = 0,
    VEVERR_FAILED = -1,          /* a bad argument, or an object that is no net object */
    VEVERR_CREATE = -2,          /* VEVCreate */
    VEV_END_OF_OBJECTS = -3,     /* what VEVResetRemoteObjects returns; no failure */
    VEVERR_BAD_ADDRESS = -4,     /* not four numbers with dots between them */
    VEVERR_CONNECT = -5,         /* no session, or the login failed */
    VEVERR_CONNECTION_LOST = -8, /* the session is disconnected, and may connect again */
    VEVERR_NOT_CONNECTED = -9,
    VEVERR_AREA_FULL = -11,
    VEVERR_NO_SERVER = -12,
    VEVERR_OBJECT_CREATE = -100, /* the budget is used up, or the name is taken */
    VEVERR_OBJECT_UPDATE = -102,
    VEVERR_OBJECT_DELETE = -103,
    VEVERR_CHILD_CREATE = -200, /* the budget is used up */
    VEVERR_CHILD_UPDATE = -201,
    VEVERR_CHAT = -202,
    VEVERR_GET_CHAT = -205,
    VEVERR_SHARE = -402,
    VEVERR_CHILD_ATTACH = -403,
    VEVERR_SHARE_BLOCK = -405,
    VEVERR_VOICE_BUSY = -501, /* maxVoiceStreams others are speaking */
    VEVERR_VOICE = -502
};

enum {
    VEV_ERROR_TEXT_SIZE = 80,                    /* with the terminator */
    VEV_CHAT_SIZE = LVNET_LEVEL > 10 ? 128 : 80, /* likewise */
    VEV_SHARE_VALUES = 8,
    VEV_MAX_EVENT_SIZE = 36,
    VEV_MAX_FRAME_SIZE = 193,
    VEV_MAX_LOGIN_AREA = 255,
    VEV_DEFAULT_TCP_BUFFER_KB = 8
};

/* The world is divided into areas, numbered from 1, and a client is sent its own area's objects and the global
 * ones. The type of an object or an event tells its area and how far it is seen. VEV_TYPE computes in the type of
 * `area` (int at least), so C++ takes it into an object's 16-bit type between braces only with a cast, unless `area` is
 * a constant. */
#define VEV_TYPE(area, kind) ((area)*8 + (kind))

enum {
    VEV_KIND_VOICE = 0,     /* the library's own; heard within filterRangeB */
    VEV_KIND_NEAR = 1,      /* seen within filterRangeA */
    VEV_KIND_FAR = 2,       /* seen in the whole area */
    VEV_TYPE_GLOBAL = 2048, /* seen in every area */
    VEV_TYPE_SYSTEM = 2049  /* the server's session manager, and what is addressed to it */
};

enum {
    VEV_FLAG_FORGET_CHAT = 0x0080,  /* a client that first sees the object does not get its old chat line */
    VEV_FLAG_NAMED = 0x0100,        /* ask the server for a name that no other object has */
    VEV_FLAG_MAIN = 0x0800,         /* added to the main object, which stands for the user */
    VEV_FLAG_NOT_LOCKABLE = 0x1000, /* added to it as well */
    VEV_FLAG_HAS_NAME = 0x2000      /* added to a named object */
};

enum { VEV_STATE_NONE = 0, VEV_STATE_CREATED = 2, VEV_STATE_CONNECTED = 3 };

enum {
    VEV_EVENT_UNLOCK = 1,
    VEV_EVENT_LOCK = 2,
    VEV_EVENT_HOST = 3, /* the only kind that reaches an event callback */
    VEV_EVENT_AREA = 4, /* from the server: sets the area of the status block */
    VEV_EVENT_UPDATE_INTERVAL = 5
};

enum { VEV_OBJECT_CHANGED = 1 /* or new */, VEV_OBJECT_UNCHANGED = 2 };

/* ---- Records. All are packed, and the same on every system. ---- */

#pragma pack(push, 1)

/* A net object takes 4 of the library's 9999 places, and an event 1. */
typedef struct VEVInitData {
    uint32_t scale;   /* world units to one unit of the floats that travel; not 0 */
    uint32_t originX; /* no object may lie below the origin, in any coordinate */
    uint32_t originY;
    uint32_t originZ;
    uint32_t sharedObjectCount;  /* net objects whatever the number of users */
    uint32_t perUserObjectCount; /* net objects of each user */
    uint32_t objectCount;        /* if not 0, replaces both counts */
    uint32_t maxUsers;           /* in one area */
    int32_t maxEvents;           /* the event budget is the smaller of this and twice the objects, and 7 more */
    uint32_t tcpBufferKB;        /* at most 63; VEV_DEFAULT_TCP_BUFFER_KB leaves it to the system */
    uint16_t maxVoiceStreams;    /* heard at once */
    uint16_t voiceCodecId;       /* only streams with the same id are heard */
#if LVNET_LEVEL > 10
    uint32_t filterRangeA; /* world units */
    uint32_t filterRangeB;
#endif
} VEVInitData;

typedef struct VEVStatusBlock {
    uint16_t state;    /* VEV_STATE_ */
    uint32_t latency;  /* one way, in milliseconds */
    uint32_t smStatus; /* the session manager's status word */
#if LVNET_LEVEL > 10
    uint16_t area; /* from VEVConnect, then from the server and from the objects that appear */
#endif
} VEVStatusBlock;

/* What the server's session manager last published. */
typedef struct VEVSMData {
    uint32_t timeHigh; /* the session time in units of 65536 ms */
    uint8_t hostBytes[5];
    uint32_t status;
#if LVNET_LEVEL > 10
    uint32_t ready; /* 1 once the data is valid */
#endif
} VEVSMData;

/* A net object. "Create", "update" and "seen" say which calls read a field, and whether the enumeration fills it; it
 * clears the others. */
typedef struct LVObjectData {
    uint32_t objectId;   /* create writes the local id, and update reads it; seen: the world id, the same for all */
    uint16_t number;     /* create, update, seen: the host's own, and part of a name */
    uint32_t isLocal;    /* seen: 1 if this client created the object */
    uint32_t globalName; /* create: if not 0, a name is unique in the world rather than in the area */
#if LVNET_LEVEL > 10
    uint32_t area; /* seen */
#endif
    uint16_t flags;          /* create, which adds to them; update, the low byte only; seen */
    uint16_t type;           /* create: VEV_TYPE() or VEV_TYPE_GLOBAL */
    uint32_t controlledByMe; /* seen */
    uint32_t controller;     /* seen: the world id of the controlling client's main object, or 0 */
    uint8_t reserved[4];
    char name[20]; /* create writes it */
    /* create, update, seen: world units. They travel as floats, and x and z come back cut: at a scale of 100, three
     * values in four come back one unit short. y comes back rounded, and at that scale exact within 6,553,600 units
     * of the origin. */
    uint32_t x;
    uint32_t y;
    uint32_t z;
    uint8_t mainBlock[25];  /* create, update, seen: the host's own, but for the last byte, which update overwrites */
    uint8_t childBlock[24]; /* create, update, seen: the host's own; sent only when it changes */
} LVObjectData;

/* Compressed speech, which the library does not look into. Only `length` bytes of the data need exist. */
typedef struct ZelFrame {
    uint32_t sender; /* the world id of the speaker's main object; not read when sending */
    uint16_t length;
    uint8_t data[VEV_MAX_FRAME_SIZE];
} ZelFrame;

#pragma pack(pop)

/* ---- Callbacks. What they are pointed to holds until they return. ---- */

/* `kind` is VEV_OBJECT_CHANGED, with the age of the new state, or VEV_OBJECT_UNCHANGED, with the time since the last
 * report. `*userData` is the host's to set, and NULL for an object not seen before. Return 0 to stop. */
typedef int (*VEVRemoteObjectCB)(uint32_t oid, LVObjectData* record, uint32_t ageMs, uint32_t kind, void** userData);

/* The last that the host hears of the object. Return 0 to stop. */
typedef int (*VEVDeletedObjectCB)(uint32_t oid, void* userData);

typedef void (*VEVEventCB)(const void* payload, int32_t size);

/* A frame of length 0 ends its sender's stream, and may come more than once. */
typedef void (*VEVZelCB)(const ZelFrame* frame);

/* ---- The session ---- */

/* Does nothing if the session exists. VEVERR_CREATE for NULL, a scale of 0, a buffer that is too large, budgets that
 * are negative or need more than 9999 places, and after VEVRelease. */
int32_t VEV_CALL VEVCreate(const VEVInitData* init);

/* Closes the connection, which takes 5 to 10 s, and frees everything. */
int32_t VEV_CALL VEVRelease(void);

#if LVNET_LEVEL > 10
/* Connects to an IPv4 address such as "127.0.0.1", whose numbers are read as in C: a leading 0 means octal. It waits up
 * to 10 s for the connection and 20 s for the server's clock, and gives up at once if the server closes the connection
 * meanwhile (VEVERR_NO_SERVER). A session that is connected keeps its connection.
 *
 * With maxArea 0 the client enters `area`. Otherwise it logs in: it waits up to 30 s for the session manager, and
 * enters the first area from `area` to `maxArea` (1 to 255) that has fewer than maxUsers users. VEVStatus tells which.
 *
 * VEVERR_BAD_ADDRESS, also for NULL; VEVERR_NO_SERVER; VEVERR_AREA_FULL; VEVERR_CONNECT; VEVERR_FAILED, connected, if
 * the server could not be told the area. */
int32_t VEV_CALL VEVConnect(const char* serverAddress, uint32_t port, uint16_t gameId, uint32_t area, uint32_t maxArea);
#else
/* Opens a new connection to an IPv4 address such as "127.0.0.1", waiting up to 30 s, and gives up at once if the server
 * closes the connection meanwhile. No objects arrive until VEVSetFilterRange is called. VEVERR_BAD_ADDRESS, also for
 * NULL; VEVERR_CONNECT. */
int32_t VEV_CALL VEVConnect(const char* serverAddress, uint32_t port, uint16_t gameId, uint32_t area);

/* How far voices are heard (ranges[0]) and VEV_KIND_NEAR is seen (ranges[1]), in world units. */
int32_t VEV_CALL VEVSetFilterRange(const uint32_t ranges[2]);
#endif

/* Gives up this client's locks (not in lvnet10) and closes the connection, which takes 5 to 10 s. The other clients'
 * objects go without a report. This client's stay, cut off from the world, until the host deletes them. */
int32_t VEV_CALL VEVDisconnect(void);

/* Call it once a frame, and then both enumerations. It takes in what the server has sent, which runs the event and
 * voice callbacks, and gives the session time in milliseconds: the same for all clients, 16 bits wide until the session
 * manager has been heard, and 0 in a frame that met trouble. VEVERR_NOT_CONNECTED; VEVERR_CONNECTION_LOST when the
 * server closes the connection, once the stream to it has taken nothing of a message for about 5 s, or when the server
 * has been silent: from about 9 s of silence every frame meets trouble, and the first one that comes more than 5 s
 * after the last good frame gives up. That is about 14 s after the server last spoke, or 9 s if the frames met trouble
 * before the silence too. lvnet114 and lvnet112 then disconnect as VEVDisconnect does, so the call returns about 5 s
 * later, some 19 s after the server last spoke; lvnet10 returns at once, at about 14 s, and leaves its socket open
 * until the next VEVConnect or VEVRelease.
 *
 * A stream that takes nothing for about 5 s counts as lost, whatever the cause: a server that has stopped reading, or
 * a slow or congested link that carries less than this client sends, while the server goes on reading. A call that
 * sends waits for room meanwhile; the one whose send gives up fails, and VEVUpdate reports the loss in that frame or
 * the next. On such a link, send less each frame (fewer updates, chat lines and voice frames); a larger tcpBufferKB,
 * up to 63, lets the stream hold a longer burst, but does not make the link carry more.
 *
 * Over UDP, the client and the server each ask once for a message that went missing, and drop repeats. A burst of
 * loss of up to 191 messages is made up for; after a longer one, up to 64 more are dropped before the numbers come
 * round again. A message that comes more than 64 numbers after those sent behind it, held up on the way or copied, is
 * told from a jump ahead by its clock stamp, and dropped. After more than 1 s without the other's messages, as when
 * the link was cut, each side takes the first one sent since the middle of that silence, by its clock stamp, for new,
 * whatever came before it, and asks for what it missed; a copy from before the silence is still dropped. So a host
 * that was cut off for seconds is heard again, and hears again, as soon as the link is back.
 *
 * To lvnet10, every frame that holds a net object of a later level is one that met trouble. It still sees and hears the
 * others then, but gives no time, recycles no events, and does not withdraw its voice. */
int32_t VEV_CALL VEVUpdate(uint32_t* time);

/* Moves the client and its main object to another area, giving up its locks. VEVERR_FAILED without a connection or a
 * main object. After a login, VEVERR_AREA_FULL, and VEVERR_FAILED for an area outside 1 to 255.
 * In lvnet10 it does nothing: there the client follows when its main object is updated with another area's type. */
int32_t VEV_CALL VEVSetSessionArea(uint32_t area);

/* Returns the state. */
int16_t VEV_CALL VEVStatus(VEVStatusBlock* status);

/* Copies the latest failure's text into VEV_ERROR_TEXT_SIZE bytes, and returns them. */
char* VEV_CALL VEVGetLastNetError(char* text);

/* The library's copy, which it keeps up to date. */
VEVSMData* VEV_CALL VEVGetSMDataP(void);

/* ---- Net objects ----
 *
 * An oid is an object's local id, which means nothing to other clients and is used again after a deletion. Only the
 * client that controls an object can change it: the others' calls return VEV_OK and do nothing. A client controls its
 * main object from the enumeration that finds its world id, and any other while it holds the lock.
 *
 * Without a connection these return VEV_OK and do nothing, but for deletion and the two lookups. */

/* The first object of a connection, and the first made after the main object is deleted, becomes its main object. A
 * named one is called after its number, and waits up to 10 s for the server's consent. If a later step fails,
 * record->objectId names what there is to delete. VEVERR_FAILED for a NULL record; VEVERR_OBJECT_ and VEVERR_CHILD_
 * codes.
 *
 * `userData` is NULL or, for an object that this client will control (the main object is one), points to an
 * LVObjectData that lasts as long: giving up the locks, as VEVDisconnect and VEVSetSessionArea do, reads its flags. */
#if LVNET_LEVEL > 10
int32_t VEV_CALL VEVCreateNetObject(LVObjectData* record, void* userData, uint32_t reserved);
#else
int32_t VEV_CALL VEVCreateNetObject(LVObjectData* record, void* userData);
#endif

/* Sends the position and whatever else has changed, makes new share values and chat known, and stores `userData`.
 * VEVERR_FAILED, also for a NULL record; VEVERR_OBJECT_UPDATE. */
int32_t VEV_CALL VEVUpdateNetObject(LVObjectData* record, void* userData);

/* VEVERR_FAILED for an unknown oid. VEVERR_OBJECT_DELETE if a step failed, in which case the rest were still taken;
 * lvnet10 also says so after a disconnection. */
int32_t VEV_CALL VEVDeleteNetObject(uint32_t oid);

/* Sends up to 197 characters, of which clients keep VEV_CHAT_SIZE - 1. They learn of it with the object's next update.
 * VEVERR_CHAT, also for the main object while voice is on, which takes the chat line's place. */
int32_t VEV_CALL VEVUpdateChat(uint32_t oid, const char* text);

/* Copies the line as of the last enumeration into VEV_CHAT_SIZE bytes. VEVERR_GET_CHAT, also for NULL. */
int32_t VEV_CALL VEVGetChat(uint32_t oid, char* text);

/* The value travels with the object's next update; in build 2 of lvnet112, even if it is the same as before.
 * VEVERR_SHARE, also for an index of VEV_SHARE_VALUES or more. */
int32_t VEV_CALL VEVSetShare(uint32_t oid, uint32_t index, uint32_t value);

/* Points to the object's VEV_SHARE_VALUES values for as long as it lives, or is NULL until the enumeration has met
 * them. They are not aligned: portable code reads them with memcpy. VEVERR_SHARE_BLOCK. */
int32_t VEV_CALL VEVGetShareBlock(uint32_t oid, uint32_t** values);

/* Asks the server for control of an object that nobody controls; the enumeration shows whether it was granted. A
 * request is forgotten after 6 s. The object's user data must point to an LVObjectData with its flags (NULL gives
 * VEVERR_FAILED), and must go on doing so while this client controls it. */
int32_t VEV_CALL VEVLockObject(uint32_t oid);
int32_t VEV_CALL VEVUnlockObject(uint32_t oid);

/* An object's user data, or NULL and VEVERR_FAILED. */
int32_t VEV_CALL VEVGetObjDataFromLocalID(uint32_t oid, void** userData);
int32_t VEV_CALL VEVGetObjDataFromGlobalID(uint32_t worldId, void** userData);

/* ---- Enumeration ---- */

/* Reports every net object, this client's too, newest first; in lvnet10, those of the current area and the global ones.
 * It is also what fetches chat and share values, takes up locks and opens voice streams, so every host must call it.
 * VEVERR_FAILED if memory runs out. */
int32_t VEV_CALL VEVEnumRemoteObjects(VEVRemoteObjectCB callback);

/* Reports the net objects that the last VEVUpdate saw go, and ends the voice streams that went. Objects not reported
 * before the next VEVUpdate never are. */
int32_t VEV_CALL VEVEnumDeletedObjects(VEVDeletedObjectCB callback);

/* Makes every net object new again, without user data and with isLocal 0. Returns VEV_END_OF_OBJECTS. */
int32_t VEV_CALL VEVResetRemoteObjects(void);

/* ---- Events ---- */

/* Sends up to VEV_MAX_EVENT_SIZE bytes to the clients that see `type`. With a receiver the event happens where that
 * object is; with 0, at the origin. An event holds a place in the budget for 1.5 s, and one that finds no place is
 * dropped with VEV_OK, as is one without a connection. VEVERR_FAILED. `data` may be NULL if `size` is 0.
 * Clients see the events of their area's VEV_KIND_NEAR and VEV_KIND_FAR, and of VEV_TYPE_GLOBAL. */
int32_t VEV_CALL VEVSendSystemEvent(uint32_t kind, const void* data, uint32_t size, uint32_t type,
                                    uint32_t receiverOid);

/* Returns its argument, which may be NULL. */
VEVEventCB VEV_CALL VEVRegisterEventCB(VEVEventCB callback);

/* ---- Voice ---- */

/* 1 announces this client as a speaker; it does nothing until the client controls its main object. Others hear the
 * frames sent after their next enumeration. 0 withdraws the announcement, 3 s after the last frame. In lvnet114 a
 * speaker that starts anew is heard in its current area; in the others, always in that where it first spoke.
 * VEVERR_VOICE_BUSY; VEVERR_VOICE. */
int32_t VEV_CALL VEVZelActivate(uint32_t on);

/* Does nothing before the first activation, and later switches voice back on if need be. VEVERR_VOICE_BUSY;
 * VEVERR_VOICE, also for more than VEV_MAX_FRAME_SIZE bytes, and for 0 bytes: only the end of a stream has no bytes,
 * and each listener's session makes that itself. */
int32_t VEV_CALL VEVZelDataSend(const ZelFrame* frame);

/* Returns its argument, which may be NULL. */
VEVZelCB VEV_CALL VEVZelRegisterCB(VEVZelCB callback);

enum { VEV_VOICE_OPEN_STREAMS, VEV_VOICE_HAS_ROOM, VEV_VOICE_IS_ACTIVE, VEV_VOICE_STATUS_WORDS };

/* Fills the three words, and returns them. */
uint32_t* VEV_CALL VEVZelStatus(uint32_t status[VEV_VOICE_STATUS_WORDS]);

/* ---- These return VEV_OK and do nothing ---- */

int32_t VEV_CALL VEVNameNetObject(uint32_t oid, uint32_t name);
int32_t VEV_CALL VEVUpdateEvent(uint32_t oid, uint32_t event);
int32_t VEV_CALL VEVEnumCreatedObjects(uint32_t callback);
int32_t VEV_CALL VEVEnumLocalObjects(uint32_t callback);

#ifdef __cplusplus
}
#endif

/* ---- The layout, checked wherever this header is compiled ---- */

/* clang-format off */
#define VEV_SIZE_IS(type, size, size10) \
    typedef char type##_has_its_size[sizeof(type) == (LVNET_LEVEL > 10 ? (size) : (size10)) ? 1 : -1];
#define VEV_AT(type, field, offset, offset10) \
    typedef char type##_##field##_is_in_place[offsetof(type, field) == (LVNET_LEVEL > 10 ? (offset) : (offset10)) ? 1 : -1];

VEV_SIZE_IS(VEVInitData, 52, 44)
VEV_SIZE_IS(VEVStatusBlock, 12, 10)
VEV_SIZE_IS(VEVSMData, 17, 13)
VEV_SIZE_IS(LVObjectData, 115, 111)
VEV_AT(LVObjectData, flags, 18, 14)
VEV_AT(LVObjectData, name, 34, 30)
VEV_AT(LVObjectData, x, 54, 50)
VEV_AT(LVObjectData, childBlock, 91, 87)

#undef VEV_SIZE_IS
#undef VEV_AT
/* clang-format on */

#endif /* LVNET_H */
