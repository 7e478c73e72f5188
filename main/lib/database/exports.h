// Declares every export with its interface type, so that a definition whose
// signature drifts from lodestore.h fails to compile.
#pragma once

#include "connection.h"
#include "lodestore.h"

#define LODESTORE_DECLARE_EXPORT(name) LODESTORE_EXPORT name##Fn name;
LODESTORE_EXPORTS(LODESTORE_DECLARE_EXPORT)
#undef LODESTORE_DECLARE_EXPORT

// The first statement of an export that talks to the server. Called on the
// process's first thread, whose every statement would otherwise be handed
// over on its own, the export runs again, whole, on the statement thread,
// and the call returns what that run returns; anywhere else it goes on
// where it was called. Name every parameter, in order.
#define LODESTORE_ON_SERVER_THREAD(name, ...)                                          \
    do {                                                                               \
        if (::lodestore::MustHandOver())                                               \
            return ::lodestore::CallOnServerThread(&name __VA_OPT__(, ) __VA_ARGS__); \
    } while (false)
