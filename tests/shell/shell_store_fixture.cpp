/*
 * Prepares each shell test against the real store on top of TopicMapTest: binds the store's
 * exports to the plug-in, sets two connections, logs in the single-user account and points the
 * main-window seam at the fixture's scope filter and root topic. TearDown clears the seam, then
 * the base, then the exports.
 */
#include "shell_store_fixture.h"

#include "shell/login_road.h"
#include "shell/lookup_caches.h"

#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/timestamp.h"
#include "window_support.h"

void ShellStoreTest::SetUp()
{
    TopicMapTest::SetUp();
    // Nothing more is set up once the base has failed fatally.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(BindStoreExports(testsupport::PluginHandle()).empty());
    // The program holds the connection settings before anyone logs in.
    UseTwoConnections();
    LogIn(kSingleUserAccount);
    g_SingleUser = true;
    g_DatabaseName = kDatabase;
    m_onDisplay.node_id = NodeIdRoot;
    SetMainWindowSeam({&m_scopeFilter, &m_onDisplay});
}

void ShellStoreTest::LogIn(const std::string& name)
{
    ASSERT_EQ(LoginIntoGlobals(name), 0);
    FillLookupCaches();
}

void ShellStoreTest::TearDown()
{
    SetMainWindowSeam({});
    TopicMapTest::TearDown();
    ClearStoreExports();
}
