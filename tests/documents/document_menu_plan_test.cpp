// The right-click menu of a documents list as a plan: which commands a
// selection gets, and which of them are enabled, by mode, rights, locks,
// report templates, web addresses and the topic on display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/document_actions.h"
#include "documents/documents_list.h"
#include "shell/rights.h"

namespace {

// One selected row as a case describes it. By default it is writable, unlocked, not inherited and
// not inheritable. Cases write it positionally, so {"a.txt", AccessRead} changes only the rights,
// and a lockUser of 0 means no lock.
struct RowSpec {
    std::string title;
    int access = AccessWrite;
    int64_t lockUser = 0;
    bool inherited = false;
    bool inheritable = false;
};

// Builds the record the planner reads from a spec. The id is supplied by the caller so that each
// row of a case gets a different one.
DocumentRecord MakeRow(const RowSpec& spec, int64_t id)
{
    DocumentRecord row;
    row.id = id;
    row.title = wxString::FromUTF8(spec.title);
    const size_t dot = spec.title.rfind('.');
    if (dot != std::string::npos)
        row.extension = wxString::FromUTF8(spec.title.substr(dot + 1));
    row.lock_user = spec.lockUser;
    row.inherited = spec.inherited;
    row.inheritable = spec.inheritable;
    return row;
}

// The plan as words: "-" after a disabled entry, "*" after a ticked one,
// "|" for the separator.
std::string PlanText(const std::vector<DocumentMenuEntry>& plan)
{
    // Words are appended in plan order, so the expected strings also check the order of the menu
    // entries.
    std::string text;
    for (const DocumentMenuEntry& entry : plan) {
        std::string word;
        switch (entry.id) {
        case IdDocumentSeparator: word = "|"; break;
        case IdDocumentAdd: word = "Add"; break;
        case IdDocumentOpen: word = "Open"; break;
        case IdDocumentSaveInto: word = "Save"; break;
        case IdDocumentEditReport: word = "EditReport"; break;
        case IdDocumentCheckOut: word = "CheckOut"; break;
        case IdDocumentCheckIn: word = "CheckIn"; break;
        case IdDocumentReleaseLock: word = "Release"; break;
        case IdDocumentRename: word = "Rename"; break;
        case IdDocumentUnlink: word = "Unlink"; break;
        case IdDocumentEditScope: word = "Scope"; break;
        case IdDocumentInheritable: word = "Inheritable"; break;
        case IdDocumentAccessRights: word = "Rights"; break;
        case IdDocumentProperties: word = "Props"; break;
        // An id the table does not know shows up as "?" plus its number, so an unexpected entry is
        // visible in the failure message.
        default: word = "?" + std::to_string(entry.id);
        }
        // A marker goes after the word in a fixed order: "-" first, then "*". A disabled entry
        // that is also ticked would read "Inheritable-*".
        if (!entry.enabled)
            word += "-";
        if (entry.checked)
            word += "*";
        // Words are separated by single spaces with no leading space. An empty plan therefore
        // gives "", which is what "nothing selected" expects.
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// The user running the menu. A row whose lockUser is Me counts as the user's own lock.
constexpr int64_t Me = 1;
// The holder of locks that belong to someone else.
constexpr int64_t Other = 2;
// The ordinary topic on display, used unless a case names NodeIdOrphans or NodeIdClassRoot
// instead.
constexpr int64_t Shown = 100;

// Cases are filled positionally. After expected come mode, admin, singleUser, topic, superclass
// and topicAccess, in that order. For example, {..., DocumentsListSearchHits, false, false,
// NodeIdOrphans} changes the mode and the topic and leaves the rest at their defaults.
struct Case {
    std::string what;
    std::vector<RowSpec> rows;
    std::string expected;
    int mode = DocumentsListMyTopic;
    bool admin = false;
    bool singleUser = false;
    int64_t topic = Shown;
    bool superclass = true;
    int topicAccess = AccessWrite;
};

TEST(DocumentMenuPlan, OffersAndEnablesWhatFitsTheSelection)
{
    const RowSpec txt{"notes.txt"};
    const RowSpec report{"sales.VelmoraReport"};
    // The separator followed by the three lock commands, all enabled. Cases that disable them
    // spell the words out in full.
    const std::string allLocks = "| CheckOut CheckIn Release";
    // clang-format off
    const std::vector<Case> cases = {
        {"own document", {txt}, "Open Save " + allLocks + " Rename Unlink Scope Inheritable Rights Props"},
        {"nothing selected", {}, ""},
        {"search hit", {txt}, "Add Open Save " + allLocks + " Rename Rights Props", DocumentsListSearchHits},
        {"search hit, orphans shown", {txt}, "Add- Open Save " + allLocks + " Rename Rights Props",
         DocumentsListSearchHits, false, false, NodeIdOrphans},
        {"search hit, topic only readable", {txt}, "Add- Open Save " + allLocks + " Rename Rights Props",
         DocumentsListSearchHits, false, false, Shown, true, AccessRead},
        {"search hit report", {report}, "Add Rename Rights Props", DocumentsListSearchHits},
        {"report and document", {report, txt}, "Open Unlink Scope Inheritable"},
        {"own report", {report}, "Open EditReport Rename Unlink Scope Inheritable Rights Props"},
        {"inherited report", {{"sales.VelmoraReport", AccessWrite, 0, true}}, "Open Unlink- Scope Props"},
        {"web address", {{"http://example.org/page"}}, "Open Save Rename Unlink Scope Inheritable Rights Props"},
        {"link after a scheme", {{"x://somewhere"}}, "Open Save Rename Unlink Scope Inheritable Rights Props"},
        {"title starting with ://", {{"://odd.txt"}}, "Open Save " + allLocks + " Rename Unlink Scope Inheritable Rights Props"},
        {"locked by another user", {{"a.txt", AccessWrite, Other}},
         "Open Save | CheckOut- CheckIn- Release- Rename Unlink Scope Inheritable Rights Props"},
        {"locked by another user, administrator", {{"a.txt", AccessWrite, Other}},
         "Open Save " + allLocks + " Rename Unlink Scope Inheritable Rights Props", DocumentsListMyTopic, true},
        {"locked by me", {{"a.txt", AccessWrite, Me}},
         "Open Save " + allLocks + " Rename Unlink Scope Inheritable Rights Props"},
        {"another's lock beside an unlocked row", {{"a.txt", AccessWrite, Other}, txt},
         "Open Save " + allLocks + " Unlink Scope Inheritable"},
        {"two rows locked by another", {{"a.txt", AccessWrite, Other}, {"b.txt", AccessWrite, Other}},
         "Open Save | CheckOut- CheckIn- Release- Unlink Scope Inheritable"},
        {"read-only row", {{"a.txt", AccessRead}}, "Open Save Rename- Unlink- Scope Inheritable- Rights Props"},
        {"read-only beside writable", {txt, {"a.txt", AccessRead}}, "Open Save Unlink- Scope Inheritable-"},
        {"topic not readable", {txt}, "Open Save " + allLocks + " Rename Unlink- Scope Inheritable Rights Props",
         DocumentsListMyTopic, false, false, Shown, true, AccessNone},
        {"inherited row", {{"a.txt", AccessWrite, 0, true}}, "Open Save Unlink- Scope Props"},
        {"inherited second row", {txt, {"a.txt", AccessWrite, 0, true}}, "Open Save Unlink Scope"},
        {"orphans holder shown", {txt}, "Open Save " + allLocks + " Rename Unlink Scope Rights Props",
         DocumentsListMyTopic, false, false, NodeIdOrphans},
        {"topic without superclass", {txt}, "Open Save " + allLocks + " Rename Unlink Scope Rights Props",
         DocumentsListMyTopic, false, false, Shown, false},
        {"class root", {txt}, "Open Save " + allLocks + " Rename Unlink Scope Inheritable Rights Props",
         DocumentsListMyTopic, false, false, NodeIdClassRoot, false},
        {"single-user", {txt}, "Open Save " + allLocks + " Rename Unlink Scope Inheritable Props",
         DocumentsListMyTopic, false, true},
        {"all inheritable", {{"a.txt", AccessWrite, 0, false, true}, {"b.txt", AccessWrite, 0, false, true}},
         "Open Save " + allLocks + " Unlink Scope Inheritable*"},
        {"one not inheritable", {{"a.txt", AccessWrite, 0, false, true}, txt},
         "Open Save " + allLocks + " Unlink Scope Inheritable"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A fresh context is built for each case, so no setting carries over from the one before.
        DocumentMenuContext context;
        context.mode = c.mode;
        context.userId = Me;
        context.isAdmin = c.admin;
        context.singleUser = c.singleUser;
        context.topicId = c.topic;
        context.topicHasSuperclass = c.superclass;
        context.topicAccess = c.topicAccess;
        std::vector<DocumentRecord> rows;
        std::vector<int> access;
        for (const RowSpec& spec : c.rows) {
            // Ids are 1, 2, … in selection order, taken from the size of rows before each push.
            rows.push_back(MakeRow(spec, static_cast<int64_t>(rows.size()) + 1));
            // In administrator cases every row is given write access whatever its spec says.
            // Rights then play no part in how those rows are judged, and only isAdmin does.
            access.push_back(c.admin ? AccessWrite : spec.access);
        }
        // The access vector runs parallel to rows, with one entry per row. c.what names the
        // failing case in the message.
        EXPECT_EQ(PlanText(PlanDocumentMenu(context, rows, access)), c.expected) << c.what;
    }
}

}  // namespace
