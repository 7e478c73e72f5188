#include "shell_store_fixture.h"

#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/timestamp.h"
#include "window_support.h"

void ShellStoreTest::SetUp()
{
    TopicMapTest::SetUp();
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
    int64_t historyPosition = 0;
    int64_t packetLimit = 0;
    g_ShortcutTopicIds.clear();
    g_ShortcutScopeIds.clear();
    g_ShortcutTitles.clear();
    g_UserGroupIds.clear();
    g_WindowLayouts.clear();
    ASSERT_EQ(store::Login(name, &g_IsAdmin, &g_CurrentUserId, &historyPosition,
                           &g_UserLanguage, &g_ShortcutTopicIds, &g_ShortcutScopeIds,
                           &g_ShortcutTitles, &g_GroupsSql, &g_UserGroupIds, &g_MainGroupId,
                           &g_CanCreateScopes, &g_CanCreateAssocTypes, &g_CanCreateRoles,
                           IsInUserGroups, MakeTimestamp, &g_WindowLayouts, &packetLimit,
                           &g_Perspective),
              0);
    store::FillBuffer(NodeIdAssocTypeClass, &g_AssocTypeIds, &g_AssocTypeNames, g_CurrentUserId,
                      g_GroupsSql, g_IsAdmin);
    store::FillBuffer(NodeIdRoleClass, &g_RoleIds, &g_RoleNames, g_CurrentUserId, g_GroupsSql,
                      g_IsAdmin);
    store::FillBuffer(NodeIdScopeClass, &g_ScopeIds, &g_ScopeNames, g_CurrentUserId, g_GroupsSql,
                      g_IsAdmin);
    store::GetClasses(&g_ClassLevels, &g_ClassIds, &g_ClassNames, &g_ClassNoteInheritable, 1,
                      NodeIdClassRoot, g_IsAdmin);
    store::LoadConstraints(&g_Constraints);
}

void ShellStoreTest::TearDown()
{
    SetMainWindowSeam({});
    TopicMapTest::TearDown();
    ClearStoreExports();
}
