// The window manager's internals, all together: the window table, messages and queues, the dialog
// manager, the controls' internals, the simulation's hooks and the text helpers.
#pragma once

#include "control_internal.h"
#include "dialog_manager.h"
#include "message_queue.h"
#include "sim_hooks.h"
#include "text_util.h"
#include "window_table.h"
