/*
 * Ends the store by stopping the keep-alive thread, then the plug-in's embedded server when the
 * plug-in is bound and offers one.
 */
#include "shell/store_shutdown.h"

#include "shell/background_threads.h"
#include "shell/plugin_binding.h"

void ShutdownStore()
{
    StopKeepAliveThread();
    if (IsDatabasePluginLoaded() && store::ShutdownEmbeddedServer)
        store::ShutdownEmbeddedServer();
}
