/*
 * Builds the report editor's section tree and the right-click menu that grows or prunes it.
 * PlanSectionMenu turns a section, the topic ids already near the clicked item and whether that
 * item is the root into an ordered list of entries. BuildSectionMenu turns that list into a wxMenu
 * and stores each offered choice in m_choices, whose index is encoded in the item's id.
 * OnAddSection reads the choice back by id, builds a ReportTreeData with its property lists and
 * appends it under the selection. OnDeleteSection moves the selection to the parent before
 * deleting. Both then call templateChanged, while every selection change goes to sectionChosen.
 */
#include "reports/report_tree.h"

#include <wx/intl.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "admin/constraints.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/shown_text.h"

namespace {

bool Contains(const std::vector<int64_t>& ids, int64_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Case-insensitive order over the longer of the two names; equal names
// keep their order (a stable sort).
bool NameBefore(const std::string& a, const std::string& b)
{
    // A shorter name is padded with 0, so it sorts before any longer name it begins: for "ab" and
    // "ABc", position 2 compares 0 with 'c' and "ab" comes first.
    const size_t length = std::max(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        const int ca = i < a.size() ? std::tolower(static_cast<unsigned char>(a[i])) : 0;
        const int cb = i < b.size() ? std::tolower(static_cast<unsigned char>(b[i])) : 0;
        if (ca != cb)
            return ca < cb;
    }
    // Equal names are not "before" each other, as the strict weak order of std::stable_sort
    // requires.
    return false;
}

}  // namespace

std::string TopicTitle(int64_t id)
{
    // The store leaves the output alone for a topic it does not know.
    std::string title;
    // The store's function may be unset; the title then stays empty.
    if (store::GetTopicTitle)
        store::GetTopicTitle(id, &title);
    return title;
}

wxString SectionLabel(const std::string& topicTitle, int64_t roleId)
{
    // Topic "Person" with a role titled "Author" gives "Person (Author)"; an unknown role gives
    // "Person ()".
    return wxString::FromUTF8(topicTitle) + " (" + wxString::FromUTF8(TopicTitle(roleId)) + ")";
}

void ReportTreeData::BuildPropertyLists()
{
    // Only the inherited categories are listed, one "Cat: <category> /Prop: <name>" line per
    // property; property_entries is appended to, not cleared, so this expects fresh data as
    // OnAddSection gives it.
    if (store::GetPropertiesForReporting) {
        std::vector<PropertyCategory> own, inherited;
        store::GetPropertiesForReporting(section.topic_id, &own, &inherited);
        for (const PropertyCategory& category : inherited)
            for (const std::string& name : category.names)
                property_entries.push_back("Cat: " + category.category + " /Prop: " + name);
    }
    if (store::GetSubClassesFromTopic) {
        // Cleared first so a repeated call does not append a second copy of the subclasses.
        section.subclass_ids.clear();
        section.subclass_names.clear();
        store::GetSubClassesFromTopic(section.topic_id, &section.subclass_ids,
                                      &section.subclass_names);
    }
}

std::vector<SectionMenuEntry> PlanSectionMenu(const ReportSection& section,
                                              const std::vector<int64_t>& related, bool isRoot)
{
    std::vector<SectionMenuEntry> menu;
    using Kind = SectionMenuEntry::Kind;
    // One heading for the whole menu: that of the first group offering
    // something.
    bool headed = false;
    // Only the first group that offers an entry pushes a heading and separator; the translated
    // text serves as both label and help.
    auto heading = [&](const char* text) {
        if (headed)
            return;
        headed = true;
        menu.push_back({Kind::Heading, wxGetTranslation(text), wxGetTranslation(text), {}});
        menu.push_back({Kind::Separator, {}, {}, {}});
    };

    // The instance entry is offered only while NodeIdInstanceRole is not among the related ids.
    if (!Contains(related, NodeIdInstanceRole)) {
        heading(wxTRANSLATE("Add Instance Sub-Section"));
        // Its topic is the section's own, which names it in the tree.
        menu.push_back({Kind::Choice, _("Instance"), _("Instance"),
                        {section.topic_id, NodeIdInstanceRole, NodeIdClassLinkType,
                         TopicTitle(section.topic_id)}});
    }

    // The store puts the topic itself after its subclasses.
    const size_t subclasses = section.subclass_ids.empty() ? 0 : section.subclass_ids.size() - 1;
    // With ids {11, 12, 5}, only 11 and 12 are offered; an empty list gives 0 rather than an
    // underflowed size - 1, and the name list bounds the loop too.
    for (size_t i = 0; i < subclasses && i < section.subclass_names.size(); ++i) {
        const int64_t id = section.subclass_ids[i];
        if (Contains(related, id))
            continue;
        heading(wxTRANSLATE("Add Subclass Sub-Section"));
        const wxString name = wxString::FromUTF8(section.subclass_names[i]);
        menu.push_back({Kind::Choice, name, name,
                        {id, NodeIdSubclassRole, NodeIdClassLinkType, section.subclass_names[i]}});
    }

    struct Partner {
        int64_t cls, role, constraint;
        std::string name;
    };
    std::vector<int64_t> roles, classes, constraints, topicClasses;
    // The four outputs are parallel: classes[k] goes with roles[k] and constraints[k], so roles
    // and constraints must be at least as long as classes.
    CollectConstraintRoles(&roles, &classes, &constraints, section.topic_id, &topicClasses);
    std::vector<Partner> partners;
    for (size_t k = 0; k < classes.size(); ++k) {
        // A class is offered only if the class cache holds it; its name comes from the same index
        // of g_ClassNames, or is empty when that list is shorter.
        const auto found = std::find(g_ClassIds.begin(), g_ClassIds.end(), classes[k]);
        if (found == g_ClassIds.end() || Contains(related, classes[k]))
            continue;
        const size_t at = static_cast<size_t>(found - g_ClassIds.begin());
        partners.push_back({classes[k], roles[k], constraints[k],
                            at < g_ClassNames.size() ? g_ClassNames[at] : std::string()});
    }
    // Stable, so partners with equal names keep the order the constraints gave them.
    std::stable_sort(partners.begin(), partners.end(), [](const Partner& a, const Partner& b) {
        return NameBefore(a.name, b.name);
    });
    if (!partners.empty())
        heading(wxTRANSLATE("Add Sub-Section"));
    for (const Partner& partner : partners) {
        // Role 0 gives empty brackets, "Name ()"; the help shows the bare name.
        const std::string role = partner.role != 0 ? TopicTitle(partner.role) : std::string();
        menu.push_back({Kind::Choice, wxString::FromUTF8(partner.name + " (" + role + ")"),
                        wxString::FromUTF8(partner.name),
                        {partner.cls, partner.role, partner.constraint, partner.name}});
    }

    // The root never offers deletion.
    if (!isRoot) {
        menu.push_back({Kind::Separator, {}, {}, {}});
        menu.push_back({Kind::Delete, _("Delete this section"),
                        _("Delete this section") + _(" (and its sub-sections)"), {}});
    }
    return menu;
}

wxBEGIN_EVENT_TABLE(ReportTreeView, wxTreeCtrl)
    EVT_TREE_ITEM_RIGHT_CLICK(5042, ReportTreeView::OnItemRightClick)
    EVT_TREE_SEL_CHANGED(5042, ReportTreeView::OnSelChanged)
wxEND_EVENT_TABLE()

ReportTreeView::ReportTreeView(wxWindow* parent, int id,
                               std::function<void(ReportTreeData*)> sectionChosen,
                               std::function<void()> templateChanged)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT, wxDefaultValidator, "treeCtrl")
    , m_sectionChosen(std::move(sectionChosen))
    , m_templateChanged(std::move(templateChanged))
{
}

ReportTreeView::~ReportTreeView() = default;

ReportTreeData* ReportTreeView::DataOf(const wxTreeItemId& item) const
{
    // Null both for an invalid item and for an item that carries no data.
    return item.IsOk() ? static_cast<ReportTreeData*>(GetItemData(item)) : nullptr;
}

void ReportTreeView::OnSelChanged(wxTreeEvent&)
{
    // An invalid selection, as while the tree empties, is not reported.
    const wxTreeItemId selected = GetSelection();
    if (selected.IsOk() && m_sectionChosen)
        m_sectionChosen(DataOf(selected));
}

// For the root the parent is invalid, so its children are added twice; duplicates do no harm
// because the list is only searched.
std::vector<int64_t> ReportTreeView::RelatedTopicIds(const wxTreeItemId& item) const
{
    std::vector<int64_t> ids;
    const auto addChildren = [&](const wxTreeItemId& parent) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk();
             child = GetNextChild(parent, cookie))
            if (const ReportTreeData* data = DataOf(child))
                ids.push_back(data->section.topic_id);
    };
    const wxTreeItemId parent = GetItemParent(item);
    for (wxTreeItemId up = parent; up.IsOk(); up = GetItemParent(up))
        if (const ReportTreeData* data = DataOf(up))
            ids.push_back(data->section.topic_id);
    addChildren(parent.IsOk() ? parent : item);
    addChildren(item);
    return ids;
}

std::unique_ptr<wxMenu> ReportTreeView::BuildSectionMenu()
{
    const wxTreeItemId selected = GetSelection();
    const ReportTreeData* data = DataOf(selected);
    if (!data)
        return nullptr;
    const std::vector<SectionMenuEntry> plan =
        PlanSectionMenu(data->section, RelatedTopicIds(selected), selected == GetRootItem());

    auto menu = std::make_unique<wxMenu>(wxEmptyString);
    // The choices restart at index 0 on each popup, so an id always means the choice of the latest
    // menu.
    m_choices.clear();
    for (const SectionMenuEntry& entry : plan) {
        switch (entry.kind) {
        case SectionMenuEntry::Kind::Heading:
            menu->Append(IdSectionHeading, entry.label, entry.help);
            break;
        case SectionMenuEntry::Kind::Separator:
            menu->AppendSeparator();
            break;
        case SectionMenuEntry::Kind::Choice:
            menu->Append(IdSectionChoiceBase + static_cast<int>(m_choices.size()),
                         MenuItemText(entry.label.utf8_string()), entry.help);
            m_choices.push_back(entry.choice);
            break;
        case SectionMenuEntry::Kind::Delete:
            menu->Append(IdDeleteSection, entry.label, entry.help);
            break;
        }
    }
    // Bindings only grow: a menu of 3 choices after one of 5 leaves ids 3 and 4 bound, and
    // OnAddSection's size check turns them into no-ops.
    for (; m_boundChoices < m_choices.size(); ++m_boundChoices)
        Bind(wxEVT_MENU, &ReportTreeView::OnAddSection, this,
             IdSectionChoiceBase + static_cast<int>(m_boundChoices));
    if (!m_deleteBound) {
        Bind(wxEVT_MENU, &ReportTreeView::OnDeleteSection, this, IdDeleteSection);
        m_deleteBound = true;
    }
    return menu;
}

void ReportTreeView::OnItemRightClick(wxTreeEvent&)
{
    // The menu is destroyed once PopupMenu returns.
    if (const std::unique_ptr<wxMenu> menu = BuildSectionMenu())
        PopupMenu(menu.get());
}

void ReportTreeView::OnAddSection(wxCommandEvent& event)
{
    const int index = event.GetId() - IdSectionChoiceBase;
    const wxTreeItemId selected = GetSelection();
    // Rejects ids outside the current m_choices, such as those still bound from a longer earlier
    // menu.
    if (index < 0 || static_cast<size_t>(index) >= m_choices.size() || !selected.IsOk())
        return;
    const SectionChoice choice = m_choices[static_cast<size_t>(index)];
    auto* data = new ReportTreeData;
    data->section.topic_id = choice.topic_id;
    data->section.role_id = choice.role_id;
    data->section.assoc_type_id = choice.assoc_type_id;
    data->BuildPropertyLists();
    // The tree takes the data with the item and frees it when the item goes; the label is built as
    // for loaded sections.
    AppendItem(selected, SectionLabel(choice.title, choice.role_id), -1, -1, data);
    // Expanded so the new child is visible at once.
    Expand(selected);
    if (m_templateChanged)
        m_templateChanged();
}

void ReportTreeView::OnDeleteSection(wxCommandEvent&)
{
    const wxTreeItemId selected = GetSelection();
    // The root cannot be deleted, which matches its menu having no Delete entry.
    if (!selected.IsOk() || selected == GetRootItem())
        return;
    const wxTreeItemId parent = GetItemParent(selected);
    // The selection handler stores the edited part into the section that
    // goes, then loads a part of the parent.
    SelectItem(parent);
    // Removes the item together with its whole branch and their data.
    Delete(selected);
    if (m_templateChanged)
        m_templateChanged();
}
