// Every message of the protocol.
#pragma once

#include "netlib/engine/wire/child_messages.h"
#include "netlib/engine/wire/control_messages.h"
#include "netlib/engine/wire/data_messages.h"
#include "netlib/engine/wire/game_master_messages.h"
#include "netlib/engine/wire/object_messages.h"
