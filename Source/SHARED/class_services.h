// What the voice-activity and voice-effect services add to a codec class. They answer only for a live codec, so each
// question is put through an instance that is made for it.
#pragma once

#include "Source/SHARED/classes.h"

namespace zpk {

// Replaces the class's catalogue and its counts, and notes whether its encoder gets voice-activity detection.
// After a failure the class holds part of a catalogue, for zprClassFreeCatalogue.
Status zprClassLoadEffectCatalogue(System& system, CodecClassEntry& entry);
void zprClassFreeCatalogue(System& system, EffectCatalogue& catalogue);

// A failure only leaves the class without pitch controls.
void zprClassLoadPitchRanges(System& system, CodecClassEntry& entry);

} // namespace zpk
