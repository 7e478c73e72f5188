// Declares every export with its interface type, so that a definition whose
// signature drifts from lodestore.h fails to compile.
#pragma once

#include "connection.h"
#include "lodestore.h"

#define LODESTORE_DECLARE_EXPORT(name) LODESTORE_EXPORT name##Fn name;
LODESTORE_EXPORTS(LODESTORE_DECLARE_EXPORT)
#undef LODESTORE_DECLARE_EXPORT
