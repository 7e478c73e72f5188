// The section tree of the report editor: one item per section of the
// template, each carrying its ReportTreeData. Selecting an item stores the
// part being edited into the section left and loads a part of the new one;
// the right-click menu adds sub-sections and deletes a section with its
// branch. GUI thread only.
#pragma once

#include <wx/menu.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reports/report_template.h"

// The store's title of a topic (UTF-8); "" for one it does not know.
std::string TopicTitle(int64_t id);
// A section's label in the tree, whether just added or loaded: the title of
// its topic (UTF-8) and, in brackets, that of its role.
wxString SectionLabel(const std::string& topicTitle, int64_t roleId);

// One sub-section that the right-click menu offers.
struct SectionChoice {
    int64_t topic_id = 0;
    int64_t role_id = 0;
    int64_t assoc_type_id = 0;
    std::string title;  // UTF-8: the first half of the new item's label
};

// One line of the right-click menu, in order.
struct SectionMenuEntry {
    enum class Kind { Heading, Separator, Choice, Delete };
    Kind kind;
    wxString label;
    wxString help;
    SectionChoice choice;  // Choice only
};

// The menu of a section: its instances, its subclasses and the classes its
// constraints open, except the topics in related (see RelatedTopicIds), and,
// for a sub-section, its deletion. Reads the constraints, the class cache
// and the role titles.
std::vector<SectionMenuEntry> PlanSectionMenu(const ReportSection& section,
                                              const std::vector<int64_t>& related, bool isRoot);

class ReportTreeView : public wxTreeCtrl {
public:
    // The owner hears of the tree through two callbacks, either may be
    // empty: sectionChosen with the data of a newly selected item, and
    // templateChanged after a section was added or deleted.
    ReportTreeView(wxWindow* parent, int id, std::function<void(ReportTreeData*)> sectionChosen,
                   std::function<void()> templateChanged);
    ~ReportTreeView() override;

    void OnSelChanged(wxTreeEvent& event);
    // Pops up the menu of the selected item, whatever item was clicked.
    void OnItemRightClick(wxTreeEvent& event);
    void OnAddSection(wxCommandEvent& event);
    void OnDeleteSection(wxCommandEvent& event);

    // The topic ids the menu offers no sub-section for: those of the item's
    // ancestors, of its parent's children (the root's children for the root)
    // and of its own children.
    std::vector<int64_t> RelatedTopicIds(const wxTreeItemId& item) const;
    // The menu of the selected item with its items bound, as it pops up;
    // null without a selection. The choices of the previous menu are
    // replaced, and each id is bound once for the tree's life.
    std::unique_ptr<wxMenu> BuildSectionMenu();

    ReportTreeData* DataOf(const wxTreeItemId& item) const;

    // Ids of the menu's choice items: IdSectionChoiceBase + index in
    // m_choices; IdDeleteSection deletes.
    static constexpr int IdSectionChoiceBase = 20000;
    static constexpr int IdDeleteSection = 19999;
    // The heading, which does nothing.
    static constexpr int IdSectionHeading = 19998;

private:
    std::function<void(ReportTreeData*)> m_sectionChosen;
    std::function<void()> m_templateChanged;
    std::vector<SectionChoice> m_choices;
    size_t m_boundChoices = 0;
    bool m_deleteBound = false;
    wxDECLARE_EVENT_TABLE();
};
