// The XTM export reads the map whole when the store offers it, and object
// by object when it does not: both roads must write the same file, and the
// whole map must answer every topic read as GetNode does.
#include <optional>
#include <sstream>
#include <tuple>

#include "rich_map.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/topic_tree.h"
#include "shell/whole_map.h"
#include "xtm_export_fixture.h"

namespace testsupport {
namespace {

class XtmWholeMapTest : public XtmExportTest {
protected:
    void SetUp() override
    {
        XtmExportTest::SetUp();
        // m_rich keeps the ids of the rich map's scopes, which the cases below select by name.
        m_rich = BuildRichMap(Map());
        LogIn(true);
    }

    // The export as the store without ReadWholeMap has it written.
    Export RunExportObjectByObject(int64_t scope, bool wholeMap)
    {
        // With store::ReadWholeMap null the export takes the object-by-object road. The pointer is
        // put back so the next RunExport in the same test uses the whole map again.
        ReadWholeMapFn* whole = store::ReadWholeMap;
        store::ReadWholeMap = nullptr;
        // A separate file name keeps this output apart from the whole-map export that follows.
        Export result = RunExport(scope, wholeMap, PathInHome("by-object.xtm"));
        store::ReadWholeMap = whole;
        return result;
    }

    RichMap m_rich;
};

// What GetNode fills, as one text per field, the chain's included.
std::string Describe(const TopicRecord& r, bool head)
{
    // Turning the record into one text per field lets EXPECT_EQ show exactly which field differs
    // between the two readers.
    std::ostringstream out;
    auto list = [&out](const char* name, const auto& values) {
        out << name << ":";
        for (const auto& v : values)
            out << " [" << v << "]";
        out << "\n";
    };
    out << r.node_id << " " << r.name << " owner " << r.user_id << "/" << r.owner_name << " group "
        << r.group_id << " " << r.rights << " " << r.date_cre << " " << r.date_upd << "\n";
    // A link prints only its identity and its association and role. It returns before the
    // head-only lists, so the recursion never walks past one chain.
    if (!head) {
        out << "  link " << r.assoc_id << " type " << r.assoc_type << " " << r.assoc_type_name
            << " role " << r.role_id << " " << r.role_name << "\n";
        return out.str();
    }
    list("titles", r.doc_titles);
    list("docs", r.doc_ids);
    list("owners", r.doc_owner_ids);
    list("owner names", r.doc_owner_names);
    list("groups", r.doc_group_ids);
    list("rights", r.doc_rights);
    list("sizes", r.doc_sizes);
    list("modified", r.doc_dates_modified);
    list("created", r.doc_dates_created);
    list("lock users", r.doc_lock_user_ids);
    list("lock names", r.doc_lock_user_names);
    list("lock dates", r.doc_lock_timestamps);
    list("lock texts", r.doc_lock_descrs);
    list("from", r.doc_inherited_from);
    list("inheritable", r.doc_inheritable);
    list("inherited", r.doc_inherited);
    list("scopes", r.scope_ids);
    list("scope names", r.scope_names);
    list("ancestors", r.ancestor_ids);
    out << "note lock " << r.note_lock_timestamp << "/" << r.note_lock_descr << "/"
        << r.note_lock_user_name << " inheritable " << r.note_inheritable << "\n";
    // Own categories are printed first and inherited ones after, so a category moved from one list
    // to the other shows up as a difference.
    for (const auto* properties : {&r.properties, &r.inherited_properties})
        for (const PropertyCategory& p : *properties) {
            out << "category " << p.category << "\n";
            list("  names", p.names);
            list("  values", p.values);
            list("  inheritable", p.inheritable);
            list("  loaded", p.inheritable_loaded);
        }
    // Each link in the chain is printed as a non-head record, in chain order.
    for (const TopicRecord* link = r.first_link; link; link = link->next_link)
        out << Describe(*link, false);
    return out.str();
}

TEST_F(XtmWholeMapTest, BothRoadsWriteTheSameFile)
{
    struct Case {
        const char* what;
        bool admin;
        int64_t scope;
    };
    // Scope 0 stands for the whole map, so only those cases ask the export for the whole map. The
    // cases mix administrator and user rights in both kinds of scope.
    const Case cases[] = {
        {"whole map, administrator", true, 0},
        {"whole map, user", false, 0},
        {"spring, user", false, m_rich.spring},
        {"autumn, user", false, m_rich.autumn},
        {"autumn, administrator", true, m_rich.autumn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The export reads g_IsAdmin, so it is set before both roads run.
        g_IsAdmin = c.admin;
        const Export byObject = RunExportObjectByObject(c.scope, c.scope == 0);
        const Export whole = RunExport(c.scope, c.scope == 0);
        ASSERT_TRUE(byObject.written && whole.written);
        // DtdErrors checks the file at m_lastPath against the DTD; an empty text means no errors.
        EXPECT_EQ(DtdErrors(m_lastPath), "");
        // Both roads must give byte-identical text and the same counts of topics, associations,
        // documents and properties.
        EXPECT_EQ(whole.text, byObject.text);
        EXPECT_EQ(std::tie(whole.topics, whole.associations, whole.documents, whole.properties),
                  std::tie(byObject.topics, byObject.associations, byObject.documents,
                           byObject.properties));
        // The class's inheritable document goes with each heir; an heir
        // writes it first, and the class's own occurrence refers to it
        // under an id that names it too. The hidden topic only to the
        // administrator.
        EXPECT_EQ(Occurrences(whole.text, "Handbook.txt"), c.scope == 0 ? 4u : 1u);
        EXPECT_EQ(Occurrences(whole.text, "<baseNameString>Secret</baseNameString>"),
                  c.admin ? 1u : 0u);
    }
}

TEST_F(XtmWholeMapTest, EveryTopicReadsAsGetNodeReadsIt)
{
    const Table ids = Select("select node_id from node order by node_id");
    for (const bool admin : {false, true})
        for (const int64_t scope : {int64_t{0}, m_rich.spring, m_rich.autumn}) {
            g_IsAdmin = admin;
            // The whole map is read again for each role and scope, after g_IsAdmin is set, so it
            // reflects the current rights. The scope goes to each ReadTopic call.
            const std::optional<WholeMap> map = WholeMap::ReadForCurrentUser(false);
            ASSERT_TRUE(map);
            for (const auto& row : ids) {
                const int64_t id = std::stoll(row[0]);
                SCOPED_TRACE(row[0] + (admin ? " as administrator" : " as user") + " in scope " +
                             std::to_string(scope));
                TopicRecord expected, got;
                // Both notes start as "stale", so a reader that leaves the note alone and a reader
                // that overwrites it cannot look alike.
                std::string expectedNote = "stale", gotNote = "stale";
                std::vector<int64_t> roleIds = g_RoleIds, wholeRoleIds = g_RoleIds;
                std::vector<std::string> roleNames = g_RoleNames, wholeRoleNames = g_RoleNames;
                // A role the caches lack is added by both.
                ASSERT_FALSE(roleIds.empty());
                roleIds.pop_back();
                roleNames.pop_back();
                wholeRoleIds.pop_back();
                wholeRoleNames.pop_back();
                const int read = store::GetNode(id, &expected, 1, &expectedNote, &roleIds,
                                                &roleNames, g_CurrentUserId, g_GroupsSql,
                                                g_IsAdmin, scope);
                EXPECT_EQ(map->ReadTopic(id, &got, &gotNote, &wholeRoleIds, &wholeRoleNames,
                                         scope),
                          read);
                // The records are compared only when the topic was read; for any other result only
                // the return codes must agree.
                if (read == TopicRead) {
                    EXPECT_EQ(Describe(got, true), Describe(expected, true));
                    EXPECT_EQ(gotNote, expectedNote);
                }
                EXPECT_EQ(wholeRoleIds, roleIds);
                EXPECT_EQ(wholeRoleNames, roleNames);
                // Both trees are freed on every pass so that neither carries into the next id.
                FreeTopicTree(&expected, false);
                FreeTopicTree(&got, false);
            }
        }
}

}  // namespace
}  // namespace testsupport
