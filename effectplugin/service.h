// The plug-in's one service: voice effects and pitch.
#pragma once

#include "zpk_plugin.h"

namespace mimons {

extern const EffectDescriptor effectService;

} // namespace mimons
