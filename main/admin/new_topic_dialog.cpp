/*
 * Builds and runs the new-topic dialog. It always shows a name field; unless bare, it also shows
 * rights and scope buttons, a class tree, a template list and a role list. On OK it copies the
 * chosen values into the caller's variables. The constructor reads the global class, role and
 * constraint caches: when the shown topic has a class and constraints are wanted, it offers only
 * partner classes and allowed roles, otherwise the whole class tree and every role. The tree and
 * the role list steer each other, and m_busy stays true until the constructor ends and while
 * either handler runs, so selections made in code never set off the other handler.
 */
#include "admin/new_topic_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "admin/constraints.h"
#include "admin/security_dialogs.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/program_images.h"

// clang-format off
wxBEGIN_EVENT_TABLE(DlgNew, wxDialog)
    EVT_TEXT_ENTER(IdNewTopicName, DlgNew::OnEnter)
    EVT_TEXT_ENTER(IdNewTopicNoCategory, DlgNew::OnEnter)
    EVT_TEXT_ENTER(IdNewTopicClassTree, DlgNew::OnEnter)
    EVT_TEXT_ENTER(IdNewTopicTemplates, DlgNew::OnEnter)
    EVT_TEXT_ENTER(IdNewTopicRoles, DlgNew::OnEnter)
    EVT_CHECKBOX(IdNewTopicNoCategory, DlgNew::OnNoCategory)
    EVT_TEXT(IdNewTopicName, DlgNew::OnNameChanged)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(TreeView, wxTreeCtrl)
    EVT_TREE_SEL_CHANGED(IdNewTopicClassTree, TreeView::OnSelChanged)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(RoleDropDown, wxChoice)
    EVT_CHOICE(IdNewTopicRoles, RoleDropDown::OnRoleSelected)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// The class cache's parallel lists, as far as all of them reach.
size_t ClassCount()
{
    return std::min({g_ClassIds.size(), g_ClassNames.size(), g_ClassLevels.size()});
}

// A role id past the end of the name list gets an empty name, so the role list still keeps one
// entry per id.
std::string RoleName(size_t i) { return i < g_RoleNames.size() ? g_RoleNames[i] : std::string(); }

}  // namespace

// The root is hidden, so the visible top level is the root's children; the dialog and OnSelChanged
// select the first of them in its place.
TreeView::TreeView(DlgNew* dialog, wxWindow* parent)
    : wxTreeCtrl(parent, IdNewTopicClassTree, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_TWIST_BUTTONS | wxTR_HIDE_ROOT,
                 wxDefaultValidator, "treeCtrl"),
      m_dialog(dialog)
{
}

int64_t TreeView::ClassOf(const wxTreeItemId& item) const
{
    if (!item.IsOk())
        return 0;
    // Items without TreeData give 0, as invalid items do; the constrained tree's hidden root
    // carries 0 too.
    auto* data = dynamic_cast<TreeData*>(GetItemData(item));
    return data ? data->m_classId : 0;
}

// A class chosen: the role follows when the one chosen does not fit it.
void TreeView::OnSelChanged(wxTreeEvent& event)
{
    // Skips while the dialog is still being built or the role handler is selecting, so the two
    // lists do not feed back into each other, and for an association type, where the lists are not
    // steered.
    if (m_dialog->m_busy || m_dialog->m_currentIsAssocType)
        return;
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk())
        return;
    // The hidden root stands for no class, so the selection moves to its first child.
    if (item == GetRootItem()) {
        wxTreeItemIdValue cookie;
        const wxTreeItemId first = GetFirstChild(item, cookie);
        if (first.IsOk())
            SelectItem(first);
        return;
    }
    m_dialog->m_busy = true;
    std::vector<int64_t> roles;
    FindAllowedRoles(ClassOf(item), &m_dialog->m_topicClasses, &roles);
    const int64_t selected = m_dialog->m_roleChoice->SelectedRole();
    // Keeps the chosen role when the class allows it. With allowed roles {7, 9} and role 4 or no
    // role chosen, role 7 is selected and the templates follow the class. An empty allowed list
    // changes nothing.
    if (!roles.empty() &&
        (selected == 0 || std::find(roles.begin(), roles.end(), selected) == roles.end())) {
        m_dialog->m_roleChoice->SelectRole(roles.front());
        m_dialog->FillTemplateChoice(ClassOf(item));
    }
    m_dialog->m_busy = false;
}

RoleDropDown::RoleDropDown(DlgNew* dialog, wxWindow* parent)
    : wxChoice(parent, IdNewTopicRoles, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
               wxDefaultValidator, "choice"),
      m_dialog(dialog)
{
}

// Entries and m_roleIds are cleared together, keeping entry i paired with m_roleIds[i].
void RoleDropDown::ClearRoles()
{
    Clear();
    m_roleIds.clear();
}

void RoleDropDown::AppendRole(int64_t roleId, const std::string& name)
{
    Append(wxString::FromUTF8(name));
    m_roleIds.push_back(roleId);
}

int64_t RoleDropDown::SelectedRole() const
{
    const int entry = GetSelection();
    // An entry with no paired id counts as no selection.
    if (entry == wxNOT_FOUND || static_cast<size_t>(entry) >= m_roleIds.size())
        return 0;
    return m_roleIds[static_cast<size_t>(entry)];
}

bool RoleDropDown::SelectRole(int64_t roleId)
{
    const auto it = std::find(m_roleIds.begin(), m_roleIds.end(), roleId);
    if (it == m_roleIds.end())
        return false;
    SetSelection(static_cast<int>(it - m_roleIds.begin()));
    return true;
}

// A role chosen: the first top-level class that the constraints pair with
// it opposite the topic on display becomes the class.
void RoleDropDown::OnRoleSelected(wxCommandEvent&)
{
    if (m_dialog->m_busy || m_dialog->m_currentIsAssocType)
        return;
    // Set so that the SelectItem call below does not run the tree's handler.
    m_dialog->m_busy = true;
    const int64_t role = SelectedRole();
    const std::vector<int64_t>& topicClasses = m_dialog->m_topicClasses;
    std::unordered_set<int64_t> candidates;
    for (const ConstraintRecord& constraint : g_Constraints) {
        // n bounds both lists, so a constraint whose lists differ in length is read only over
        // their common part.
        const size_t n = std::min(constraint.member_ids.size(), constraint.role_ids.size());
        // For each slot held by one of the shown topic's classes, every member of the same
        // constraint that plays the chosen role becomes a candidate: with members [A, B], roles
        // [r1, r2], topic class A and role r2, B is added.
        for (size_t i = 0; i < n; ++i) {
            if (std::find(topicClasses.begin(), topicClasses.end(), constraint.member_ids[i]) ==
                topicClasses.end())
                continue;
            for (size_t k = 0; k < n; ++k)
                if (constraint.role_ids[k] == role)
                    candidates.insert(constraint.member_ids[k]);
        }
    }
    TreeView* tree = m_dialog->m_classTree;
    wxTreeItemIdValue cookie;
    // Only top-level items are checked, in tree order; without a match the selection stays as it
    // was.
    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie))
        if (candidates.count(tree->ClassOf(item))) {
            tree->SelectItem(item);
            break;
        }
    // The templates follow whatever class ends up selected, changed or not.
    m_dialog->FillTemplateChoice(tree->ClassOf(tree->GetSelection()));
    m_dialog->m_busy = false;
}

DlgNew::DlgNew(wxString label, wxString* name, const wxString& title, const wxPoint& pos,
               const wxSize& size, int64_t* templateId, int64_t* classId, int64_t* roleId,
               int64_t* ownerId, int64_t* groupId, char* rights, std::vector<int64_t>* scopeIds,
               bool* useConstraints, bool bare)
    : wxDialog(nullptr, wxID_ANY, title, pos, size,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                   (bare ? 0 : wxRESIZE_BORDER)),
      m_noClassMode(bare),
      m_ownerId(ownerId),
      m_groupId(groupId),
      m_templateId(templateId),
      m_roleId(roleId),
      m_classId(classId),
      m_linkTopicId(g_CurrentTopicId),
      m_rights(rights),
      m_scopeIds(scopeIds),
      m_useConstraints(useConstraints),
      m_name(name),
      m_escape(this, [this](wxKeyEvent& event) { OnEscapeHotKey(event); })
{
    SetIcon(ProgramIcon());
    m_panel = NewDefaultBackgroundPanel(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    const wxSizerFlags border = wxSizerFlags().Border(wxALL, 5);
    const wxSizerFlags label5 = wxSizerFlags().CentreVertical().Border(wxALL, 5);

    // For an association type both list handlers return at once.
    m_currentIsAssocType = std::find(g_AssocTypeIds.begin(), g_AssocTypeIds.end(),
                                     g_CurrentTopicId) != g_AssocTypeIds.end();
    const bool hasClass = MainWindow() && MainWindow()->ShownTopic().has_superclass;
    const int64_t presetRole = roleId ? *roleId : 0;
    // Constraints are consulted only in the full form, when the shown topic has a class and the
    // caller asked for them.
    if (!bare && hasClass && useConstraints && *useConstraints) {
        // A preset role is tried alone first; all partner classes and roles are looked up only
        // when it pairs with no class.
        if (presetRole != 0) {
            m_allowedRoles = {presetRole};
            FindPartnerClassesForRole(&m_allowedRoles, &m_partnerClasses, m_linkTopicId,
                                      &m_topicClasses);
        }
        if (m_partnerClasses.empty())
            FindPartnerClassesAndRoles(&m_allowedRoles, &m_partnerClasses, m_linkTopicId,
                                       &m_topicClasses);
    }

    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(m_panel, IdNewTopicLabel, label), label5);
    m_nameText = new wxTextCtrl(m_panel, IdNewTopicName, wxEmptyString, wxDefaultPosition,
                                wxSize(220, -1), wxTE_PROCESS_ENTER);
    nameRow->Add(m_nameText, wxSizerFlags(1).CentreVertical().Border(wxALL, 5));
    column->Add(nameRow, wxSizerFlags().Expand());

    if (!bare) {
        // Default rights for a new topic; the four bytes copied include the terminating zero.
        if (m_rights)
            std::memcpy(m_rights, "wr-", 4);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        // Rights can be set here only with more than one user. OK still needs a nonzero owner and
        // group, so in single-user mode they must come from the caller.
        if (!g_SingleUser) {
            m_rightsButton = new wxButton(m_panel, IdNewTopicRights, _("Access Rights"));
            buttons->Add(m_rightsButton, wxSizerFlags(1).Border(wxALL, 5));
            m_rightsButton->Bind(wxEVT_BUTTON, &DlgNew::OnAccessRights, this);
        }
        m_scopeButton = new wxButton(m_panel, IdNewTopicScope, _("Scope"));
        buttons->Add(m_scopeButton, wxSizerFlags(1).Border(wxALL, 5));
        m_scopeButton->Bind(wxEVT_BUTTON, &DlgNew::OnScope, this);
        column->Add(buttons, wxSizerFlags().Expand());

        auto* category = new wxBoxSizer(wxHORIZONTAL);
        category->Add(new wxStaticText(m_panel, IdNewTopicCategorizing,
                                       _("Categorizing this topic :")),
                      label5);
        m_noCategoryCheck = new wxCheckBox(m_panel, IdNewTopicNoCategory, _("No specific category"));
        category->Add(m_noCategoryCheck, label5);
        column->Add(category, wxSizerFlags().Expand());

        m_classTree = new TreeView(this, m_panel);
        m_classTree->SetMinSize(wxSize(-1, 100));
        column->Add(m_classTree, wxSizerFlags(1).Expand().Border(wxALL, 5));

        m_templateRow = new wxBoxSizer(wxHORIZONTAL);
        m_templateRow->Add(new wxStaticText(m_panel, IdNewTopicRowLabel, _("Apply template :")),
                           label5);
        m_templateChoice = new wxChoice(m_panel, IdNewTopicTemplates);
        m_templateRow->Add(m_templateChoice, wxSizerFlags(1).CentreVertical().Border(wxALL, 5));
        column->Add(m_templateRow, wxSizerFlags().Expand());

        auto* roleRow = new wxBoxSizer(wxHORIZONTAL);
        roleRow->Add(new wxStaticText(m_panel, IdNewTopicRowLabel, _("Select role :")), label5);
        m_roleChoice = new RoleDropDown(this, m_panel);
        roleRow->Add(m_roleChoice, wxSizerFlags(1).CentreVertical().Border(wxALL, 5));
        column->Add(roleRow, wxSizerFlags().Expand());

        // The constrained tree is built only beside a classed, non-association topic. When it
        // stays empty, the full tree and every cached role are used instead.
        if (!m_currentIsAssocType && hasClass)
            FillConstrainedClassTree();
        if (m_classTree->IsEmpty()) {
            FillRolesFromCache(nullptr);
            FillUnconstrainedClassTree();
        }
        // SelectRole leaves the selection alone when the preset role is not in the list.
        if (presetRole != 0)
            m_roleChoice->SelectRole(presetRole);
        // m_busy is still true, so this selection does not reach OnSelChanged.
        if (!m_classTree->IsEmpty()) {
            m_classTree->ExpandAll();
            wxTreeItemIdValue cookie;
            const wxTreeItemId first = m_classTree->GetFirstChild(m_classTree->GetRootItem(), cookie);
            if (first.IsOk())
                m_classTree->SelectItem(first);
        }
        FillTemplateChoice(NodeIdClassRoot);
        // Without partner classes the category rows are hidden and No specific category starts
        // ticked.
        const bool offerClasses = hasClass && !m_partnerClasses.empty();
        m_noCategoryCheck->SetValue(!offerClasses);
        column->Show(m_classTree, offerClasses);
        column->Show(m_templateRow, offerClasses);
    }

    auto* endRow = new wxBoxSizer(wxHORIZONTAL);
    m_okButton = new wxButton(m_panel, IdNewTopicOk, _("OK"));
    // OK stays disabled until the name has text; OnNameChanged enables it.
    m_okButton->Disable();
    m_okButton->SetDefault();
    m_okButton->Bind(wxEVT_BUTTON, &DlgNew::OnOK, this);
    endRow->Add(m_okButton, border);
    endRow->Add(new wxButton(m_panel, wxID_CANCEL, _("Cancel")), border);
    column->Add(endRow, wxSizerFlags().Centre());
    m_panel->SetSizer(column);

    // Escape handling stays registered until EndWith.
    m_escape.Register();
    m_nameText->SetFocus();
    // With more than one item, the template list is refilled for the selected class, replacing the
    // list built for NodeIdClassRoot.
    if (!bare && m_classTree->GetCount() > 1)
        FillTemplateChoice(m_classTree->ClassOf(m_classTree->GetSelection()));

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(m_panel, wxSizerFlags(1).Expand());
    SetSizerAndFit(outer);
    // The fitted size becomes the minimum, so the layout cannot be squeezed.
    SetMinSize(GetSize());
    CentreOnScreen();
    // From here on the tree and role handlers respond to the user.
    m_busy = false;
}

DlgNew::~DlgNew() = default;

void DlgNew::FillRolesFromCache(const std::vector<int64_t>* only)
{
    // With only null, every cached role is listed in cache order; otherwise the given roles are
    // listed in their own order, dropping any not in the cache.
    m_roleChoice->ClearRoles();
    const size_t count = g_RoleIds.size();
    if (!only) {
        for (size_t i = 0; i < count; ++i)
            m_roleChoice->AppendRole(g_RoleIds[i], RoleName(i));
        return;
    }
    for (int64_t role : *only) {
        const auto it = std::find(g_RoleIds.begin(), g_RoleIds.end(), role);
        if (it != g_RoleIds.end())
            m_roleChoice->AppendRole(role, RoleName(static_cast<size_t>(it - g_RoleIds.begin())));
    }
}

// The class cache lists the tree depth-first with each class's level (the
// class root at level 1): an entry hangs under the last entry seen one level
// up.
void DlgNew::FillUnconstrainedClassTree()
{
    const size_t count = ClassCount();
    if (count == 0)
        return;
    m_levelItems.clear();
    // The first cache entry becomes the hidden root, tagged NodeIdClassRoot whatever its own id;
    // m_levelItems[d] holds the latest item at depth d.
    m_levelItems.push_back(m_classTree->AddRoot(wxString::FromUTF8(g_ClassNames[0]), -1, -1,
                                                new TreeData(NodeIdClassRoot)));
    for (size_t i = 1; i < count; ++i) {
        // Levels below 2 are treated as 2, so every later entry sits at depth 1 or deeper and
        // never beside the root.
        const size_t depth = static_cast<size_t>(std::max(g_ClassLevels[i], 2) - 1);
        // The parent is the latest item one level up, or the deepest known one when levels skip:
        // levels 1, 2, 3, 2 put the second and fourth entries under the root and the third under
        // the second.
        const wxTreeItemId parent = m_levelItems[std::min(depth - 1, m_levelItems.size() - 1)];
        const wxTreeItemId item = m_classTree->AppendItem(
            parent, wxString::FromUTF8(g_ClassNames[i]), -1, -1, new TreeData(g_ClassIds[i]));
        // A new depth extends the list, and a known one is replaced, so later entries attach to
        // the newest item at each depth.
        if (m_levelItems.size() <= depth)
            m_levelItems.push_back(item);
        else
            m_levelItems[depth] = item;
    }
}

void DlgNew::FillConstrainedClassTree()
{
    const size_t count = ClassCount();
    // emplace keeps the first index of a class listed more than once, so each partner's subtree is
    // taken from its first place in the cache.
    std::unordered_map<int64_t, size_t> firstIndex;
    for (size_t i = 0; i < count; ++i)
        firstIndex.emplace(g_ClassIds[i], i);
    auto levelOf = [&](int64_t cls) {
        const auto it = firstIndex.find(cls);
        // An unknown class gets level 0; it sorts first and is then skipped.
        return it == firstIndex.end() ? 0 : g_ClassLevels[it->second];
    };
    // Shallower classes first, so that a class inside the subtree of another
    // partner comes with that subtree.
    std::stable_sort(m_partnerClasses.begin(), m_partnerClasses.end(),
                     [&](int64_t a, int64_t b) { return levelOf(a) < levelOf(b); });

    std::unordered_set<int64_t> added;
    wxTreeItemId root;
    for (int64_t partner : m_partnerClasses) {
        const auto found = firstIndex.find(partner);
        // A partner already copied inside an earlier subtree, or missing from the cache, adds
        // nothing.
        if (added.count(partner) || found == firstIndex.end())
            continue;
        // The root is made only once a partner is found, so with none the tree stays empty and the
        // constructor falls back to the full tree.
        if (!root.IsOk())
            root = m_classTree->AddRoot(" ", -1, -1, new TreeData(0));
        const size_t j = found->second;
        const int base = g_ClassLevels[j];
        m_levelItems.assign(1, root);
        // The subtree is the run of entries from j that are deeper than it: for levels 3, 4, 5, 4,
        // 3 starting at j, the first four are copied at depths 1, 2, 3, 2 and the run ends at the
        // next 3.
        for (size_t k = j; k < count && (k == j || g_ClassLevels[k] > base); ++k) {
            const size_t depth = static_cast<size_t>(g_ClassLevels[k] - base + 1);
            const wxTreeItemId parent =
                m_levelItems[std::min(depth - 1, m_levelItems.size() - 1)];
            const wxTreeItemId item =
                m_classTree->AppendItem(parent, wxString::FromUTF8(g_ClassNames[k]), -1, -1,
                                        new TreeData(g_ClassIds[k]));
            if (m_levelItems.size() <= depth)
                m_levelItems.push_back(item);
            else
                m_levelItems[depth] = item;
            // Every copied class counts as added, so a deeper partner inside this subtree is not
            // copied again.
            added.insert(g_ClassIds[k]);
        }
    }

    const std::unordered_set<int64_t> allowed(m_allowedRoles.begin(), m_allowedRoles.end());
    size_t listed = 0;
    // Allowed roles are listed in cache order, not in m_allowedRoles order. Ids absent from the
    // cache are left out, and the scan stops once as many roles as m_allowedRoles holds are
    // listed.
    for (size_t i = 0; i < g_RoleIds.size() && listed < m_allowedRoles.size(); ++i)
        if (allowed.count(g_RoleIds[i])) {
            m_roleChoice->AppendRole(g_RoleIds[i], RoleName(i));
            ++listed;
        }
}

void DlgNew::FillTemplateChoice(int64_t classId)
{
    const size_t count = ClassCount();
    // The bare form has no template list; then, or with an empty cache, nothing changes.
    if (count == 0 || !m_templateChoice)
        return;
    m_templateChoice->Clear();
    m_templateIds.clear();
    // Entry 0 is None with id -1, which keeps m_templateIds paired with the entries.
    m_templateChoice->Append(_("None"));
    m_templateIds.push_back(-1);
    // A class may sit in several places in the tree; each place contributes its own nearest
    // template.
    for (size_t d = 0; d < count; ++d) {
        if (g_ClassIds[d] != classId)
            continue;
        // Up the path of this occurrence: the nearest class whose note is a
        // template.
        int wanted = g_ClassLevels[d];
        // Scanning back from d, the first entry at level wanted is the class itself, then each
        // earlier entry one level shallower is the next ancestor in depth-first order. With levels
        // 1, 2, 3 and d = 2, entry 2 is checked, then entry 1, then entry 0.
        for (size_t i = d + 1; i-- > 0 && wanted > 0;) {
            if (g_ClassLevels[i] != wanted)
                continue;
            // Entries past the end of g_ClassNoteInheritable count as not templates; the first
            // template found ends the walk for this place, even when it is already listed.
            if (i < g_ClassNoteInheritable.size() && g_ClassNoteInheritable[i]) {
                if (std::find(m_templateIds.begin(), m_templateIds.end(), g_ClassIds[i]) ==
                    m_templateIds.end()) {
                    m_templateChoice->Append(wxString::FromUTF8(g_ClassNames[i]));
                    m_templateIds.push_back(g_ClassIds[i]);
                }
                break;
            }
            --wanted;
        }
    }
    // The nearest template is preselected when there is one; otherwise None.
    m_templateChoice->SetSelection(m_templateChoice->GetCount() > 1 ? 1 : 0);
}

int64_t DlgNew::SelectedTemplate() const
{
    // Also -1 when there is no template list or the selected entry has no id.
    const int entry = m_templateChoice ? m_templateChoice->GetSelection() : wxNOT_FOUND;
    if (entry == wxNOT_FOUND || static_cast<size_t>(entry) >= m_templateIds.size())
        return -1;
    return m_templateIds[static_cast<size_t>(entry)];
}

void DlgNew::ShowCategory(bool show)
{
    // Only the tree and the template row toggle; the role row always shows.
    wxSizer* column = m_panel->GetSizer();
    column->Show(m_classTree, show);
    column->Show(m_templateRow, show);
}

void DlgNew::OnNoCategory(wxCommandEvent&)
{
    const bool ticked = m_noCategoryCheck->IsChecked();
    ShowCategory(!ticked);
    // In constrained mode, ticking lists every cached role and unticking goes back to the allowed
    // ones, and the refill drops the current role selection. Without allowed roles the list is
    // left as it is.
    if (!m_allowedRoles.empty())
        FillRolesFromCache(ticked ? nullptr : &m_allowedRoles);
    // OK reads this flag: while it is set, OK skips the security and role checks and gives class
    // 0.
    m_noClassMode = ticked;
    m_panel->Layout();
    // The minimum is reset first so that Fit may shrink the dialog when rows were hidden; then it
    // is pinned to the new size.
    SetMinSize(wxDefaultSize);
    Fit();
    SetMinSize(GetSize());
}

void DlgNew::OnNameChanged(wxCommandEvent&) { m_okButton->Enable(!m_nameText->IsEmpty()); }

// Enter confirms only what OK would: never an empty name.
void DlgNew::OnEnter(wxCommandEvent& event)
{
    if (m_okButton->IsEnabled())
        OnOK(event);
}

void DlgNew::OnOK(wxCommandEvent&)
{
    if (m_nameText->IsEmpty())
        return;
    // In no-class mode, bare or ticked, only the class (0) and the name are written; template and
    // role keep the caller's values.
    if (m_noClassMode) {
        if (m_classId)
            *m_classId = 0;
        EndWith(0);
        return;
    }
    // Owner and group must be nonzero, set by the caller or through Access Rights; otherwise the
    // dialog stays open.
    if (!m_ownerId || !m_groupId || *m_ownerId == 0 || *m_groupId == 0) {
        wxMessageBox(_("Please, set the security settings of the new topic"),
                     _("Security settings unset"), wxOK, this);
        return;
    }
    if (!m_roleChoice || m_roleChoice->GetSelection() == wxNOT_FOUND) {
        wxMessageBox(_("Please, set the role of the new topic"), _("Role unset"), wxOK, this);
        return;
    }
    if (m_templateId)
        *m_templateId = SelectedTemplate();
    if (m_roleId)
        *m_roleId = m_roleChoice->SelectedRole();
    // Class 0 with No specific category ticked, otherwise the selected item's class, which is 0
    // when nothing is selected.
    if (m_classId)
        *m_classId = m_noCategoryCheck->IsChecked()
                         ? 0
                         : m_classTree->ClassOf(m_classTree->GetSelection());
    EndWith(0);
}

void DlgNew::EndWith(int code)
{
    // The name is written only here, so Cancel leaves the caller's name untouched; escape handling
    // is released before the modal loop ends.
    if (m_name)
        *m_name = m_nameText->GetValue();
    m_escape.Unregister();
    EndModal(code);
}

void DlgNew::OnAccessRights(wxCommandEvent&)
{
    // Preset with the current owner, group and first three rights letters; the caller's values
    // change only when the rights dialog returns a choice.
    DlgNewTopicSecurity rights(this, wxGetMousePosition(),
                               RightsChoice{*m_ownerId, *m_groupId, std::string(m_rights, 3)});
    rights.ShowModal();
    if (rights.Choice())
        CopyRightsChoice(*rights.Choice(), m_ownerId, m_groupId, m_rights);
}

void DlgNew::OnScope(wxCommandEvent&)
{
    if (!m_scopeChooser)
        return;
    // Preset with the current scope ids and no names; null owner or group pointers show as 0. A
    // cancelled editor leaves ids and names unchanged.
    const std::optional<ScopeSet> choice =
        m_scopeChooser(ScopeSet{*m_scopeIds, {}}, m_ownerId ? *m_ownerId : 0,
                       m_groupId ? *m_groupId : 0, m_rights);
    if (choice) {
        *m_scopeIds = choice->ids;
        m_scopeNames = choice->names;
    }
}

void DlgNew::OnEscapeHotKey(wxKeyEvent& event) { m_escape.PassOn(event); }
