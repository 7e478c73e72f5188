// A stand-in plug-in: every bound export as a data symbol holding its own
// name, so that a test can tell which symbol each pointer was bound to. The
// symbols are weak: a callable export linked beside them takes their place.
#include "lodestore.h"

#define FAKE_EXPORT(name)                                                                          \
    extern "C" __attribute__((visibility("default"), weak)) const char name[] = #name;
LODESTORE_BOUND_EXPORTS(FAKE_EXPORT)
