// The properties grid in the real main window: what it shows of the topic's
// own and inherited properties, how edits reach the store, its menu, and
// duplicated names.
#include "browse/command_ids.h"
#include "browse/link_pane_plan.h"
#include "edit_cycle_fixture.h"
#include "shell/platform/process.h"
#include "shell/plugin_binding.h"

namespace testsupport {
namespace {

using Rows = std::vector<std::string>;
using Ids = std::vector<int>;

// Thrown in place of ending the process, so that a quit which gets through unwinds back into the
// test.
struct ProcessEnded {
    int code;
};

// Registered as the process-end handler in SetUp; it throws the exit code instead of exiting.
[[noreturn]] void ThrowProcessEnded(int code) { throw ProcessEnded{code}; }
// Put in place of store::ShutdownEmbeddedServer so that a quit leaves the embedded server running.
void NoShutdown() {}

// The refusal shown while names collide; it comes back on OK, on leaving the topic and on quitting
// until a name is changed.
const ExpectedMessage kNotUnique{"Some proprety names or some property groups are not unique",
                                 "failed to save properties"};

class PropGridTest : public EditCycleTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and only then are its process and server hooks
        // replaced.
        EditCycleTest::SetUp();
        // A quit that went through would end the test, not the process.
        SetProcessEndHandler(ThrowProcessEnded);
        store::ShutdownEmbeddedServer = NoShutdown;
    }
    void TearDown() override
    {
        // The handler is cleared before the base teardown, so nothing after the test throws
        // ProcessEnded.
        SetProcessEndHandler(nullptr);
        EditCycleTest::TearDown();
    }

    // Vehicle, a class with the inheritable Specs/Wheels=4 and Specs/Colour
    // (no value), and Specs/Secret that is not inheritable; Car, one of its
    // instances, with Extra/Note=n, Specs/Brand=Acme and the inheritable
    // Specs/Engine=V8.
    int64_t BuildCar()
    {
        // Kept in a member so the last check of the edits test can read the class's own
        // properties.
        m_vehicle = Map().Topic("Vehicle");
        Map().Property(m_vehicle, "Specs", "Wheels", "4", true);
        Map().Property(m_vehicle, "Specs", "Colour", "", true);
        Map().Property(m_vehicle, "Specs", "Secret", "x", false);
        const int64_t car = Map().Topic("Car");
        Map().ClassLink(m_vehicle, car);
        Map().Property(car, "Extra", "Note", "n");
        Map().Property(car, "Specs", "Brand", "Acme");
        Map().Property(car, "Specs", "Engine", "V8", true);
        return car;
    }

    // The ids of the grid's menu for the row, separators as wxID_SEPARATOR,
    // and whether "Inheritable" is ticked.
    Ids MenuIds(int row, bool* inheritableTicked = nullptr)
    {
        // Setting m_clickedRow directly lets BuildContextMenu run without a right click, which
        // would open a menu and hold the test.
        Grid().m_clickedRow = row;
        const std::unique_ptr<wxMenu> menu = Grid().BuildContextMenu();
        Ids ids;
        for (const wxMenuItem* item : menu->GetMenuItems()) {
            ids.push_back(item->GetId());
            // The tick is reported only when the caller passed a pointer for it.
            if (item->GetId() == IdPropInheritable && inheritableTicked)
                *inheritableTicked = item->IsChecked();
        }
        return ids;
    }


    // Sends the event to the main window, answering the messages; false
    // when it ended the program.
    bool GoesOn(wxEvent& event, const std::vector<ExpectedMessage>& messages)
    {
        try {
            // If the event reaches the quit path, ThrowProcessEnded unwinds out of WithMessages
            // and lands in the catch below.
            WithMessages(messages, [&] { Frame().ProcessWindowEvent(event); });
        } catch (const ProcessEnded&) {
            return false;
        }
        return true;
    }

    int64_t m_vehicle = 0;
};

TEST_F(PropGridTest, ShowsOwnAndInheritedEntriesReadOnlyWhileViewing)
{
    const int64_t car = BuildCar();
    ShowTopic(car);
    // Secret is not inheritable, so it never reaches the instance's grid. Own and inherited
    // entries share one name order inside each category.
    EXPECT_EQ(GridRows(), (Rows{"#Extra", "Note=n", "#Specs", "Brand=Acme", "Colour= inherited",
                                "Engine=V8", "Wheels=4 inherited read-only"}));
    PropGrid& grid = Grid();
    // Category rows have this background colour; entry rows stay white.
    EXPECT_EQ(grid.GetCellBackgroundColour(0, 0), wxColour(0, 255, 0));
    EXPECT_EQ(grid.GetCellBackgroundColour(1, 0), *wxWHITE);
    EXPECT_EQ(grid.GetCellBackgroundColour(6, 1), *wxLIGHT_GREY) << "an inherited value";
    EXPECT_TRUE(grid.IsReadOnly(6, 0));
    // Brand, the car's own entry that is not inheritable, has blue text, unlike Engine, which is
    // inheritable.
    EXPECT_EQ(grid.GetCellTextColour(3, 1), *wxBLUE) << "not inheritable";
    EXPECT_NE(grid.GetCellTextColour(5, 1), *wxBLUE) << "inheritable";
    EXPECT_TRUE(grid.IsReadOnly(0, 1)) << "a category has no value";
    // Colour is inherited but has no value, so its value cell stays writable and the topic can
    // give it one.
    EXPECT_FALSE(grid.IsReadOnly(4, 1)) << "an inherited entry without a value";
    // Only Colour, Engine and Wheels (rows 4 to 6) are inheritable; every category row is false.
    EXPECT_EQ(grid.m_rowInheritable, (std::vector<bool>{false, false, false, false, true, true,
                                                        true}));
    EXPECT_EQ(grid.GetRowLabelSize(), 0);
    EXPECT_EQ(grid.GetColLabelSize(), 0);
    EXPECT_FALSE(grid.IsEditable());

    // Viewing, a right click offers nothing (a menu would hold the test).
    wxGridEvent click(grid.GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, &grid, 3, 0);
    grid.ProcessWindowEvent(click);
    EXPECT_EQ(grid.m_clickedRow, -1);

    // The frame gets a fixed size and the properties page is selected; handling pending events
    // lets the page switch take effect before the screenshot.
    Frame().SetSize(1000, 700);
    Doc().m_notebook->SetSelection(DocumentPageProperties);
    HandlePendingEvents();
    EXPECT_TRUE(SaveScreenshot(&Frame(), "document_window_properties"));
}

TEST_F(PropGridTest, EditsGoFromTheGridToTheStoreAndBack)
{
    const int64_t car = BuildCar();
    ShowTopic(car);
    PressEdit();
    EXPECT_TRUE(Grid().IsEditable());
    EXPECT_FALSE(Doc().m_propertiesModified);

    // An inherited entry's inheritability is not the topic's to change.
    ChooseOnRow(4, IdPropInheritable,
                {{"This value can't be modified, since this propetry\nis inherited from another "
                  "topic",
                  "Read-only value"}});
    // After the refusal, row 4 is still inheritable and nothing is marked modified.
    EXPECT_TRUE(Grid().m_rowInheritable.at(4));
    EXPECT_FALSE(Doc().m_propertiesModified);

    // A value typed into an inherited entry without one makes it the topic's.
    ASSERT_TRUE(TypeIntoCell(4, 1, "Red"));
    // Typing into the inherited Colour clears its inherited flag, so OK stores it as the car's
    // own.
    EXPECT_FALSE(Grid().m_rowInherited.at(4));
    EXPECT_TRUE(Doc().m_propertiesModified);
    // An inherited value is taken over only through "Force value".
    EXPECT_FALSE(TypeIntoCell(6, 1, "6"));
    ChooseOnRow(6, IdPropForceValue);
    EXPECT_FALSE(Grid().m_rowInherited.at(6));
    ASSERT_TRUE(TypeIntoCell(6, 1, "6"));
    // The placeholder as a value is an empty value.
    ASSERT_TRUE(TypeIntoCell(3, 1, "(None)"));
    // Note on row 1 is made inheritable, so it is stored with "(i)".
    ChooseOnRow(1, IdPropInheritable);
    EXPECT_TRUE(Grid().m_rowInheritable.at(1));
    PressOk();

    EXPECT_FALSE(InEditMode());
    // "(i)" marks an inheritable entry. Colour and Wheels are now the car's own rows; Brand stays
    // non-inheritable.
    EXPECT_EQ(StoredProperties(car), (Rows{"Extra/Note=n (i)", "Specs/Brand=",
                                           "Specs/Colour=Red (i)", "Specs/Engine=V8 (i)",
                                           "Specs/Wheels=6 (i)"}));
    EXPECT_EQ(GridRows(),
              (Rows{"#Extra", "Note=n", "#Specs", "Brand=", "Colour=Red", "Engine=V8", "Wheels=6"}));
    // Rows 4 and 6 are flagged as overrides: the entries the car took over from its class.
    EXPECT_EQ(Grid().m_rowOverrides,
              (std::vector<bool>{false, false, false, false, true, false, true}));
    EXPECT_FALSE(Grid().IsEditable());
    // The class's own properties stay as they were, Secret included; only the car's rows changed.
    EXPECT_EQ(StoredProperties(m_vehicle),
              (Rows{"Specs/Colour= (i)", "Specs/Secret=x", "Specs/Wheels=4 (i)"}));
}

// Force value alone marks the properties modified, and OK stores the inherited value as the car's
// own "Wheels=4 (i)"; Colour, still inherited, is not stored.
TEST_F(PropGridTest, ForceValueAloneIsSavedByOk)
{
    const int64_t car = BuildCar();
    ShowTopic(car);
    PressEdit();
    ChooseOnRow(6, IdPropForceValue);
    EXPECT_TRUE(Doc().m_propertiesModified);
    PressOk();
    EXPECT_EQ(StoredProperties(car),
              (Rows{"Extra/Note=n", "Specs/Brand=Acme", "Specs/Engine=V8 (i)", "Specs/Wheels=4 (i)"}));
}

TEST_F(PropGridTest, ATopicWithoutPropertiesGetsThePlaceholderCategory)
{
    const int64_t topic = Map().Topic("Bare");
    ShowTopic(topic);
    // With no properties at all, the grid still shows the placeholder category.
    EXPECT_EQ(GridRows(), (Rows{"#(None)"}));
    PressEdit();
    EXPECT_EQ(MenuIds(0), (Ids{IdPropAddEntry, wxID_SEPARATOR, IdPropAddCategory,
                               IdPropDeleteCategory}))
        << "an empty category on the last row";
    ChooseOnRow(0, IdPropAddEntry);
    EXPECT_EQ(GridRows(), (Rows{"#(None)", "(None)=(None)"}));
    EXPECT_TRUE(Doc().m_propertiesModified);
    // The new entry may be deleted, but with no superclass there is no Inheritable item.
    EXPECT_EQ(MenuIds(1), (Ids{IdPropAddEntry, IdPropDeleteEntry, wxID_SEPARATOR,
                               IdPropAddCategory}))
        << "no superclass: no Inheritable";
    PressOk();
    // The name stays, the placeholder value is an empty value.
    EXPECT_EQ(StoredProperties(topic), (Rows{"(None)/(None)="}));

    PressEdit();
    ChooseOnRow(1, IdPropDeleteEntry);
    EXPECT_EQ(GridRows(), (Rows{"#(None)"}));
    PressOk();
    // Nothing is stored although the grid still shows the placeholder category, so that category
    // alone is never saved.
    EXPECT_EQ(StoredProperties(topic), Rows{});
}

TEST_F(PropGridTest, TheMenuOffersWhatTheRowAllows)
{
    const int64_t car = BuildCar();
    ShowTopic(car);
    PressEdit();
    struct Case {
        int row;
        Ids ids;
        bool ticked;
    };
    // A category that still holds entries offers no delete.
    const Ids kCategory{IdPropAddEntry, wxID_SEPARATOR, IdPropAddCategory};
    // Row 1 is an own entry that is not inheritable; rows 4 and 6 are inherited and cannot be
    // deleted; row 6 has an inherited value, so only it offers Force value.
    const Case cases[] = {
        {0, kCategory, false},
        {1, {IdPropAddEntry, IdPropDeleteEntry, wxID_SEPARATOR, IdPropAddCategory,
             wxID_SEPARATOR, IdPropInheritable}, false},
        {4, {IdPropAddEntry, wxID_SEPARATOR, IdPropAddCategory, wxID_SEPARATOR,
             IdPropInheritable}, true},
        {5, {IdPropAddEntry, IdPropDeleteEntry, wxID_SEPARATOR, IdPropAddCategory,
             wxID_SEPARATOR, IdPropInheritable}, true},
        {6, {IdPropAddEntry, wxID_SEPARATOR, IdPropAddCategory, wxID_SEPARATOR,
             IdPropInheritable, IdPropForceValue}, true},
    };
    for (const Case& c : cases) {
        bool ticked = false;
        EXPECT_EQ(MenuIds(c.row, &ticked), c.ids) << "row " << c.row;
        EXPECT_EQ(ticked, c.ticked) << "row " << c.row;
    }

    // Emptied, a category can be deleted; so can a category added.
    ChooseOnRow(1, IdPropDeleteEntry);
    EXPECT_EQ(MenuIds(0), (Ids{IdPropAddEntry, wxID_SEPARATOR, IdPropAddCategory,
                               IdPropDeleteCategory}));
    // Once Extra is gone, Specs becomes row 0. The category added from row 1 (Brand) goes after
    // the last row, carrying a placeholder entry.
    ChooseOnRow(0, IdPropDeleteCategory);
    ChooseOnRow(1, IdPropAddCategory);
    EXPECT_EQ(GridRows(), (Rows{"#Specs", "Brand=Acme", "Colour= inherited", "Engine=V8",
                                "Wheels=4 inherited read-only", "#(None)", "(None)=(None)"}));
    EXPECT_TRUE(Doc().m_propertiesModified);
    PressOk();
    // The new category is stored with an empty value. Extra is gone, and the inherited Colour and
    // Wheels are still not stored.
    EXPECT_EQ(StoredProperties(car),
              (Rows{"(None)/(None)=", "Specs/Brand=Acme", "Specs/Engine=V8 (i)"}));
}

TEST_F(PropGridTest, DuplicatedNamesAreRedAndHoldTheTopicUntilRenamed)
{
    const int64_t car = BuildCar();
    ShowTopic(car);
    BoutonNode* vehicle = PaneButton(LinkPaneClasses, "Vehicle");
    ASSERT_NE(vehicle, nullptr);
    struct Case {
        const char* what;
        int forceRow;  // -1: none
        int row, col;
        const char* clash;
        std::vector<int> red;
        const char* unique;
        Rows stored;
    };
    // Rows: 0 #Extra, 1 Note, 2 #Specs, 3 Brand, 4 Colour (inherited),
    // 5 Engine, 6 Wheels (inherited).
    const Case cases[] = {
        {"two categories", -1, 0, 0, "Specs", {0, 2}, "Misc",
         {"Misc/Note=n", "Specs/Brand=Acme", "Specs/Engine=V8 (i)"}},
        {"an inherited entry between two of one name", -1, 5, 0, "Brand", {3, 5}, "Motor",
         {"Misc/Note=n", "Specs/Brand=Acme", "Specs/Motor=V8 (i)"}},
        {"an inherited entry made the topic's own", 6, 6, 0, "Brand", {3, 6}, "Wheels",
         {"Misc/Note=n", "Specs/Brand=Acme", "Specs/Motor=V8 (i)", "Specs/Wheels=4 (i)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the edit, so a refused OK can be checked to have left the store as it was.
        const Rows stored = StoredProperties(car);
        PressEdit();
        if (c.forceRow >= 0)
            ChooseOnRow(c.forceRow, IdPropForceValue);
        ASSERT_TRUE(TypeIntoCell(c.row, c.col, c.clash));
        PressOk({kNotUnique});
        // Only the two rows of the clashing name are red. In the second case, the inherited Colour
        // between them is not.
        EXPECT_EQ(RedRows(), c.red);
        EXPECT_TRUE(InEditMode());
        // The lock taken for editing is kept while the save is refused.
        EXPECT_EQ(LockUser(car), "1");
        EXPECT_EQ(StoredProperties(car), stored);

        wxCommandEvent topicClick(wxEVT_BUTTON, IdTopicButton);
        topicClick.SetEventObject(vehicle);
        // Clicking the class's button while names clash repeats the refusal and keeps the car on
        // display.
        EXPECT_TRUE(GoesOn(topicClick, {kNotUnique}));
        EXPECT_EQ(Frame().m_currentTopic.node_id, car);
        wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
        // Quitting is refused too: GoesOn returns true, so the process-end handler was never
        // reached.
        EXPECT_TRUE(GoesOn(quit, {kNotUnique}));
        EXPECT_TRUE(InEditMode());
        EXPECT_EQ(LockUser(car), "1");

        // Typing a unique name into the same cell lets OK leave edit mode, clear the red rows,
        // store the rename and release the lock.
        ASSERT_TRUE(TypeIntoCell(c.row, c.col, c.unique));
        PressOk();
        EXPECT_FALSE(InEditMode());
        EXPECT_EQ(RedRows(), std::vector<int>{});
        EXPECT_EQ(StoredProperties(car), c.stored);
        EXPECT_EQ(LockUser(car), "0");
    }
}

TEST_F(PropGridTest, EscapeAtTheQuestionKeepsTheTypedValueForALaterOk)
{
    const int64_t car = BuildCar();
    ShowTopic(car);
    BoutonNode* vehicle = PaneButton(LinkPaneClasses, "Vehicle");
    ASSERT_NE(vehicle, nullptr);
    const Rows stored = StoredProperties(car);
    PressEdit();
    // Row 5 is Engine, the car's own inheritable entry.
    ASSERT_TRUE(TypeIntoCell(5, 1, "V12"));

    wxCommandEvent topicClick(wxEVT_BUTTON, IdTopicButton);
    topicClick.SetEventObject(vehicle);
    TakeKeyboard(&Frame());
    // Escape at the save question counts as Cancel; the returned style shows the box offered Yes,
    // No and Cancel.
    EXPECT_EQ(AnswerWithEscape("Save your modifications ?",
                               [&] { Frame().ProcessWindowEvent(topicClick); }),
              wxYES_NO | wxCANCEL);
    // After Cancel the car stays on display, in edit mode, with the typed value, its lock and an
    // unchanged store.
    EXPECT_EQ(Frame().m_currentTopic.node_id, car);
    EXPECT_TRUE(InEditMode());
    EXPECT_TRUE(Doc().m_propertiesModified);
    EXPECT_EQ(Grid().GetCellValue(5, 1), "V12");
    EXPECT_EQ(StoredProperties(car), stored);
    EXPECT_EQ(LockUser(car), "1");

    PressOk();
    // The value kept through the cancelled question is what the later OK stores.
    EXPECT_EQ(StoredProperties(car),
              (Rows{"Extra/Note=n", "Specs/Brand=Acme", "Specs/Engine=V12 (i)"}));
}

TEST_F(PropGridTest, PropertiesTheStoreRefusesKeepEditModeAndTheLock)
{
    const int64_t car = BuildCar();
    ShowTopic(car);
    const Rows stored = StoredProperties(car);
    PressEdit();
    ASSERT_TRUE(TypeIntoCell(5, 1, "V12"));
    // The trigger raises an error before any row is inserted into properties, so every save that
    // writes a row fails.
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON properties FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    // The failed save shows an error and keeps edit mode, the lock, the store and the typed value.
    PressOk({{"The properties could not be saved.", "Error"}});
    EXPECT_TRUE(InEditMode());
    EXPECT_EQ(LockUser(car), "1");
    EXPECT_EQ(StoredProperties(car), stored);
    EXPECT_EQ(Grid().GetCellValue(5, 1), "V12");

    Exec("DROP TRIGGER refuse");
    // With the trigger gone, the same edit is saved by a plain OK.
    PressOk();
    EXPECT_FALSE(InEditMode());
    EXPECT_EQ(StoredProperties(car),
              (Rows{"Extra/Note=n", "Specs/Brand=Acme", "Specs/Engine=V12 (i)"}));
}

}  // namespace
}  // namespace testsupport
