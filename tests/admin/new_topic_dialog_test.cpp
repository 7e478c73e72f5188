// The new-topic dialog on small maps: its two forms, what OK writes into
// the caller's variables and what it refuses, and the classes and roles the
// role constraints offer.
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "admin/new_topic_dialog.h"
#include "dialog_testing.h"
#include "main_window_fixture.h"
#include "shell/globals.h"

namespace testsupport {
namespace {

// The caller's variables, preset as the main window presets them.
struct Values {
    // Left empty by the tests; OK in either form writes the typed name here, and a cancel leaves
    // it empty.
    wxString name;
    // A marker no class in these maps has: the bare form leaves 77, while the full form writes -1
    // when the chosen class offers no template.
    int64_t templateId = 77;
    // Also a marker, so a written 0 shows that OK chose "no class".
    int64_t classId = 66;
    // Each test presets its own role; 0 means no role, which OK in the full form refuses unless
    // "No specific category" is ticked.
    int64_t roleId = 0;
    // Owner and group start nonzero; a 0 in either makes OK in the full form ask for the security
    // settings.
    int64_t owner = 1;
    int64_t group = 1;
    // Three characters plus the terminator; the full form overwrites them with "wr-" and the bare
    // form leaves "---".
    char rights[4] = "---";
    std::vector<int64_t> scopes{0};
    bool constraints = true;
};

// The main-window fixture supplies the map, the login and the main frame; the helpers below read
// the dialog's controls directly.
class NewTopicDialogTest : public MainWindowTest {
protected:
    // Runs the dialog with the actions inside its loop; its result.
    int Run(Values& v, bool bare, const std::function<void(DlgNew&)>& actions)
    {
        // The bare flag picks both the title and the form, and every output pointer points into v,
        // so after the loop the test reads from v exactly what OK wrote.
        auto* dialog = new DlgNew("Topic name :", &v.name, bare ? "New class topic" : "New topic",
                                  wxDefaultPosition, wxSize(350, 120), &v.templateId, &v.classId,
                                  &v.roleId, &v.owner, &v.group, v.rights, &v.scopes,
                                  &v.constraints, bare);
        // RunModal runs the actions inside the dialog's modal loop and returns the code that ended
        // it; OK ends it with 0.
        const int result = RunModal<DlgNew>(dialog, actions);
        // Destroy is used rather than delete, as for any wx top-level window, once the modal loop
        // has returned.
        dialog->Destroy();
        return result;
    }

    // The role choice's labels, in display order and as UTF-8, for comparing with expected name
    // lists.
    static std::vector<std::string> Roles(const DlgNew& dialog)
    {
        std::vector<std::string> names;
        for (unsigned i = 0; i < dialog.m_roleChoice->GetCount(); ++i)
            names.push_back(dialog.m_roleChoice->GetString(i).utf8_string());
        return names;
    }
    // The tree below its root, as "name" and "  name" for a child.
    static std::vector<std::string> Tree(const DlgNew& dialog)
    {
        std::vector<std::string> items;
        const TreeView& tree = *dialog.m_classTree;
        // Held in a std::function so the lambda can call itself for each child's subtree.
        std::function<void(wxTreeItemId, int)> walk = [&](wxTreeItemId parent, int depth) {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk();
                 item = tree.GetNextChild(parent, cookie)) {
                items.push_back(std::string(2 * depth, ' ') + tree.GetItemText(item).utf8_string());
                walk(item, depth + 1);
            }
        };
        // An empty tree has no valid root to walk from.
        if (!tree.IsEmpty())
            walk(tree.GetRootItem(), 0);
        return items;
    }
};

TEST_F(NewTopicDialogTest, BothFormsWriteWhatOkAllowsAndRefuseWhatIsMissing)
{
    // Hub has no class; Animal is made a class under the class root so the tree is not empty.
    const int64_t hub = Map().Topic("Hub");
    const int64_t animal = Map().Topic("Animal");
    Map().ClassLink(NodeIdClassRoot, animal, true);
    LogIn(true);
    MyFrame& frame = OpenMainWindow();
    // Showing Hub must raise no message box.
    WithMessages({}, [&] { frame.ShowTopic(hub); });
    // The dialog is opened as if from Hub.
    g_CurrentTopicId = hub;

    {
        Values v;
        // A marker role, to show that the bare form leaves the role alone.
        v.roleId = 55;
        const int result = Run(v, true, [](DlgNew& d) {
            // The bare form builds no class tree, no role choice and no rights button, so these
            // pointers stay null.
            EXPECT_EQ(d.m_classTree, nullptr);
            EXPECT_EQ(d.m_roleChoice, nullptr);
            EXPECT_EQ(d.m_rightsButton, nullptr);
            EXPECT_FALSE(d.m_okButton->IsEnabled()) << "no name, no OK";
            // A click on the disabled OK must not end the loop; the test goes on inside the same
            // dialog.
            Click(&d, IdNewTopicOk);
            // Quotes and a non-ASCII letter check that the name reaches the caller intact through
            // UTF-8.
            d.m_nameText->SetValue(wxString::FromUTF8("Cat \"x\" é"));
            EXPECT_TRUE(d.m_okButton->IsEnabled());
            SaveScreenshot(&d, "new_topic_bare_form");
            Click(&d, IdNewTopicOk);
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(v.name.utf8_string(), "Cat \"x\" é");
        // OK in the bare form writes 0 over the preset 66.
        EXPECT_EQ(v.classId, 0);
        EXPECT_EQ(v.templateId, 77) << "the bare form leaves the template";
        EXPECT_EQ(v.roleId, 55) << "and the role";
        EXPECT_STREQ(v.rights, "---") << "and the rights";
    }
    {
        // A topic without a class: the box ticked, every cached role offered.
        Values v;
        // The default role is one of the cached roles, so the choice can show it selected.
        v.roleId = NodeIdDefaultRole;
        const int result = Run(v, false, [&](DlgNew& d) {
            EXPECT_NE(d.m_rightsButton, nullptr);
            // Hub has no class, so the full form opens with "No specific category" ticked and the
            // class tree hidden.
            EXPECT_TRUE(d.m_noCategoryCheck->IsChecked());
            EXPECT_FALSE(d.m_classTree->IsShown());
            // With the box ticked, the choice holds one entry for each cached role.
            EXPECT_EQ(d.m_roleChoice->GetCount(), g_RoleIds.size());
            EXPECT_EQ(d.m_roleChoice->SelectedRole(), NodeIdDefaultRole);
            d.m_nameText->SetValue("Rex");
            Click(&d, IdNewTopicOk);
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(v.classId, 0);
        EXPECT_EQ(v.roleId, NodeIdDefaultRole);
        // No class was chosen, so no template can be either, and -1 replaces the preset 77.
        EXPECT_EQ(v.templateId, -1) << "no class has a template";
        EXPECT_STREQ(v.rights, "wr-") << "the full form presets the rights";
    }
    // Each row zeroes one of owner, group or role and names the message box OK must raise.
    struct Refusal {
        const char* what;
        int64_t owner, group, role;
        ExpectedMessage message;
    };
    const Refusal refusals[] = {
        {"no owner", 0, 1, NodeIdDefaultRole,
         {"Please, set the security settings of the new topic", "Security settings unset",
          wxICON_INFORMATION}},
        {"no group", 1, 0, NodeIdDefaultRole,
         {"Please, set the security settings of the new topic", "Security settings unset",
          wxICON_INFORMATION}},
        {"no role", 1, 1, 0, {"Please, set the role of the new topic", "Role unset", wxICON_INFORMATION}},
    };
    for (const Refusal& r : refusals) {
        Values v;
        v.owner = r.owner;
        v.group = r.group;
        v.roleId = r.role;
        const int result = Run(v, false, [&](DlgNew& d) {
            d.m_nameText->SetValue("Rex");
            // WithMessages expects exactly that one box during the click, and fails on any other.
            WithMessages({r.message}, [&] { Click(&d, IdNewTopicOk); });
            // A refused OK leaves the dialog in its modal loop.
            EXPECT_TRUE(d.IsModal()) << r.what;
            // "No specific category" confirms without any check.
            d.m_noCategoryCheck->SetValue(true);
            Click(&d, IdNewTopicNoCategory, wxEVT_CHECKBOX);
            // With the box ticked, OK ends the dialog even though owner, group or role is still 0.
            Click(&d, IdNewTopicOk);
        });
        EXPECT_EQ(result, 0) << r.what;
        EXPECT_EQ(v.classId, 0) << r.what;
        // A zero role preset stays 0, so OK wrote no role of its own.
        EXPECT_EQ(v.roleId, r.role) << r.what << ": the role is left";
    }
}

// Person, Company (with subclass Startup) and Shop are classes; Employee, Employer and Client are
// roles; two constraints pair Person with Company and with Startup.
TEST_F(NewTopicDialogTest, ConstraintsOfferThePartnerClassesAndTheirRoles)
{
    const int64_t person = Map().Topic("Person");
    const int64_t company = Map().Topic("Company");
    const int64_t startup = Map().Topic("Startup");
    const int64_t shop = Map().Topic("Shop");
    Map().ClassLink(NodeIdClassRoot, person, true);
    Map().ClassLink(NodeIdClassRoot, company, true);
    Map().ClassLink(company, startup, true);
    Map().ClassLink(NodeIdClassRoot, shop, true);
    const int64_t employee = Map().Topic("Employee");
    const int64_t employer = Map().Topic("Employer");
    const int64_t client = Map().Topic("Client");
    // Linking a topic under the role class makes it a role.
    for (int64_t role : {employee, employer, client})
        Map().ClassLink(NodeIdRoleClass, role);
    const int64_t employment = Map().Topic("Employment");
    // The member playing NodeIdConstraintRole is the constraint; Person plays Employee in it and
    // Company plays Employer.
    Map().Assoc(NodeIdDefaultAssocType,
                {{employment, NodeIdConstraintRole}, {person, employee}, {company, employer}});
    // A subclass of a partner class listed as a partner of its own: no
    // subtree twice.
    const int64_t trade = Map().Topic("Trade");
    // Person plays Client here and Startup plays Employer, so Startup is reached both through this
    // constraint and as Company's subclass.
    Map().Assoc(NodeIdDefaultAssocType,
                {{trade, NodeIdConstraintRole}, {person, client}, {startup, employer}});
    const int64_t ann = Map().Topic("Ann");
    // Ann is an instance of Person, so the current topic has a class and the constraints reached
    // from Person apply.
    Map().ClassLink(person, ann);
    LogIn();
    MyFrame& frame = OpenMainWindow();
    WithMessages({}, [&] { frame.ShowTopic(ann); });
    g_CurrentTopicId = ann;
    // Every case below depends on the current topic having a class.
    ASSERT_TRUE(frame.m_currentTopic.has_superclass);

    struct Case {
        const char* what;
        int64_t preset;
        std::vector<std::string> roles;
        std::string selected;
        std::vector<std::string> tree;
    };
    // Both constraints give Employer as the partners' role, so only Employer is offered; the tree
    // lists Company with Startup once under it, and Shop, linked to no constraint, is absent.
    const Case cases[] = {
        {"a preset role a partner plays", employer, {"Employer"}, "Employer",
         {"Company", "  Startup"}},
        {"a preset role no partner plays", NodeIdDefaultRole, {"Employer"}, "",
         {"Company", "  Startup"}},
    };
    for (const Case& c : cases) {
        Values v;
        v.roleId = c.preset;
        Run(v, false, [&](DlgNew& d) {
            // The current topic has a class, so the box starts unticked and the tree is shown.
            EXPECT_FALSE(d.m_noCategoryCheck->IsChecked()) << c.what;
            EXPECT_TRUE(d.m_classTree->IsShown()) << c.what;
            EXPECT_EQ(Roles(d), c.roles) << c.what;
            EXPECT_EQ(d.m_roleChoice->GetStringSelection().utf8_string(), c.selected) << c.what;
            EXPECT_EQ(Tree(d), c.tree) << c.what;
            // Ticking the box offers every cached role; unticking, the
            // allowed ones again.
            d.m_noCategoryCheck->SetValue(true);
            Click(&d, IdNewTopicNoCategory, wxEVT_CHECKBOX);
            EXPECT_EQ(d.m_roleChoice->GetCount(), g_RoleIds.size()) << c.what;
            d.m_noCategoryCheck->SetValue(false);
            Click(&d, IdNewTopicNoCategory, wxEVT_CHECKBOX);
            EXPECT_EQ(Roles(d), c.roles) << c.what;
            // Cancel ends the loop without writing anything back.
            d.EndModal(wxID_CANCEL);
        });
        EXPECT_TRUE(v.name.empty()) << c.what << ": a cancel writes no name";
    }

    // OK takes the class selected in the tree and the role chosen.
    Values v;
    v.roleId = employer;
    // The preset Employer is offered, and the class written is Company, the tree's first entry,
    // though no item is picked by hand.
    Run(v, false, [&](DlgNew& d) {
        d.m_nameText->SetValue("Acme");
        SaveScreenshot(&d, "new_topic_full_form");
        Click(&d, IdNewTopicOk);
    });
    EXPECT_EQ(v.classId, company);
    EXPECT_EQ(v.roleId, employer);
}

// Choosing a class moves the role to one that class allows and refills the
// templates; choosing a role selects a class that plays it; the current
// topic being an association type leaves both alone.
TEST_F(NewTopicDialogTest, ChoosingAClassOrARoleMovesTheOther)
{
    const int64_t person = Map().Topic("Person");
    const int64_t company = Map().Topic("Company");
    const int64_t shop = Map().Topic("Shop");
    for (int64_t cls : {person, company, shop})
        Map().ClassLink(NodeIdClassRoot, cls, true);
    const int64_t employee = Map().Topic("Employee");
    const int64_t employer = Map().Topic("Employer");
    const int64_t client = Map().Topic("Client");
    const int64_t supplier = Map().Topic("Supplier");
    for (int64_t role : {employee, employer, client, supplier})
        Map().ClassLink(NodeIdRoleClass, role);
    // Employment pairs Person (Employee) with Company (Employer); Supply pairs Person (Client)
    // with Shop (Supplier), so Ann's partners play Employer and Supplier.
    Map().Assoc(NodeIdDefaultAssocType, {{Map().Topic("Employment"), NodeIdConstraintRole},
                                         {person, employee},
                                         {company, employer}});
    Map().Assoc(NodeIdDefaultAssocType, {{Map().Topic("Supply"), NodeIdConstraintRole},
                                         {person, client},
                                         {shop, supplier}});
    const int64_t ann = Map().Topic("Ann");
    Map().ClassLink(person, ann);
    LogIn();
    MyFrame& frame = OpenMainWindow();
    WithMessages({}, [&] { frame.ShowTopic(ann); });
    g_CurrentTopicId = ann;
    // Company's note serves as a template.
    for (size_t i = 0; i < g_ClassIds.size(); ++i)
        if (g_ClassIds[i] == company)
            g_ClassNoteInheritable[i] = true;

    // Only the root's direct children are searched, which is enough for these flat trees;
    // selecting an item raises the tree's selection event.
    auto select = [](DlgNew& d, const std::string& name) {
        wxTreeItemIdValue cookie;
        const wxTreeItemId root = d.m_classTree->GetRootItem();
        for (wxTreeItemId item = d.m_classTree->GetFirstChild(root, cookie); item.IsOk();
             item = d.m_classTree->GetNextChild(root, cookie))
            if (d.m_classTree->GetItemText(item).utf8_string() == name)
                d.m_classTree->SelectItem(item);
    };
    auto templates = [](DlgNew& d) {
        std::vector<std::string> names;
        for (unsigned i = 0; i < d.m_templateChoice->GetCount(); ++i)
            names.push_back(d.m_templateChoice->GetString(i).utf8_string());
        return names;
    };
    Values v;
    v.roleId = NodeIdDefaultRole;
    Run(v, false, [&](DlgNew& d) {
        // Only the roles that Person's partners play are offered, in cache order.
        EXPECT_EQ(Roles(d), (std::vector<std::string>{"Employer", "Supplier"}));
        select(d, "Shop");
        // Shop's constraint gives it the Supplier role, so choosing Shop moves the role there;
        // Shop's note is not a template, so only "None" is listed.
        EXPECT_EQ(d.m_roleChoice->SelectedRole(), supplier);
        EXPECT_EQ(templates(d), std::vector<std::string>{"None"});
        select(d, "Company");
        EXPECT_EQ(d.m_roleChoice->SelectedRole(), employer);
        // Company's flagged note adds a template after "None", and the dialog selects it.
        EXPECT_EQ(templates(d), (std::vector<std::string>{"None", "Company"}));
        EXPECT_EQ(d.SelectedTemplate(), company) << "the first template is chosen";
        // Index 1 is Supplier; choosing it selects Shop, the class that plays it.
        Choose(&d, IdNewTopicRoles, 1);  // Supplier
        EXPECT_EQ(d.m_classTree->GetItemText(d.m_classTree->GetSelection()).utf8_string(), "Shop");
        d.m_nameText->SetValue("Corner shop");
        Click(&d, IdNewTopicOk);
    });
    EXPECT_EQ(v.classId, shop);
    EXPECT_EQ(v.roleId, supplier);
    // Shop has no template, so OK writes -1.
    EXPECT_EQ(v.templateId, -1);

    // On an association type the choices follow nothing.
    g_CurrentTopicId = NodeIdDefaultAssocType;
    Values onType;
    onType.roleId = NodeIdDefaultRole;
    Run(onType, false, [&](DlgNew& d) {
        EXPECT_TRUE(d.m_currentIsAssocType);
        const int64_t role = d.m_roleChoice->SelectedRole();
        select(d, "Shop");
        // The role stays whatever it was before Shop was chosen.
        EXPECT_EQ(d.m_roleChoice->SelectedRole(), role);
        d.EndModal(wxID_CANCEL);
    });
}

// A single-user connection offers no "Access Rights".
TEST_F(NewTopicDialogTest, ASingleUserConnectionHasNoAccessRightsButton)
{
    // LogIn(false) opens a single-user connection.
    LogIn(false);
    OpenMainWindow();
    Values v;
    v.roleId = NodeIdDefaultRole;
    Run(v, false, [](DlgNew& d) {
        EXPECT_EQ(d.m_rightsButton, nullptr);
        // Only the rights button is dropped; the scope button remains.
        EXPECT_NE(d.m_scopeButton, nullptr);
        d.EndModal(wxID_CANCEL);
    });
    // A cancel leaves owner and group at their presets.
    EXPECT_EQ(v.owner, 1);
    EXPECT_EQ(v.group, 1);
}

}  // namespace
}  // namespace testsupport
