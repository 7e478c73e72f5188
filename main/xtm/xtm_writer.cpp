#include "xtm/xtm_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "shell/globals.h"
#include "shell/platform/files.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/sql_text.h"
#include "shell/topic_tree.h"
#include "shell/whole_map.h"
#include "xtm/xtm_text.h"

std::vector<int64_t> g_XtmExportTopicIds;
std::vector<int64_t> g_XtmExportAssocIds;
std::vector<int64_t> g_XtmReferencedTopics;
std::vector<int64_t> g_XtmWrittenDocIds;
std::vector<std::string> g_XtmWrittenDocNames;
int64_t g_XtmExportScopeId = 0;
XtmLogCallback g_XtmExportLog = nullptr;
std::FILE* g_XtmExportStream = nullptr;

namespace {

// Text waiting to be written to g_XtmExportStream; written out in large
// pieces, so the many small elements cost one system call per megabyte.
std::string g_XtmExportBuffer;
constexpr size_t kFlushSize = 1 << 20;
// What made the running export fail; empty while it goes well.
std::string g_XtmExportError;
std::string g_XtmExportPath;
// The map read whole for the running export, when the store can; null
// while no export runs and when the export reads object by object.
const WholeMap* g_XtmExportMap = nullptr;

constexpr int64_t kInstanceLinkType = 14;
constexpr int64_t kClassRole = 16;

void Fail(const std::string& what)
{
    if (g_XtmExportError.empty())
        g_XtmExportError = what;
}

void FailWithErrno(const char* what)
{
    Fail(std::string(what) + " " + g_XtmExportPath + ": " + std::strerror(errno));
}

void FlushBuffer()
{
    if (g_XtmExportBuffer.empty() || !g_XtmExportError.empty())
        return;
    errno = 0;
    if (std::fwrite(g_XtmExportBuffer.data(), 1, g_XtmExportBuffer.size(), g_XtmExportStream) !=
        g_XtmExportBuffer.size())
        FailWithErrno("cannot write");
    g_XtmExportBuffer.clear();
}

void FlushIfFull()
{
    if (g_XtmExportBuffer.size() >= kFlushSize)
        FlushBuffer();
}

std::string& Out()
{
    return g_XtmExportBuffer;
}

void Line(std::string_view text)
{
    Out().append(text);
    Out().append("\r\n");
}

// A line of the form {indent}<topicRef xlink:href="#t{id}"/>.
void TopicRefLine(std::string_view indent, int64_t topicId)
{
    Out().append(indent);
    Out().append("<topicRef xlink:href=\"#");
    Out().append(XtmTopicId(topicId));
    Out().append("\"/>\r\n");
}

// scope element lines; topicRefIndent is the indent of each reference.
void ScopeLines(std::string_view indent, std::string_view topicRefIndent,
                const std::vector<int64_t>& scopes)
{
    if (scopes.empty())
        return;
    Out().append(indent);
    Out().append("<scope>\r\n");
    for (const int64_t scope : scopes)
        TopicRefLine(topicRefIndent, scope);
    Out().append(indent);
    Out().append("</scope>\r\n");
}

// Text that XML characters can carry as it is, escaped; anything else as
// base64. True when it went as base64.
bool AppendContent(std::string_view text)
{
    if (IsXmlText(text)) {
        AppendXmlText(Out(), text);
        return false;
    }
    AppendBase64(Out(), text);
    return true;
}

bool IsScheme(std::string_view text)
{
    return !text.empty() && std::isalpha(static_cast<unsigned char>(text[0])) &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' ||
                      c == '.';
           });
}

// A document that the import stored for an outside resource: a title that
// is a scheme (a letter, then letters, digits, "+", "-" or ".") followed by
// "://", with the import's body or none; or, for an address without "//"
// ("mailto:", "urn:"), a title of a scheme and ":" with the import's body.
// There the scheme has two characters at least (one letter is a drive, as
// in "C:"), and the title has no blank, as addresses have none. A document
// with a content of its own is written with it, whatever its title.
bool IsAddress(std::string_view title, std::string_view content)
{
    const size_t colon = title.find(':');
    if (colon == std::string_view::npos || !IsScheme(title.substr(0, colon)))
        return false;
    if (title.substr(colon).starts_with("://"))
        return content.empty() || content == kXtmAddressBody;
    return content == kXtmAddressBody && colon >= 2 && colon + 1 < title.size() &&
           std::none_of(title.begin(), title.end(),
                        [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// The file an export to path writes: the file a link there points to, as
// an export always wrote through links; path itself otherwise.
std::string ExportTarget(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    return error ? path : target.string();
}

}  // namespace

void AddReferencedTopics(std::vector<int64_t>& scopes)
{
    std::erase_if(scopes, [](int64_t id) {
        return !std::binary_search(g_XtmExportTopicIds.begin(), g_XtmExportTopicIds.end(), id);
    });
    for (const int64_t id : scopes)
        if (std::find(g_XtmReferencedTopics.begin(), g_XtmReferencedTopics.end(), id) ==
            g_XtmReferencedTopics.end())
            g_XtmReferencedTopics.push_back(id);
}

int FindWrittenDocument(std::vector<int64_t>& writtenIds, int64_t docId, std::string* name)
{
    // Halve the range down to a few entries, then look at each.
    size_t low = 0;
    size_t high = writtenIds.size();
    while (high - low > 4) {
        const size_t middle = low + (high - low) / 2;
        if (writtenIds[middle] <= docId)
            low = middle;
        else
            high = middle;
    }
    size_t place = low;
    while (place < high && writtenIds[place] < docId)
        ++place;
    if (place < high && writtenIds[place] == docId) {
        *name = g_XtmWrittenDocNames[place];
        return 1;
    }
    writtenIds.insert(writtenIds.begin() + static_cast<std::ptrdiff_t>(place), docId);
    g_XtmWrittenDocNames.insert(g_XtmWrittenDocNames.begin() + static_cast<std::ptrdiff_t>(place),
                                *name);
    return 0;
}

void WriteXtmDocument(int64_t topicId, int64_t docId, bool inheritable, long* documents)
{
    std::vector<int64_t> scopes;
    if (g_XtmExportMap)
        scopes = g_XtmExportMap->DocumentScopes(docId);
    else
        store::GetDocScope(&scopes, docId);
    if (g_XtmExportScopeId != 0 && !scopes.empty() &&
        std::find(scopes.begin(), scopes.end(), g_XtmExportScopeId) == scopes.end())
        return;
    AddReferencedTopics(scopes);

    std::string title;
    const char* stored = nullptr;
    size_t storedLength = 0;
    std::unique_ptr<char, decltype(&std::free)> downloaded(nullptr, &std::free);
    if (g_XtmExportMap) {
        if (const std::string* body = g_XtmExportMap->DocumentBody(docId, &title)) {
            stored = body->data();
            storedLength = body->size();
        }
    } else {
        char* raw = nullptr;
        int64_t length = 0;
        // The flag of the document's first link may be another topic's: the
        // caller says whether this topic's own link is inheritable.
        bool firstLinkInheritable = false;
        store::DownloadFile(g_CurrentUserId, docId, &raw, &title, &firstLinkInheritable, &length);
        downloaded.reset(raw);
        stored = raw;
        storedLength = static_cast<size_t>(std::max<int64_t>(length, 0));
    }

    if (title.empty())
        title = std::to_string(docId);

    // Bodies are stored escaped; the file holds the document's own bytes.
    std::unique_ptr<char, decltype(&std::free)> body(nullptr, &std::free);
    size_t length = 0;
    if (stored) {
        length = storedLength;
        body.reset(UnescapeSqlText(stored, &length));
        if (!body) {
            Fail("not enough memory for document " + std::to_string(docId));
            return;
        }
    }
    const std::string_view content(body.get() ? body.get() : "", body ? length : 0);

    const bool address = IsAddress(title, content) && IsXmlText(title);
    const bool base64 = !address && !IsXmlText(content);
    // A topic that holds the document inheritable says so in the id of its
    // occurrence, an address too: the address itself is written as it is.
    const std::string markedName =
        EncodeXtmName(inheritable ? title + std::string(kXtmInheritableSuffix) : title);
    const std::string markedId = std::string(1, base64 ? xtmid::Base64Document : xtmid::Document) +
                                 std::to_string(docId) + "-" + markedName;
    std::string name = address ? title : markedId;
    if (FindWrittenDocument(g_XtmWrittenDocIds, docId, &name) == 1) {
        // Another topic wrote it first: the mark goes on this occurrence,
        // under an id of its own.
        if (inheritable)
            Line("<occurrence id=\"" + std::string(1, xtmid::Document) + std::to_string(docId) +
                 "." + std::to_string(topicId) + "-" + markedName + "\">");
        else
            Line("<occurrence>");
        Out().append("<resourceRef xlink:href=\"");
        if (address)
            AppendXmlAttribute(Out(), name);
        else
            Out().append("#" + name);
        Out().append("\"/>\r\n");
        Line("</occurrence>");
        ++*documents;
        return;
    }

    if (address) {
        Line(inheritable ? "<occurrence id=\"" + markedId + "\">" : std::string("<occurrence>"));
        ScopeLines("\t", "\t", scopes);
        Out().append("<resourceRef xlink:href=\"");
        AppendXmlAttribute(Out(), title);
        Out().append("\"/>\r\n");
    } else {
        Line("<occurrence id=\"" + name + "\">");
        ScopeLines("\t", "\t", scopes);
        Out().append("<resourceData>");
        if (base64)
            AppendBase64(Out(), content);
        else
            AppendXmlText(Out(), content);
        Out().append("</resourceData>\r\n");
    }
    Line("</occurrence>");
    ++*documents;
    FlushIfFull();
}

void WriteXtmProperties(int64_t topicId, size_t categoryIndex, PropertyCategory category,
                        long* properties)
{
    for (size_t i = 0; i < category.names.size(); ++i) {
        std::string idText = category.category + "\\\\" + category.names[i];
        if (i < category.inheritable.size() && category.inheritable[i])
            idText += "\\\\heritable";
        const std::string value = i < category.values.size() ? category.values[i] : std::string();
        const bool base64 = !IsXmlText(value);
        Out().append("<occurrence id=\"");
        Out() += base64 ? xtmid::Base64Property : xtmid::Property;
        Out().append(std::to_string(topicId) + "." + std::to_string(categoryIndex) + "." +
                     std::to_string(i) + "-" + EncodeXtmName(idText));
        Out().append("\"><resourceData>");
        AppendContent(value);
        Out().append("</resourceData></occurrence>\r\n");
        ++*properties;
    }
}

void WriteXtmTopic(TopicRecord* topic, std::string note, long* topics, long* documents,
                   long* properties)
{
    Line("<topic id=\"" + XtmTopicId(topic->node_id) + "\">");
    for (const TopicRecord* link = topic->first_link; link; link = link->next_link)
        if (link->assoc_type == kInstanceLinkType && link->role_id == kClassRole)
            Line("\t<instanceOf><topicRef xlink:href=\"#" + XtmTopicId(link->node_id) +
                 "\"/></instanceOf>");

    if (IsXmlText(topic->name))
        Line("<baseName>");
    else
        Line("<baseName id=\"" + std::string(1, xtmid::Base64BaseName) +
             std::to_string(topic->node_id) + "\">");
    AddReferencedTopics(topic->scope_ids);
    ScopeLines("\t", "", topic->scope_ids);
    Out().append("\t<baseNameString>");
    AppendContent(topic->name);
    Out().append("</baseNameString>\r\n");
    Line("</baseName>");

    // A note never written holds nothing or, once the topic was locked for
    // editing, the blank that the lock gives it.
    if (!note.empty() && note != " " && note != kEmptyNoteText) {
        if (IsXmlText(note))
            Out().append("\t<occurrence><resourceData>");
        else
            Out().append("\t<occurrence id=\"" + std::string(1, xtmid::Base64Note) +
                         std::to_string(topic->node_id) + "\"><resourceData>");
        AppendContent(note);
        Out().append("</resourceData></occurrence>\r\n");
    }
    for (size_t i = 0; i < topic->doc_ids.size(); ++i) {
        // Only the topic's own link marks it; an heir's listing is plain.
        const bool own = i >= topic->doc_inherited.size() || !topic->doc_inherited[i];
        const bool inheritable =
            own && i < topic->doc_inheritable.size() && topic->doc_inheritable[i];
        WriteXtmDocument(topic->node_id, topic->doc_ids[i], inheritable, documents);
        if (!g_XtmExportError.empty())
            return;
    }
    for (size_t i = 0; i < topic->properties.size(); ++i)
        WriteXtmProperties(topic->node_id, i, topic->properties[i], properties);
    Line("</topic>");
    ++*topics;
    FlushIfFull();
}

XtmStoredAssociation ReadXtmAssociation(int64_t assocId)
{
    XtmStoredAssociation a;
    if (g_XtmExportMap) {
        WholeMap::Association read;
        a.read = g_XtmExportMap->ReadAssociation(assocId, &read);
        a.type = read.type;
        a.members = std::move(read.members);
        a.roles = std::move(read.roles);
        a.hidden = read.hidden;
        return a;
    }
    std::string typeName;
    std::vector<std::string> memberNames, roleNames;
    std::vector<char> access;
    a.read = !store::GetAssociation(assocId, &a.type, &typeName, &a.members, &memberNames,
                                    &a.roles, &roleNames, &access, &a.hidden, g_CurrentUserId,
                                    g_GroupsSql, g_IsAdmin, &IsInUserGroups);
    return a;
}

void WriteXtmAssociation(int64_t assocId, long* associations)
{
    const XtmStoredAssociation stored = ReadXtmAssociation(assocId);
    const std::vector<int64_t>& members = stored.members;
    const std::vector<int64_t>& roles = stored.roles;
    const int64_t type = stored.type;
    if (members.empty())
        return;
    std::vector<int64_t> scopes;
    if (g_XtmExportMap)
        scopes = g_XtmExportMap->AssociationScopes(assocId);
    else
        store::GetAssocScope(&scopes, assocId);
    if (g_XtmExportScopeId != 0 &&
        std::find(scopes.begin(), scopes.end(), g_XtmExportScopeId) == scopes.end())
        return;
    AddReferencedTopics(scopes);

    Line("<association>");
    Line("\t<instanceOf><topicRef xlink:href=\"#" + XtmTopicId(type) + "\"/></instanceOf>");
    ScopeLines("", "\t", scopes);
    for (size_t i = 0; i < members.size(); ++i) {
        Line("<member>");
        Line("\t<roleSpec><topicRef xlink:href=\"#" + XtmTopicId(i < roles.size() ? roles[i] : 0) +
             "\"/></roleSpec>");
        TopicRefLine("\t", members[i]);
        Line("</member>");
    }
    Line("</association>");
    ++*associations;
    FlushIfFull();
}

bool WriteXtmFile(wxString path, XtmLogCallback log, int64_t scopeId, bool wholeMap,
                  long* associations, long* topics, long* documents, long* properties)
{
    g_XtmExportLog = log;
    g_XtmExportError.clear();
    g_XtmExportBuffer.clear();
    g_XtmExportPath = path.utf8_string();
    ReplacingFile replacing;
    const std::string target = ExportTarget(g_XtmExportPath);
    struct stat existing;
    errno = 0;
    if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        g_XtmExportStream = std::fopen(target.c_str(), "wb");
    else if (replacing.Open(target, 0666, true))
        g_XtmExportStream = replacing.Stream();
    if (!g_XtmExportStream) {
        FailWithErrno("cannot create");
        log("XTM Export failed: " + g_XtmExportError + "\n");
        return false;
    }

    Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    Line("<topicMap");
    Line("xmlns=\"http://www.topicmaps.org/xtm/1.0/\"");
    Line("xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
    Line(">");

    g_XtmReferencedTopics.clear();
    g_XtmExportTopicIds.clear();
    g_XtmExportAssocIds.clear();
    g_XtmWrittenDocIds.clear();
    g_XtmWrittenDocNames.clear();
    g_XtmExportScopeId = wholeMap ? 0 : scopeId;

    if (store::GetAllTopics(&g_XtmExportTopicIds, g_XtmExportScopeId, g_CurrentUserId,
                            g_GroupsSql, g_IsAdmin) != 0)
        Fail("cannot read the list of topics");
    // The whole map in a few statements when the store offers it, else
    // object by object; both give the same file.
    std::optional<WholeMap> map;
    if (store::ReadWholeMap && g_XtmExportError.empty()) {
        map = WholeMap::ReadForCurrentUser(true);
        if (!map)
            Fail("cannot read the map");
    }
    g_XtmExportMap = map ? &*map : nullptr;
    TopicRecord topic;
    std::string note;
    for (const int64_t id : g_XtmExportTopicIds) {
        if (!g_XtmExportError.empty())
            break;
        // Read with the export scope, not the main window's filter: a whole
        // map keeps every class link, a scoped export those of its scope.
        const int read =
            map ? map->ReadTopic(id, &topic, &note, &g_RoleIds, &g_RoleNames, g_XtmExportScopeId)
                : store::GetNode(id, &topic, 1, &note, &g_RoleIds, &g_RoleNames, g_CurrentUserId,
                                 g_GroupsSql, g_IsAdmin, g_XtmExportScopeId);
        if (read == TopicReadFailed)
            Fail("cannot read topic " + std::to_string(id));
        if (read == TopicRead)
            WriteXtmTopic(&topic, note, topics, documents, properties);
        FreeTopicTree(&topic, false);
        if (!g_XtmExportError.empty())
            break;
    }

    if (g_XtmExportError.empty()) {
        if (store::GetAllAssocs(&g_XtmExportAssocIds, g_XtmExportScopeId) != 0)
            Fail("cannot read the list of associations");
        for (const int64_t id : g_XtmExportAssocIds) {
            WriteXtmAssociation(id, associations);
            if (!g_XtmExportError.empty())
                break;
        }
    }

    g_XtmExportMap = nullptr;
    map.reset();
    Line("</topicMap>");
    FlushBuffer();
    errno = 0;
    if (replacing.Stream()) {
        // A failed export leaves the file it was to replace as it was.
        if (!g_XtmExportError.empty())
            replacing.Discard();
        else if (!replacing.Commit())
            FailWithErrno("cannot write");
    } else if (std::fclose(g_XtmExportStream) != 0) {
        FailWithErrno("cannot write");
    }
    g_XtmExportStream = nullptr;
    g_XtmExportBuffer.clear();
    g_XtmExportBuffer.shrink_to_fit();

    if (!g_XtmExportError.empty()) {
        log("XTM Export failed: " + g_XtmExportError + "\n");
        return false;
    }
    log(kXtmExportSucceeded);
    return true;
}
