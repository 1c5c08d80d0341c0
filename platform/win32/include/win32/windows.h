// Everything of the Win32 base layer in one include.
#pragma once

#include "win32/errors.h"
#include "win32/files.h"
#include "win32/memory.h"
#include "win32/messages.h"
#include "win32/modules.h"
#include "win32/profile.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/system.h"
#include "win32/time.h"
#include "win32/types.h"
