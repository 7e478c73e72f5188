// The end of the store, once per process, on every way the program ends
// after a plug-in was bound.
#pragma once

// Stops the keep-alive thread first, so that no KeepAlive call runs beneath
// the stop, then the plug-in's embedded server (which cannot start again in
// this process). Nothing when no plug-in is loaded. GUI thread.
void ShutdownStore();
