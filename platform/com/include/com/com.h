// Everything of the COM layer in one include.
#pragma once

#include "com/bstr.h"
#include "com/combase.h"
#include "com/dispatch.h"
#include "com/guid.h"
#include "com/stream.h"
#include "com/unknown.h"
#include "com/variant.h"
