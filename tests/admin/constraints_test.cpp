// The role constraints over small lists, with the classes the real store
// gives; the role chooser, alone and as a drop opens it, in the real main
// window.
#include <wx/app.h>
#include <wx/listbox.h>

#include "admin/constraints.h"
#include "admin/select_role_dialog.h"
#include "browse/link_drops.h"
#include "main_window_fixture.h"
#include "shell/globals.h"

namespace testsupport {
namespace {

using Ids = std::vector<int64_t>;

// Adds nothing to MainWindowTest, whose map, login and main window these tests use; it only gives
// them a suite name of their own.
class ConstraintsTest : public MainWindowTest {};

TEST_F(ConstraintsTest, EachRoutinePairsThePositionsOfEveryConstraint)
{
    // Plane is the topic of most cases; Lonely gets no class link, so it takes the routines down
    // their classless path.
    const int64_t vehicle = Map().Topic("Vehicle");
    const int64_t person = Map().Topic("Person");
    const int64_t plane = Map().Topic("Plane");
    const int64_t lonely = Map().Topic("Lonely");
    Map().ClassLink(vehicle, plane);
    LogIn();
    // The routines read role ids only from the constraints.
    const int64_t r1 = 901, r2 = 902, r3 = 903;
    // The classes the routines report for Plane: Vehicle through the link below, then Plane
    // itself, which is why a constraint that names Plane matches it.
    const Ids planeClasses{vehicle, plane};

    // One row per constraint list; each ConstraintRecord is written as its id, then the classes
    // and the roles of its positions as two parallel lists.
    struct Case {
        const char* what;
        std::vector<ConstraintRecord> constraints;
        int64_t topic;
        Ids topicClasses;
        // FindPartnerClassesAndRoles
        Ids roles, partners;
        // FindPartnerClassesForRole with the role
        int64_t role;
        Ids partnersForRole;
        // FindAllowedRoles opposite the classes
        Ids opposite;
        int allowedResult;
        Ids allowed;
        // CollectConstraintRoles
        Ids collectedRoles, collectedClasses, collectedConstraints;
    };
    // Traced on the three-position case: Plane's classes are Vehicle then Plane. Vehicle sits at
    // position three and pairs with (Person, r2) and (Plane, r3). Plane sits at position two and
    // pairs with (Person, r2) and (Vehicle, r1). That gives collected roles r2, r3, r2, r1, all
    // from constraint 104, while FindPartnerClassesAndRoles keeps each role once: r2, r3, r1.
    const Case cases[] = {
        {"one position pairs with itself", {{100, {vehicle}, {r1}}}, plane, planeClasses,
         {r1}, {vehicle}, r1, {vehicle}, {vehicle}, 0, {r1}, {r1}, {vehicle}, {100}},
        {"a role once, its class twice",
         {{101, {vehicle, person}, {r1, r2}}, {102, {person, vehicle}, {r2, r1}}}, plane,
         planeClasses, {r2}, {person, person}, r2, {person, person}, {person}, 0, {r1, r1},
         {r2, r2}, {person, person}, {101, 102}},
        {"the topic is itself a class", {{103, {plane, person}, {r3, r2}}}, plane, planeClasses,
         {r2}, {person}, r2, {person}, {person}, 0, {r3}, {r2}, {person}, {103}},
        {"three positions; the topic's classes lead the allowed roles",
         {{104, {person, plane, vehicle}, {r2, r3, r1}}}, plane, planeClasses, {r2, r3, r1},
         {person, plane, person, vehicle}, r1, {vehicle}, {person}, 0, {r1, r3},
         {r2, r3, r2, r1}, {person, plane, person, vehicle}, {104, 104, 104, 104}},
        {"another role finds nothing", {{101, {vehicle, person}, {r1, r2}}}, plane, planeClasses,
         {r2}, {person}, r3, {}, {vehicle}, 0, {}, {r2}, {person}, {101}},
        {"a topic without a class", {{100, {vehicle}, {r1}}}, lonely, {}, {}, {}, r1, {},
         {vehicle}, -1, {77}, {}, {}, {}},
        {"no constraints", {}, plane, planeClasses, {}, {}, r1, {}, {vehicle}, 0, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The routines read g_Constraints directly, so each case swaps its list in without going
        // through the store.
        g_Constraints = c.constraints;
        // Outputs hold something beforehand, to show what is cleared.
        Ids roles{77}, partners{77}, classes{77};
        // The count returned is the number of the topic's classes, not of matches: the
        // no-constraints case still gives 2 and the classless one 0.
        EXPECT_EQ(FindPartnerClassesAndRoles(&roles, &partners, c.topic, &classes),
                  static_cast<int>(c.topicClasses.size()));
        EXPECT_EQ(classes, c.topicClasses);
        EXPECT_EQ(roles, c.roles);
        EXPECT_EQ(partners, c.partners);

        // FindPartnerClassesForRole takes the role to look for from roles and keeps only partners
        // at positions that hold it; r3 matches nothing because constraint 101's partner holds r2.
        roles = {c.role};
        partners = {77};
        EXPECT_EQ(FindPartnerClassesForRole(&roles, &partners, c.topic, &classes),
                  static_cast<int>(c.topicClasses.size()));
        EXPECT_EQ(partners, c.partnersForRole);
        EXPECT_EQ(roles, Ids{c.role}) << "the role stays";

        // Gives the topic's own roles at positions whose partner class is in opposite, once per
        // match (r1 twice in the second case). For a topic without a class it gives -1 and leaves
        // the output untouched, still {77}.
        roles = {77};
        EXPECT_EQ(FindAllowedRoles(c.topic, &c.opposite, &roles), c.allowedResult);
        EXPECT_EQ(roles, c.allowed);

        Ids constraintIds{77};
        roles = {77};
        partners = {77};
        // Three parallel outputs, one entry per pairing: the partner's role, its class and the id
        // of the constraint the pairing came from.
        EXPECT_EQ(CollectConstraintRoles(&roles, &partners, &constraintIds, c.topic, &classes),
                  static_cast<int>(c.topicClasses.size()));
        EXPECT_EQ(roles, c.collectedRoles);
        EXPECT_EQ(partners, c.collectedClasses);
        EXPECT_EQ(constraintIds, c.collectedConstraints);
        EXPECT_EQ(g_Constraints.size(), c.constraints.size()) << "the list is only read";
    }
}

// The entries of the chooser's list, in order.
std::vector<std::string> Entries(const DlgSelectRole& dialog)
{
    std::vector<std::string> entries;
    for (unsigned i = 0; i < dialog.m_list->GetCount(); ++i)
        entries.push_back(dialog.m_list->GetString(i).utf8_string());
    return entries;
}

// The chooser shows each role name once and maps an entry back to the first candidate with that
// name: [Anchor, Anchor, Bearer] lists two lines, and entry 1 gives Bearer.
TEST_F(ConstraintsTest, TheRoleChooserListsEachNameOnceAndGivesTheRoleChosen)
{
    const int64_t anchor = Map().Topic("Anchor");
    const int64_t bearer = Map().Topic("Bearer");
    // Anchor and Bearer are linked under the role class before login. 7001 and 7002 name no topic,
    // so both show as one blank line, whose entry gives 7001.
    Map().ClassLink(NodeIdRoleClass, anchor);
    Map().ClassLink(NodeIdRoleClass, bearer);
    LogIn();
    MyFrame& frame = OpenMainWindow();

    enum Action { Ok, DoubleClick, Cancel, CloseBox };
    struct Case {
        const char* what;
        Ids candidates;
        std::vector<std::string> entries;
        int entry;
        Action action;
        int result;
        int64_t chosen;
    };
    const Case cases[] = {
        {"[A, A, B]: B chosen", {anchor, anchor, bearer}, {"Anchor", "Bearer"}, 1, Ok, 1, bearer},
        {"a double click chooses", {bearer, anchor, anchor}, {"Bearer", "Anchor"}, 1, DoubleClick,
         1, anchor},
        {"two roles missing from the cache: one blank for the first", {7001, 7002}, {" "}, 0, Ok,
         1, 7001},
        {"Cancel leaves the role at 0", {anchor, bearer}, {"Anchor", "Bearer"}, 0, Cancel,
         wxID_CANCEL, 0},
        {"the close box too", {anchor, bearer}, {"Anchor", "Bearer"}, 1, CloseBox, wxID_CANCEL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dialog for each case, since each run ends it a different way.
        DlgSelectRole dialog(c.candidates, &frame);
        EXPECT_EQ(dialog.GetTitle(), "Select a role");
        EXPECT_EQ(Entries(dialog), c.entries);
        // The lambda runs while the dialog is modal, and the result is the code it ended with: 1
        // for OK or a double click, wxID_CANCEL for Cancel or the close box, with ChosenRole then
        // 0.
        const int result = RunModal<DlgSelectRole>(&dialog, [&](DlgSelectRole& d) {
            d.m_list->SetSelection(c.entry);
            switch (c.action) {
            case Ok:
                Click(&d, IdSelectRoleOk);
                break;
            case DoubleClick:
                Click(&d, IdSelectRoleList, wxEVT_LISTBOX_DCLICK);
                break;
            case Cancel:
                Click(&d, wxID_CANCEL);
                break;
            case CloseBox:
                d.Close();
                break;
            }
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.ChosenRole(), c.chosen);
    }

    // OK without a selection says so and keeps the dialog open.
    DlgSelectRole dialog({anchor, bearer}, &frame);
    // Since nothing ends the dialog, the run reports StillOpen and the chosen role stays 0.
    const int result = RunModal<DlgSelectRole>(&dialog, [&](DlgSelectRole& d) {
        SaveScreenshot(&d, "select_role");
        // wxGTK selects the first entry when the list takes the focus.
        d.m_list->SetSelection(wxNOT_FOUND);
        WithMessages({{"No value selected", "Message", wxICON_INFORMATION}},
                     [&] { Click(&d, IdSelectRoleOk); });
        EXPECT_TRUE(d.IsModal());
    });
    EXPECT_EQ(result, StillOpen);
    EXPECT_EQ(dialog.ChosenRole(), 0);
}

// A person dropped on a plane: two constraints let a person fly it as pilot
// or as copilot, so the drop asks which.
TEST_F(ConstraintsTest, ADropThatAllowsSeveralRolesAsksForOne)
{
    const int64_t vehicle = Map().Topic("Vehicle");
    const int64_t person = Map().Topic("Person");
    const int64_t plane = Map().Topic("Plane");
    const int64_t alice = Map().Topic("Alice");
    const int64_t craft = Map().Topic("Craft");
    const int64_t pilot = Map().Topic("Pilot");
    const int64_t copilot = Map().Topic("Copilot");
    Map().ClassLink(vehicle, plane);
    Map().ClassLink(person, alice);
    // Craft, Pilot and Copilot become roles through their link to the role class.
    for (int64_t role : {craft, pilot, copilot})
        Map().ClassLink(NodeIdRoleClass, role);
    // Each pass builds one association with a fresh Flying topic in the constraint-role position,
    // Vehicle as Craft and Person as Pilot or Copilot. The login turns the two associations into
    // the two constraints asserted below.
    for (int64_t role : {pilot, copilot}) {
        const int64_t flying = Map().Topic("Flying");
        Map().Assoc(NodeIdDefaultAssocType,
                    {{flying, NodeIdConstraintRole}, {vehicle, craft}, {person, role}});
    }
    LogIn();
    ASSERT_EQ(g_Constraints.size(), 2u);
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(plane);
    CurrentLinkRoleChoice() = ProgramLinkRoleChoice();
    // Alice's roles across all associations, sorted by role id. Before any drop she holds only the
    // instance role from her class link to Person.
    const auto alicesRoles = [&] {
        std::vector<std::string> roles;
        for (const auto& row : Select("SELECT role_id FROM assoc_member WHERE member_id = " +
                                      std::to_string(alice) + " ORDER BY role_id"))
            roles.push_back(row[0]);
        return roles;
    };
    const std::vector<std::string> asInstance{std::to_string(NodeIdInstanceRole)};

    struct Case {
        const char* what;
        int entry;  // -1: cancelled
        int result;
        std::vector<std::string> rolesAfter;
    };
    // The cases run in order on the same map, so the cancelled drop must leave Alice with one role
    // for the second case to start from.
    const Case cases[] = {
        {"cancelled: nothing linked", -1, -1, asInstance},
        {"copilot chosen", 1, 0,
         {std::to_string(NodeIdInstanceRole), std::to_string(copilot)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool asked = false;
        // Queued before CheckClassLink so that it runs inside the chooser's modal loop: it finds
        // the open chooser among the top-level windows and answers it.
        wxTheApp->CallAfter([&] {
            DlgSelectRole* chooser = nullptr;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* found = dynamic_cast<DlgSelectRole*>(window))
                    chooser = found;
            ASSERT_NE(chooser, nullptr);
            asked = true;
            // Only the person's side is offered; Craft is the vehicle's role in both constraints.
            EXPECT_EQ(Entries(*chooser), (std::vector<std::string>{"Pilot", "Copilot"}));
            if (c.entry < 0) {
                Click(chooser, wxID_CANCEL);
                return;
            }
            chooser->m_list->SetSelection(c.entry);
            Click(chooser, IdSelectRoleOk);
        });
        bool fromConstraints = false;
        const ShownForReal chooserShown(IsA<DlgSelectRole>);
        // Gives -1 when the chooser is cancelled and 0 when a role is chosen, which adds Copilot
        // to Alice's roles.
        EXPECT_EQ(CheckClassLink(alice, NodeIdDefaultAssocType, NodeIdDefaultRole,
                                 NodeIdDefaultRole, &fromConstraints, &frame),
                  c.result);
        EXPECT_TRUE(asked);
        EXPECT_EQ(alicesRoles(), c.rolesAfter);
    }
}

}  // namespace
}  // namespace testsupport
