/*
 * Turns what the upload thread recorded into what the GUI shows. ShowUploadResults first takes,
 * under UploadLock, the finished documents of the topic on display, clears every uploaded-document
 * list and drops the stored outcomes from the status lists. Outside the lock it names the owners,
 * shows the waiting count and appends the new documents to the topic record and its list. Last,
 * once the queue is empty and no thread runs, it hands the failed outcomes to the modal
 * UploadErrors window, grouped by GroupUploadErrors. g_UploadErrorsOpen keeps a second window from
 * opening while one is shown.
 */
#include "documents/upload_results.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <array>
#include <optional>

#include "documents/document_rows.h"
#include "documents/documents_list.h"
#include "documents/upload.h"
#include "documents/window_document.h"
#include "shell/bitmap_panel.h"
#include "shell/connection_background.h"
#include "shell/counted_words.h"
#include "shell/globals.h"
#include "shell/program_images.h"
#include "shell/user_names.h"

namespace {

// The groups in the order the window shows them.
constexpr std::array<int64_t, 5> kGroupOrder = {UploadAlreadyExists, UploadTooBig, UploadNotOpened,
                                                UploadNoMemory, UploadNotStored};

// A group's heading. For UploadTooBig the limit is printed in IEC units with one decimal, so a
// g_MaxAllowedPacket of 16777216 reads "16.0 MiB"; any code the switch does not name,
// UploadNotStored among them, takes the "not stored" heading.
wxString GroupTitle(int64_t code)
{
    switch (code) {
    case UploadTooBig:
        return wxString::Format(
            _("File(s) too big: the limit is %s"),
            wxFileName::GetHumanReadableSize(wxULongLong(static_cast<uint64_t>(g_MaxAllowedPacket)),
                                             wxEmptyString, 1, wxSIZE_CONV_IEC));
    case UploadAlreadyExists: return _("File(s) already existing");
    case UploadNotOpened: return _("File(s) not found");
    case UploadNoMemory: return _("Not enough memory");
    default: return _("File(s) not stored");
    }
}

// The tool tip of a group's "?" label, which explains its heading; codes the switch does not name
// take the "not stored" text, as in GroupTitle.
wxString GroupExplanation(int64_t code)
{
    switch (code) {
    case UploadTooBig:
        return wxString::Format(_("The maximum file size your database can handle is  %s"),
                                ByteCount(static_cast<uint64_t>(g_MaxAllowedPacket)));
    case UploadAlreadyExists:
        return _("These files already exist in the repository. You can either :\n- rename the "
                 "files you want to upload\n- \"check-in\" the existing files and update them "
                 "with your own version\n - link the existing documents to the topic in which "
                 "you tried to upload them.");
    case UploadNotOpened:
        return _("These files might have been removed from the filesystem during the upload.");
    case UploadNoMemory: return _("Memory overflow while preparing the upload of a file");
    default: return _("The repository could not store these files.");
    }
}

// A file's line as its label takes it: an "&" in the name is no mnemonic.
wxString FileLine(int64_t code, const std::string& name, int64_t size)
{
    // EscapeMnemonics doubles each "&", so a file "A&B.txt" shows as written instead of
    // underlining "B".
    wxString line = wxControl::EscapeMnemonics(wxString::FromUTF8(name));
    // Only these two outcomes record the file's length; the others carry 0, which is not shown.
    if (code == UploadTooBig || code == UploadNoMemory)
        line += "   (" + ByteCount(static_cast<uint64_t>(size)) + ")";
    return line;
}

// Whether the connection paints plain colours, which the group titles then
// take as their background.
bool ConnectionPaintsColours()
{
    // The cast comes first, but the ">= 0" test is evaluated before the index is used, so a
    // negative g_ConnectionIndex gives false; an index outside either vector also gives false.
    const auto index = static_cast<size_t>(g_ConnectionIndex);
    return g_ConnectionIndex >= 0 && index < g_ConnectionCustomColors.size() &&
           index < g_ConnectionColorBitmap.size() && g_ConnectionCustomColors[index] &&
           !g_ConnectionColorBitmap[index];
}

// Whether "Upload Errors" is open: a run that ends meanwhile is reported
// once it has closed.
bool g_UploadErrorsOpen = false;

}  // namespace

// Makes one pass over the outcomes per group, reading only up to the shortest of the three lists.
// Files keep their processed order inside a group. Example: codes {3, 1, 3} give a UploadTooBig
// group holding file 1, then a UploadNotOpened group holding files 0 and 2.
std::vector<UploadErrorGroup> GroupUploadErrors(const std::vector<int64_t>& sizes,
                                                const std::vector<int64_t>& codes,
                                                const std::vector<std::string>& names)
{
    std::vector<UploadErrorGroup> groups;
    for (int64_t code : kGroupOrder) {
        UploadErrorGroup group{code, {}, {}};
        for (size_t i = 0; i < codes.size() && i < sizes.size() && i < names.size(); ++i)
            if (codes[i] == code) {
                group.names.push_back(names[i]);
                group.sizes.push_back(sizes[i]);
            }
        if (!group.names.empty())
            groups.push_back(std::move(group));
    }
    return groups;
}

// The Close button carries wxID_CANCEL, so the Escape key reaches OnClose too.
wxBEGIN_EVENT_TABLE(UploadErrors, wxDialog)
    EVT_BUTTON(wxID_CANCEL, UploadErrors::OnClose)
wxEND_EVENT_TABLE()

UploadErrors::UploadErrors(std::vector<int64_t> sizes, std::vector<int64_t> codes,
                           std::vector<std::string> names)
    : wxDialog(nullptr, wxID_ANY, _("Upload Errors"), wxDefaultPosition, wxSize(400, 300),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX)
{
    // The constructor is the window's whole life: it builds the content, then blocks in ShowModal
    // until the window is closed.
    SetIcon(ProgramIcon());
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* background = NewDefaultBackgroundPanel(this);
    top->Add(background, 1, wxEXPAND, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* scrolled = new wxScrolledWindow(background, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxVSCROLL | wxSUNKEN_BORDER);
    auto* groupsSizer = new wxBoxSizer(wxVERTICAL);
    // Titles take the connection's default colour only when the connection paints plain colours;
    // otherwise they keep the default background.
    const std::optional<wxColour> titleColour =
        ConnectionPaintsColours()
            ? ConnectionColour(g_DefaultColorRed, g_DefaultColorGreen, g_DefaultColorBlue)
            : std::nullopt;
    // The delay is a process-wide setting of wxToolTip, not one of this window.
    wxToolTip::SetDelay(2000);
    for (const UploadErrorGroup& group : GroupUploadErrors(sizes, codes, names)) {
        // Two columns: the first row is "?" and the heading, and each file then adds a blank
        // spacer and its line, so the names line up under the heading.
        auto* grid = new wxFlexGridSizer(2);
        auto* help = new wxStaticText(scrolled, wxID_ANY, "?");
        help->SetToolTip(GroupExplanation(group.code));
        auto* title = new wxStaticText(scrolled, wxID_ANY, GroupTitle(group.code));
        if (titleColour)
            title->SetBackgroundColour(*titleColour);
        grid->Add(help, 0, wxALL, 5);
        grid->Add(title, 0, wxALL, 5);
        for (size_t i = 0; i < group.names.size(); ++i) {
            grid->Add(new wxStaticText(scrolled, wxID_ANY, "     "), 0, 0, 0);
            grid->Add(new wxStaticText(scrolled, wxID_ANY,
                                       FileLine(group.code, group.names[i], group.sizes[i])),
                      0, 0, 0);
        }
        groupsSizer->Add(grid, 0, wxALL, 5);
    }
    // FitInside needs the layout done, so the scrolled area's virtual size covers all groups
    // before the scroll rate is set.
    scrolled->SetSizer(groupsSizer);
    column->Add(scrolled, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(background, wxID_CANCEL, _("Close")), 0, wxALL, 5);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    background->SetSizer(column);
    SetSizer(top);
    Layout();
    scrolled->FitInside();
    // Vertical scrolling only, in steps of 10 pixels.
    scrolled->SetScrollRate(0, 10);
    CentreOnScreen();
    ShowModal();
}

UploadErrors::~UploadErrors() = default;

// EndModal makes ShowModal return, and with it the constructor.
void UploadErrors::OnClose(wxCommandEvent&) { EndModal(0); }

namespace {

// Takes the finished uploads recorded so far from their lists: those of the
// topic on display come back, in order, without their owners' names; the
// others are dropped, since showing their topic reads its documents from
// the store. Also drops the results of stored files, which the error window
// never lists.
TopicRecord TakeFinishedUploads(size_t* waiting)
{
    TopicRecord shown;
    UploadLock lock;
    // The uploaded lists are parallel: index i of each belongs to the document
    // g_UploadedDocIds[i].
    for (size_t i = 0; i < g_UploadedDocIds.size(); ++i) {
        // g_CurrentTopicId is compared under the lock, while the thread may be appending further
        // results.
        if (g_UploadedTopicIds[i] != g_CurrentTopicId)
            continue;
        shown.doc_titles.push_back(g_UploadedTitles[i]);
        shown.doc_ids.push_back(g_UploadedDocIds[i]);
        shown.doc_owner_ids.push_back(g_UploadedOwnerIds[i]);
        shown.doc_group_ids.push_back(g_UploadedGroupIds[i]);
        shown.doc_rights.push_back(g_UploadedRights[i]);
        shown.doc_sizes.push_back(g_UploadedSizes[i]);
        shown.doc_dates_modified.push_back(g_UploadedModifDates[i]);
        shown.doc_dates_created.push_back(g_UploadedCreationDates[i]);
    }
    // All entries are cleared, those of other topics included; the owner names are not taken here,
    // since NameOwners looks them up again.
    for (auto* list : {&g_UploadedTopicIds, &g_UploadedDocIds, &g_UploadedOwnerIds,
                       &g_UploadedGroupIds, &g_UploadedSizes})
        list->clear();
    for (auto* list : {&g_UploadedTitles, &g_UploadedOwnerNames, &g_UploadedRights,
                       &g_UploadedModifDates, &g_UploadedCreationDates})
        list->clear();
    // Walks backwards so an erase never shifts an index still to be visited. Example: codes {0, 2,
    // 0} erase index 2, keep 1, erase 0, leaving {2}.
    for (size_t i = g_UploadStatusCodes.size(); i-- > 0;)
        if (g_UploadStatusCodes[i] == UploadStored) {
            g_UploadStatusCodes.erase(g_UploadStatusCodes.begin() + long(i));
            g_UploadStatusSizes.erase(g_UploadStatusSizes.begin() + long(i));
            g_UploadStatusNames.erase(g_UploadStatusNames.begin() + long(i));
        }
    *waiting = g_UploadPaths.size();
    // The lock and inheritance lists get one default entry per new document, so every list of the
    // record has as many entries as doc_ids.
    const size_t added = shown.doc_ids.size();
    shown.doc_lock_user_ids.assign(added, 0);
    shown.doc_lock_user_names.assign(added, "");
    shown.doc_lock_timestamps.assign(added, "");
    shown.doc_lock_descrs.assign(added, "");
    shown.doc_inherited_from.assign(added, "");
    shown.doc_inheritable.assign(added, false);
    shown.doc_inherited.assign(added, false);
    return shown;
}

// The owners' names as stored, as the topic read again shows them: the
// login name may differ in case. Outside the queue's lock, since the name
// may have to come from the store.
void NameOwners(TopicRecord& added)
{
    // One name per owner id, in the same order, so the names stay parallel to the ids.
    added.doc_owner_names.clear();
    for (int64_t owner : added.doc_owner_ids) {
        std::string name;
        GetUserNameById(owner, &name);
        added.doc_owner_names.push_back(std::move(name));
    }
}

// Appends the documents of added to the topic on display and its list,
// each once.
void ShowFinishedUploads(TopicRecord& topic, WindowDocument* document, const TopicRecord& added)
{
    // Without a document area only the topic record is updated.
    DocumentsList* list = document ? document->m_documentsList : nullptr;
    // Rows are built for every added document, so rows[i] matches added.doc_ids[i] even for those
    // skipped below.
    std::vector<DocumentRecord> rows = DocumentRecordsOfTopic(added);
    bool changed = false;
    for (size_t i = 0; i < added.doc_ids.size(); ++i) {
        // A refresh after the store finished has listed it already.
        if (std::find(topic.doc_ids.begin(), topic.doc_ids.end(), added.doc_ids[i]) !=
            topic.doc_ids.end())
            continue;
        topic.doc_titles.push_back(added.doc_titles[i]);
        topic.doc_ids.push_back(added.doc_ids[i]);
        topic.doc_owner_ids.push_back(added.doc_owner_ids[i]);
        topic.doc_owner_names.push_back(added.doc_owner_names[i]);
        topic.doc_group_ids.push_back(added.doc_group_ids[i]);
        topic.doc_rights.push_back(added.doc_rights[i]);
        topic.doc_sizes.push_back(added.doc_sizes[i]);
        topic.doc_dates_modified.push_back(added.doc_dates_modified[i]);
        topic.doc_dates_created.push_back(added.doc_dates_created[i]);
        topic.doc_lock_user_ids.push_back(0);
        topic.doc_lock_user_names.emplace_back();
        topic.doc_lock_timestamps.emplace_back();
        topic.doc_lock_descrs.emplace_back();
        topic.doc_inherited_from.emplace_back();
        topic.doc_inheritable.push_back(false);
        topic.doc_inherited.push_back(false);
        // With no list, changed stays false, so Refill is never called through a null list.
        if (!list)
            continue;
        // A row being renamed keeps its place: new rows go below.
        if (list->m_renaming)
            list->m_records.push_back(std::move(rows[i]));
        else
            PlaceDocumentRecord(list->m_records, std::move(rows[i]), list->m_sortColumn);
        changed = true;
    }
    // One Refill after all rows are placed, not one per document.
    if (changed)
        list->Refill();
}

// Shows "Upload Errors" when the last run has ended with failures, and
// again for each run that ends while it is open.
void ReportEndedRuns()
{
    // A call made while the window is open, for instance from a later finished upload, returns at
    // once; the loop below picks up that run when the window closes.
    if (g_UploadErrorsOpen)
        return;
    // Each pass shows one ended run; it stops when the queue is busy again or no failure is left.
    for (;;) {
        std::vector<int64_t> sizes, codes;
        std::vector<std::string> names;
        {
            UploadLock lock;
            const bool failed =
                std::any_of(g_UploadStatusCodes.begin(), g_UploadStatusCodes.end(),
                            [](int64_t code) { return code != UploadStored; });
            // A run counts as ended only when nothing waits and no thread runs; failures of a run
            // still going are kept until then.
            if (!g_UploadPaths.empty() || g_UploadRunning || !failed)
                return;
            // Swapping empties the shared lists, so the next run starts its outcomes afresh and
            // the window works on its own copies outside the lock.
            sizes.swap(g_UploadStatusSizes);
            codes.swap(g_UploadStatusCodes);
            names.swap(g_UploadStatusNames);
        }
        // The flag covers the whole modal loop, during which other events can call
        // ShowUploadResults.
        g_UploadErrorsOpen = true;
        UploadErrors window(std::move(sizes), std::move(codes), std::move(names));
        g_UploadErrorsOpen = false;
    }
}

}  // namespace

// The lists are taken under the lock first, the owner names are looked up outside it, and the
// error window comes last so the list is updated before a modal window blocks.
void ShowUploadResults(TopicRecord& topic, WindowDocument* document)
{
    size_t waiting = 0;
    TopicRecord added = TakeFinishedUploads(&waiting);
    NameOwners(added);
    ShowUploadsWaiting(waiting);
    ShowFinishedUploads(topic, document, added);
    ReportEndedRuns();
}
