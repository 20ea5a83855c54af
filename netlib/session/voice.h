// Voice streams.
//
// A speaker announces itself with a voice object, whose app word is its world id, and sends its frames through the chat
// child of its main object. A listener subscribes to that child for as long as the voice object is there.
#pragma once

#include "netlib/session/state.h"

namespace vev {

void configureVoice(const VEVInitData& init);
void setVoiceCallback(VEVZelCB callback);
void getVoiceStatus(uint32_t* status);

// ---- Speaking ----

void setVoiceChannel(uint32_t chatChildOid);
int32_t activateVoice(uint32_t on);
int32_t sendVoiceFrame(const ZelFrame& frame);

// For each update: keeps the voice object with the main object, and withdraws it after a silence.
void runVoiceTimers();

// Switches voice off and forgets the channel and the voice object. Gives that one's oid, for the caller to delete.
uint32_t abandonVoice();

// ---- Listening ----

// Opens a stream if this is another client's voice object that can be heard, and there is room for it. A stream
// that is open is kept subscribed.
void openVoiceStreamIfWanted(kn_object& object);

// These take an object with the voice mark.

// Closes its stream without telling the host. Gives the number of channels that the speaker had.
size_t ZelRemoteStreamClose(kn_object& voiceObject);

// Closes it and tells the host, whose callback may do anything.
void endVoiceStream(kn_object& voiceObject);

// Leaves it for the next enumeration to open again, if that would.
void resetVoiceStream(kn_object& voiceObject);

// For the end of a connection, in both directions.
void forgetVoice();

} // namespace vev
