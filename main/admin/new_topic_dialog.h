// The dialog that names a topic about to be created. The bare form is a
// name prompt; the full form also sets the new topic's rights, scopes, class,
// note template and the role it plays opposite the topic on display, within
// what the role constraints allow. The dialog only collects values into the
// caller's variables; the caller creates the topic. GUI thread, modal.
#pragma once

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "admin/scope_sets.h"
#include "shell/platform/escape_key.h"

class wxButton;
class wxCheckBox;
class wxPanel;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class DlgNew;

inline constexpr int IdNewTopicOk = 109;
inline constexpr int IdNewTopicLabel = 111;
inline constexpr int IdNewTopicRights = 112;
inline constexpr int IdNewTopicScope = 113;
inline constexpr int IdNewTopicCategorizing = 114;
inline constexpr int IdNewTopicName = 116;
inline constexpr int IdNewTopicNoCategory = 117;
inline constexpr int IdNewTopicClassTree = 119;
inline constexpr int IdNewTopicRowLabel = 120;
inline constexpr int IdNewTopicTemplates = 121;
inline constexpr int IdNewTopicRoles = 122;

// The class a tree item stands for.
class TreeData : public wxTreeItemData {
public:
    explicit TreeData(int64_t classId) : m_classId(classId) {}
    int64_t m_classId;
};

// The class tree: its selection proposes the roles that class allows.
class TreeView : public wxTreeCtrl {
public:
    TreeView(DlgNew* dialog, wxWindow* parent);
    void OnSelChanged(wxTreeEvent& event);

    // The class of the item, 0 for none.
    int64_t ClassOf(const wxTreeItemId& item) const;

private:
    DlgNew* m_dialog;
    wxDECLARE_EVENT_TABLE();
};

// The role list: each entry stands for one role id.
class RoleDropDown : public wxChoice {
public:
    RoleDropDown(DlgNew* dialog, wxWindow* parent);
    void OnRoleSelected(wxCommandEvent& event);

    void ClearRoles();
    void AppendRole(int64_t roleId, const std::string& name);
    // The role of the selected entry, 0 without a selection.
    int64_t SelectedRole() const;
    // Selects the first entry of that role; false when none has it.
    bool SelectRole(int64_t roleId);
    const std::vector<int64_t>& Roles() const { return m_roleIds; }

private:
    DlgNew* m_dialog;
    std::vector<int64_t> m_roleIds;  // by entry
    wxDECLARE_EVENT_TABLE();
};

// Runs a scope editor for the topic being made, preset with its scopes and
// showing its owner, group and rights; no value when cancelled.
using NewTopicScopeChooser = std::function<std::optional<ScopeSet>(
    const ScopeSet& preset, int64_t owner, int64_t group, const char* rights)>;

class DlgNew : public wxDialog {
public:
    // The pointers are the caller's variables and must outlive the dialog.
    // rights is a buffer of 4 bytes (three letters and a zero); it may be
    // null in the bare form. ShowModal gives 0 for OK, anything else is a
    // cancel; the name is written only by OK.
    DlgNew(wxString label, wxString* name, const wxString& title, const wxPoint& pos,
           const wxSize& size, int64_t* templateId, int64_t* classId, int64_t* roleId,
           int64_t* ownerId, int64_t* groupId, char* rights, std::vector<int64_t>* scopeIds,
           bool* useConstraints, bool bare);
    ~DlgNew() override;

    // What the Scope button runs; the opener gives it, as the editor sits
    // above this dialog. Without one the button does nothing.
    void SetScopeChooser(NewTopicScopeChooser chooser) { m_scopeChooser = std::move(chooser); }

    void OnOK(wxCommandEvent& event);
    void OnEnter(wxCommandEvent& event);
    void OnNoCategory(wxCommandEvent& event);
    void OnNameChanged(wxCommandEvent& event);
    void OnAccessRights(wxCommandEvent& event);
    void OnScope(wxCommandEvent& event);
    void OnEscapeHotKey(wxKeyEvent& event);

    // The classes the constraints allow, each with its subtree, under a
    // hidden root; then the allowed roles.
    void FillConstrainedClassTree();
    // The classes on the class's path whose note serves as a template, each
    // once, after "None".
    void FillTemplateChoice(int64_t classId);
    // The template of the selected entry, -1 for "None" or none.
    int64_t SelectedTemplate() const;

    bool m_noClassMode;
    int64_t* m_ownerId;
    int64_t* m_groupId;
    int64_t* m_templateId;
    int64_t* m_roleId;
    int64_t* m_classId;
    int64_t m_linkTopicId = 0;
    char* m_rights;
    std::vector<std::string> m_scopeNames;
    NewTopicScopeChooser m_scopeChooser;
    std::vector<int64_t>* m_scopeIds;
    std::vector<int64_t> m_allowedRoles;
    std::vector<int64_t> m_partnerClasses;
    std::vector<wxTreeItemId> m_levelItems;
    wxChoice* m_templateChoice = nullptr;
    RoleDropDown* m_roleChoice = nullptr;
    bool m_busy = true;
    bool m_currentIsAssocType = false;
    bool* m_useConstraints;
    TreeView* m_classTree = nullptr;
    std::vector<int64_t> m_topicClasses;
    wxPanel* m_panel = nullptr;
    wxTextCtrl* m_nameText = nullptr;
    wxString* m_name;
    wxCheckBox* m_noCategoryCheck = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_rightsButton = nullptr;
    wxButton* m_scopeButton = nullptr;
    wxSizer* m_templateRow = nullptr;

private:
    void FillUnconstrainedClassTree();
    void FillRolesFromCache(const std::vector<int64_t>* only);
    void ShowCategory(bool show);
    void EndWith(int code);

    std::vector<int64_t> m_templateIds;  // by entry of the template list
    EscapeKey m_escape;
    wxDECLARE_EVENT_TABLE();
};
