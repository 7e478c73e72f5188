// The callable exports of the stand-in plug-in; they take the place of the
// weak name-only symbols of fake_plugin.cpp.
#include "fake_store.h"

#include "lodestore.h"

// C linkage with default visibility keeps each name unmangled and exported from the shared object,
// so a lookup by name such as dlsym finds it.
#define FAKE_CALLABLE extern "C" __attribute__((visibility("default")))

FAKE_CALLABLE FakeStore* FakeStoreState()
{
    // A function-local static is created on the first call and shared by every export in this
    // plug-in. The answers scripted into it and the calls recorded in it last across calls.
    static FakeStore state;
    return &state;
}

FAKE_CALLABLE int TestConnection(const char* database, const char* server, const char* user,
                                 const char* password, std::string* expected_version,
                                 std::string* further, bool test_only,
                                 const std::string* password_prefix, std::string root_folder,
                                 std::string home_folder, bool create_if_missing,
                                 std::string base_folder)
{
    FakeStore& state = *FakeStoreState();
    // Each call is recorded before it is answered, and an absent password prefix is stored as
    // "<null>".
    state.tests.push_back({database, server, user, password, *expected_version,
                           password_prefix ? *password_prefix : "<null>", root_folder,
                           home_folder, base_folder, test_only, create_if_missing});
    const size_t call = state.tests.size() - 1;
    // Answers follow the call's position: with testResults {3, 1} the first call gets 3, the
    // second gets 1, and every later call gets 0.
    const int result = call < state.testResults.size() ? state.testResults[call] : 0;
    if (result == 3 && !state.foundVersion.empty())
        *expected_version = state.foundVersion;
    // Any failure hands back the scripted further text. A successful real connection, with
    // test_only false, hands back the renamed-users lines instead.
    if (result != 0 && further)
        *further = state.further;
    if (result == 0 && !test_only && further)
        *further = state.renamedUsers;
    return result;
}

FAKE_CALLABLE int UpgradeDb()
{
    ++FakeStoreState()->upgrades;
    return 0;
}

FAKE_CALLABLE int Login(std::string name, bool* is_admin, int64_t* user_id,
                        int64_t* history_position, std::string* language,
                        std::vector<int64_t>* shortcut_topic_ids,
                        std::vector<int64_t>* shortcut_scope_ids,
                        std::vector<std::string>* shortcut_titles, std::string* groups_sql,
                        std::vector<int64_t>* group_ids, int64_t* main_group,
                        bool* may_create_scopes, bool*, bool*, IsMemberOfGroupFn*, NowFn*,
                        std::vector<WindowLayout>* window_layouts, int64_t* packet_limit,
                        std::string* perspective)
{
    FakeStore& state = *FakeStoreState();
    state.logins.push_back(name);
    // A scripted failure returns before any output is written, though the name is already
    // recorded.
    if (state.loginResult != 0)
        return state.loginResult;
    *is_admin = true;
    *user_id = state.userId;
    *history_position = state.historyPosition;
    *language = "fr_FR";
    // shortcutScopes is read at the same index, so a test must give it at least as many entries as
    // shortcutTopics.
    for (size_t i = 0; i < state.shortcutTopics.size(); ++i) {
        shortcut_topic_ids->push_back(state.shortcutTopics[i]);
        shortcut_scope_ids->push_back(state.shortcutScopes[i]);
        shortcut_titles->push_back("shortcut " + std::to_string(i));
    }
    *groups_sql = "(3) ";
    group_ids->push_back(3);
    *main_group = 3;
    *may_create_scopes = true;
    // Appends LayoutSlotCount default-constructed layouts after any already in the vector.
    window_layouts->resize(window_layouts->size() + LayoutSlotCount);
    *packet_limit = 16 << 20;
    *perspective = "layout";
    return 0;
}

FAKE_CALLABLE int KeepAlive(int64_t* wait_timeout)
{
    *wait_timeout = 0;
    return 1;
}

FAKE_CALLABLE void ShutdownEmbeddedServer() { ++FakeStoreState()->shutdowns; }
