#include "xtm/xtm_feeders.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/timestamp.h"
#include "xtm/xtm_references.h"
#include "xtm/xtm_writer.h"

namespace {

TopicRecord TopicOnDisplay()
{
    const TopicRecord* current = CurrentTopic();
    return current ? *current : TopicRecord();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

constexpr char kNoName[] = "- No Name -";

std::string Trimmed(const std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

// A topic without a name of its own: no base name, a blank one, or the name
// a nameless topic is stored under. It is never found by name, so two of
// them never become one.
bool IsNameless(const XtmTopicRecord& topic)
{
    if (topic.base_names.empty())
        return true;
    const std::string name = Trimmed(topic.base_names.front().name);
    return name.empty() || name == kNoName;
}

// The name a topic is stored under: its first base name, trimmed.
std::string TopicName(const XtmTopicRecord& topic)
{
    std::string name = topic.base_names.empty() ? kNoName : Trimmed(topic.base_names.front().name);
    if (name.empty()) {
        char stamp[TimestampLength + 1] = {};
        MakeTimestamp(stamp);
        name = stamp;
    }
    return name;
}

std::string VariantText(const XtmVariantRecord& variant)
{
    constexpr std::string_view href = "xlink:href=\"";
    return variant.resource.starts_with(href) ? variant.resource.substr(href.size())
                                              : variant.resource;
}

// A topic keeps one name: its other base names and every variant are
// logged, each on its own line.
void LogNamesNotKept(const XtmImport& import, const XtmTopicRecord& topic, const std::string& name)
{
    for (size_t b = 0; b < topic.base_names.size(); ++b) {
        const XtmBaseNameRecord& baseName = topic.base_names[b];
        if (b > 0)
            import.Log("Topic " + name + ": name \"" + baseName.name +
                       "\" not kept, a topic has one name");
        for (const XtmVariantRecord& variant : baseName.variants)
            import.Log("Topic " + name + ": variant \"" + VariantText(variant) +
                       "\" not kept, a topic has one name");
    }
}

// A readable topic named exactly name (the store compares without case or
// accents; the import does not merge "Apple" into "apple"). 0 when none.
const SearchRecord* FindTopicNamed(const std::vector<SearchRecord>& hits, const std::string& name)
{
    for (const SearchRecord& hit : hits)
        if (hit.kind == 1 && hit.id != 0 && hit.name == name)
            return &hit;
    return nullptr;
}

// Gives the topic record its database id; false when the store made none.
bool GiveTopicId(XtmImport& import, XtmTopicRecord& topic)
{
    const std::string name = TopicName(topic);
    LogNamesNotKept(import, topic, name);
    std::vector<SearchRecord> hits;
    if (!IsNameless(topic))
        store::ExactSearch(&hits, name, true, false, false, false, false, true, 0, 0, 0, 0, "",
                           "", "", "", 0, g_CurrentUserId, g_GroupsSql, g_IsAdmin);
    if (const SearchRecord* found = FindTopicNamed(hits, name)) {
        topic.db_id = found->id;
        import.topic_names[found->id] = name;
        if (CheckRights(found->user_id, found->group_id, found->rights) != AccessWrite) {
            topic.read_only = true;
            import.Log("Topic " + name +
                       " may only be read: linked to, its note, documents, properties and "
                       "scopes left as they are");
        }
        return true;
    }

    std::string escaped(2 * name.size() + 1, '\0');
    std::copy(name.begin(), name.end(), escaped.begin());
    store::Mysql_Real_Escape(escaped.data(), static_cast<int>(name.size()));
    // The lookup above has already looked for this exact name; the store's
    // own look-up would take a name that differs in case or accents.
    const int64_t id = store::NewNode(import.owner, import.group, import.rights.c_str(),
                                      escaped.c_str(), import.scope_filter, TopicOnDisplay(), true,
                                      0, 0, {}, &g_RoleIds, &g_RoleNames, g_GroupsSql, g_IsAdmin,
                                      &g_ScopeIds, &g_ScopeNames, &g_AssocTypeIds,
                                      &g_AssocTypeNames, MakeTimestamp);
    if (id == 0) {
        import.Log("Topic " + name + " could not be created");
        return false;
    }
    topic.db_id = id;
    ++import.topic_count;
    import.fresh_topics.insert(id);
    import.topic_names[id] = name;
    // The chosen scopes come with a base name; a topic without one gets
    // them here.
    if (topic.base_names.empty() && !import.chosen_scopes.empty()) {
        ClassifyXtmScopes(import, import.chosen_scopes);
        if (!XtmImportStopped(import) && store::UpdateTopicScope(import.chosen_scopes, id) != 0)
            import.Log("Topic " + name + ": its scopes could not be stored");
    }
    return true;
}

void LinkFirstTopic(XtmImport& import, int64_t topicId)
{
    import.first_topic_linked = true;
    const TopicRecord* current = CurrentTopic();
    if (!current || current->node_id == 0)
        return;
    const int64_t id = NewXtmAssociation(NodeIdDefaultAssocType, current->node_id,
                                         NodeIdDefaultRole, topicId, NodeIdDefaultRole,
                                         import.chosen_scopes);
    if (id == 0)
        import.Log("Topic " + XtmTopicLabel(import, topicId) +
                   " could not be linked to the topic on display");
    else if (TakeNewXtmAssociation(import, id))
        ++import.association_count;
}

// Every repository has the same links among its built-in topics; an
// import leaves them as they are.
bool BothBuiltIn(int64_t a, int64_t b)
{
    return a < NodeIdFirstUserTopic && b < NodeIdFirstUserTopic;
}

// Why the store made no class link of class and member: refused (1) or
// failed (0).
std::string ClassLinkRefusal(int64_t answer, int64_t cls, int64_t member)
{
    if (answer != 1)
        return "the store failed";
    if (cls == NodeIdClassRoot || member == NodeIdClassRoot)
        return "the root is an instance of no class";
    return "it would close a cycle of classes";
}

// A class link of the topic's own; 1 when made, 0 when it was there
// already or not made (logged).
long MakeClassLink(XtmImport& import, int64_t cls, int64_t topic)
{
    if (BothBuiltIn(cls, topic))
        return 0;
    const std::string what = XtmClassLinkLabel(import, cls, topic) + " not made: ";
    if (cls == topic) {
        import.Log(what + "a topic is no class of itself");
        return 0;
    }
    FlushXtmProperties(import);
    int64_t answer = 0;
    const int64_t id = NewXtmAssociation(NodeIdClassLinkType, cls, NodeIdClassRole, topic,
                                         NodeIdInstanceRole, import.chosen_scopes, &answer);
    if (id == 0) {
        import.Log(what + ClassLinkRefusal(answer, cls, topic));
        return 0;
    }
    return TakeNewXtmAssociation(import, id) ? 1 : 0;
}

// The export writes a class of a subclass as its instanceOf too, and each
// class link with its roles among the associations: in its files the
// topics' links wait until the associations are made, so that a subclass
// stays one.
void MakeClassLinks(XtmImport& import, XtmTopicRecord& topic)
{
    for (size_t k = topic.instance_of_ids.size(); k-- > 0 && !XtmImportStopped(import);) {
        const int64_t cls = topic.instance_of_ids[k];
        if (cls == 0)
            continue;
        if (import.writer_marks)
            import.deferred_class_links.emplace_back(cls, topic.db_id);
        else
            import.association_count += MakeClassLink(import, cls, topic.db_id);
        topic.instance_of_ids.erase(topic.instance_of_ids.begin() + static_cast<std::ptrdiff_t>(k));
        if (k < topic.instance_of_refs.size())
            topic.instance_of_refs.erase(topic.instance_of_refs.begin() +
                                         static_cast<std::ptrdiff_t>(k));
    }
}

// Of equal ids the last one stays, as the lists are written in order.
void KeepLastOfEqual(std::vector<int64_t>& ids)
{
    std::vector<int64_t> kept;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] != 0 && std::find(ids.begin() + static_cast<std::ptrdiff_t>(i) + 1, ids.end(),
                                     ids[i]) == ids.end())
            kept.push_back(ids[i]);
    ids = std::move(kept);
}

bool IsWriterTopicId(const std::string& id)
{
    return id.size() > 1 && id[0] == 't' &&
           std::all_of(id.begin() + 1, id.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Whether the stored association is of the type and holds exactly these
// members in these roles.
bool HoldsExactly(int64_t id, int64_t type, const std::vector<int64_t>& members,
                  const std::vector<int64_t>& roles)
{
    const XtmStoredAssociation stored = ReadXtmAssociation(id);
    if (!stored.read || stored.hidden != 0 || stored.type != type ||
        stored.roles.size() != stored.members.size())
        return false;
    auto pairs = [](const std::vector<int64_t>& m, const std::vector<int64_t>& r) {
        std::vector<std::pair<int64_t, int64_t>> p;
        for (size_t i = 0; i < m.size(); ++i)
            p.emplace_back(m[i], r[i]);
        std::sort(p.begin(), p.end());
        return p;
    };
    return pairs(members, roles) == pairs(stored.members, stored.roles);
}

// The association of the type that the repository holds already with
// exactly these members in these roles: its id, 0 when it holds none, -1
// when the store could not tell. The store answers NewAssoc with one
// association that joins the first two members; another may hold them all,
// which a plug-in without the look-up cannot find.
int64_t HeldXtmAssociation(int64_t answered, int64_t type, const std::vector<int64_t>& members,
                           const std::vector<int64_t>& roles)
{
    if (!store::FindSameAssoc)
        return HoldsExactly(answered, type, members, roles) ? answered : 0;
    int64_t held = 0;
    return store::FindSameAssoc(type, members, roles, {}, &held) == 0 ? held : -1;
}

// Gives the held association the scopes it lacks; false when the store
// refused them.
bool AddHeldXtmAssociationScopes(int64_t held, int64_t type, const std::vector<int64_t>& members,
                                 const std::vector<int64_t>& roles,
                                 const std::vector<int64_t>& scopes, size_t second)
{
    if (scopes.empty())
        return true;
    if (!store::FindSameAssoc)
        return NewXtmAssociation(type, members[0], roles[0], members[second], roles[second],
                                 scopes) == held;
    int64_t same = 0;
    return store::FindSameAssoc(type, members, roles, scopes, &same) == 0 && same == held;
}

// Another association of the type joins the first two members in their
// roles, and the store answers that one for them. The new one is made under
// a stand-in type that no association of those two members in those roles
// has, and is then given its own: one of its members, else another topic of
// the import; never a built-in topic, whose type means something to the
// store. The stand-in type in standIn; 0 when the store made none.
int64_t MakeUnderStandInType(XtmImport& import, int64_t type, const std::vector<int64_t>& members,
                             const std::vector<int64_t>& roles, size_t second, int64_t& standIn)
{
    std::unordered_set<int64_t> tried;
    int64_t made = 0;
    // True once the store has answered for good: made, or refused.
    auto answered = [&](int64_t candidate) {
        if (candidate == type || candidate < NodeIdFirstUserTopic ||
            !tried.insert(candidate).second)
            return false;
        made = NewXtmAssociation(candidate, members[0], roles[0], members[second], roles[second],
                                 {});
        if (made != 0 && !TakeNewXtmAssociation(import, made))
            return false;  // an association of theirs has that type already
        standIn = candidate;
        return true;
    };
    if (answered(members[0]) || answered(members[second]))
        return made;
    for (const int64_t member : members)
        if (answered(member))
            return made;
    for (const auto& [topic, name] : import.topic_names)
        if (answered(topic))
            return made;
    return 0;
}

// Makes one association that is no class link from its members (file
// order, second the first that differs from the first), counted when made.
void MakeXtmAssociation(XtmImport& import, const std::string& label, int64_t type,
                        std::vector<int64_t>& members, std::vector<int64_t>& roles,
                        const std::vector<int64_t>& scopes, size_t second)
{
    std::vector<int64_t> scopeSet = scopes;
    std::sort(scopeSet.begin(), scopeSet.end());
    scopeSet.erase(std::unique(scopeSet.begin(), scopeSet.end()), scopeSet.end());
    int64_t id =
        NewXtmAssociation(type, members[0], roles[0], members[second], roles[second], {});
    int64_t standIn = 0;
    if (id != 0 && !TakeNewXtmAssociation(import, id)) {
        const int64_t held = HeldXtmAssociation(id, type, members, roles);
        if (held < 0) {
            import.Log(label + " not made: the store refused it");
            return;
        }
        if (held != 0) {
            if (!import.association_scopes_given.emplace(held, std::move(scopeSet)).second) {
                import.Log(label + " not made: the file holds it twice");
                return;
            }
            // The map has it already, from the repository or from an
            // element of the file that differs only in scopes: it gains
            // the scopes it lacks, as an import again would give them.
            if (!AddHeldXtmAssociationScopes(held, type, members, roles, scopes, second))
                import.Log(label + ": its scopes could not be stored");
            return;
        }
        id = MakeUnderStandInType(import, type, members, roles, second, standIn);
    }
    if (id == 0) {
        import.Log(label + " not made: the store refused it");
        return;
    }
    // Made: its scopes, then its other members (and, under a stand-in, its
    // type and roles).
    std::vector<int64_t> held = scopes;
    const bool scoped = held.empty() || store::SaveAssocScope(&held, id) == 0;
    int rewritten = 0;
    if (standIn != 0 || members.size() > 2) {
        std::vector<std::string> roleNames(members.size());
        std::string typeName;
        rewritten = store::UpdateAssociation(
            g_CurrentUserId, id, &type, &typeName, &members, &roles, &roleNames, scopes,
            import.scope_filter, TopicOnDisplay(), &g_RoleIds, &g_RoleNames, g_MainGroupId,
            g_GroupsSql, g_IsAdmin, &g_ScopeIds, &g_ScopeNames, &g_AssocTypeIds,
            &g_AssocTypeNames, MakeTimestamp, &g_ClassLevels, &g_ClassIds, &g_ClassNames,
            &g_ClassNoteInheritable);
    }
    // Under its stand-in type it is no association of the map: it is taken
    // back. Where the store refuses that too (a full disk refuses every
    // write) it stays as it is, and is counted and named.
    if (rewritten != 0 && standIn != 0 &&
        store::DelAssoc(id, members[second], TopicOnDisplay(), &g_RoleIds, &g_RoleNames,
                        g_CurrentUserId, g_GroupsSql, g_IsAdmin, &g_ScopeIds, &g_ScopeNames,
                        &g_AssocTypeIds, &g_AssocTypeNames) == 0) {
        import.Log(label + " not made: the store refused its members");
        return;
    }
    ++import.association_count;
    import.association_scopes_given.emplace(id, std::move(scopeSet));
    if (!scoped)
        import.Log(label + ": its scopes could not be stored");
    if (rewritten != 0 && standIn != 0)
        import.Log(label + ": stored under the type " + XtmTopicLabel(import, standIn) +
                   " with two of its members; the store refused its own type and members, "
                   "and to take it back");
    else if (rewritten != 0)
        import.Log(label + ": made with two of its members, the store refused the others");
}

// An occurrence links a topic to a document; one whose resourceRef names a
// topic of the file waits for a document that never comes.
void LogTopicResources(const XtmImport& import, const std::unordered_set<std::string>& topicIds)
{
    for (const XtmTopicRecord& topic : import.topics) {
        if (topic.db_id == 0 || topic.read_only)
            continue;
        for (const XtmOccurrenceRecord& occurrence : topic.occurrences)
            if (occurrence.resource_ref_id == 0 && topicIds.contains(occurrence.resource_ref))
                import.Log("Topic " + XtmTopicLabel(import, topic.db_id) + ": occurrence \"#" +
                           occurrence.resource_ref +
                           "\" not kept, it refers to a topic, not a document");
    }
}

// Gives the record its database id and binds it into every record that
// refers to it; false when the store made none.
bool GiveXtmTopicId(XtmImport& import, XtmTopicRecord& topic)
{
    if (!GiveTopicId(import, topic))
        return false;
    if (topic.serial == 0 && !import.first_topic_linked)
        LinkFirstTopic(import, topic.db_id);
    BindXtmTopicId(import, XtmIdOf(topic.attr_names, topic.attr_values), topic.db_id);
    return true;
}

void ReleaseTopic(XtmImport& import, XtmTopicRecord& topic)
{
    StoreXtmProperties(import, topic);
    const uint32_t serial = topic.serial;
    topic = XtmTopicRecord();
    topic.serial = serial;
}

}  // namespace

void OpenXtmBatch(XtmImport& import)
{
    import.batch_fed = 0;
    import.batch_open = import.batch_size > 0 && store::BeginWriteBatch &&
                        store::EndWriteBatch && store::BeginWriteBatch() == 0;
}

bool NextInXtmBatch(XtmImport& import, bool mayCommit)
{
    if (XtmImportStopped(import))
        return false;
    if (mayCommit && import.batch_open && import.batch_fed >= import.batch_size) {
        // The properties that wait to be stored together belong to topics
        // of this batch: a batch ends only after every write of its topics.
        FlushXtmProperties(import);
        if (XtmImportStopped(import) || !CommitXtmBatch(import))
            return false;
        OpenXtmBatch(import);
    }
    ++import.batch_fed;
    return true;
}

bool XtmImportStopped(XtmImport& import)
{
    if (!import.disk_full && store::WasDiskFull && store::WasDiskFull() == 1)
        import.disk_full = true;
    return import.stopped || import.disk_full;
}

bool CommitXtmBatch(XtmImport& import)
{
    if (import.batch_open) {
        import.batch_open = false;
        if (store::EndWriteBatch(true) != 0)
            import.stopped = true;
        else
            import.batch_committed = true;
    }
    return !import.stopped;
}

int64_t NewXtmAssociation(int64_t type, int64_t memberA, int64_t roleA, int64_t memberB,
                          int64_t roleB, std::vector<int64_t> scopes, int64_t* answer)
{
    if (answer)
        *answer = 0;
    if (memberA == 0 || memberB == 0)
        return 0;
    std::erase(scopes, 0);
    const int64_t id = store::NewAssoc(g_CurrentUserId, type, memberA, &roleA, memberB, roleB,
                                       std::move(scopes), TopicOnDisplay(), &g_RoleIds,
                                       &g_RoleNames, g_GroupsSql, g_IsAdmin, &g_ScopeIds,
                                       &g_ScopeNames, &g_AssocTypeIds, &g_AssocTypeNames);
    if (answer)
        *answer = id;
    // 1 is the store's refusal, never an association of the map.
    return id > 1 ? id : 0;
}

bool TakeNewXtmAssociation(XtmImport& import, int64_t id)
{
    if (id == 0 || import.associations_before.contains(id))
        return false;
    return import.associations_made.insert(id).second;
}

std::string XtmTopicLabel(const XtmImport& import, int64_t id)
{
    const auto found = import.topic_names.find(id);
    return found != import.topic_names.end() ? found->second : "#" + std::to_string(id);
}

std::string XtmClassLinkLabel(const XtmImport& import, int64_t cls, int64_t topic)
{
    return "Class link of " + XtmTopicLabel(import, topic) + " to " + XtmTopicLabel(import, cls);
}

void FeedXtmTopics(XtmImport& import)
{
    std::vector<int64_t> before;
    if (store::GetAllAssocs(&before, 0) != 0)
        import.Log("The associations of the repository could not be read: associations it "
                   "holds already may be counted as made");
    import.associations_before.insert(before.begin(), before.end());

    std::unordered_set<std::string> topicIds;
    for (const XtmTopicRecord& topic : import.topics)
        if (std::string id = XtmIdOf(topic.attr_names, topic.attr_values); !id.empty())
            topicIds.insert(std::move(id));
    import.writer_marks =
        !import.topics.empty() &&
        std::all_of(import.topics.begin(), import.topics.end(), [](const XtmTopicRecord& topic) {
            return IsWriterTopicId(XtmIdOf(topic.attr_names, topic.attr_values));
        });

    // Each pass gives every record its turn (XtmTopicPassOrder): a topic is
    // fed after the topics it refers to, so that its class links, documents
    // and properties go into the batch that stores it. A later pass feeds
    // what was bound after a record's turn; a pass that binds nothing new
    // leaves everything as it found it, so the next one could not do more:
    // the loop stops there.
    bool progress = true;
    while (!import.topics.empty() && progress) {
        progress = false;
        std::vector<bool> done(import.topics.size(), false);
        std::vector<bool> early(import.topics.size(), false);
        // Records given their id ahead of their turn: the batch is not
        // committed before their turn, or it would keep them without it.
        size_t awaitingTurn = 0;
        for (const XtmTopicStep& step : XtmTopicPassOrder(import)) {
            const size_t i = step.index;
            XtmTopicRecord& topic = import.topics[i];
            if (step.id_only) {
                if (topic.db_id != 0 || done[i])
                    continue;
                if (XtmImportStopped(import))
                    return;
                if (!GiveXtmTopicId(import, topic)) {
                    done[i] = true;
                    continue;
                }
                progress = true;
                early[i] = true;
                ++awaitingTurn;
                continue;
            }
            if (done[i])
                continue;
            // What this import stored of the lost batch is gone: ids it
            // handed out would lead nowhere.
            if (!NextInXtmBatch(import, awaitingTurn == 0))
                return;
            if (topic.db_id == 0) {
                if (!GiveXtmTopicId(import, topic)) {
                    done[i] = true;
                    continue;
                }
                progress = true;
            }
            // The record list itself never grows during a pass: topic stays
            // valid while its own lists change.
            MakeClassLinks(import, topic);
            if (!topic.read_only && !XtmImportStopped(import)) {
                if (!topic.occurrences.empty() && FeedXtmOccurrences(import, i))
                    progress = true;
                if (!topic.base_names.empty() && !XtmImportStopped(import))
                    FeedXtmTopicScopes(import, topic.db_id, topic.base_names);
                // What the turn collected is stored with the topic's other
                // writes, not when the record leaves in a later pass.
                StoreXtmProperties(import, topic);
            }
            // A write refused for lack of room stops the feed at once.
            if (XtmImportStopped(import))
                return;
            if (early[i])
                --awaitingTurn;
            if (topic.pending == 0) {
                ReleaseTopic(import, topic);
                done[i] = true;
            }
        }
        size_t index = 0;
        std::erase_if(import.topics,
                      [&done, &index](const XtmTopicRecord&) { return done[index++]; });
    }
    LogTopicResources(import, topicIds);
    // Records that wait for what never came keep what they collected.
    for (const XtmTopicRecord& topic : import.topics)
        if (topic.db_id != 0 && !topic.read_only)
            StoreXtmProperties(import, topic);
    FlushXtmProperties(import);
    FeedXtmAssociations(import);
    // Those made leave the list: what stays is left by a stop.
    std::vector<std::pair<int64_t, int64_t>>& deferred = import.deferred_class_links;
    size_t made = 0;
    for (; made < deferred.size() && NextInXtmBatch(import); ++made) {
        const auto [cls, topic] = deferred[made];
        if (!import.class_links_made.contains({cls, topic}))
            import.association_count += MakeClassLink(import, cls, topic);
    }
    deferred.erase(deferred.begin(), deferred.begin() + static_cast<std::ptrdiff_t>(made));
    if (!XtmImportStopped(import))
        SettleXtmInheritableDocuments(import);
}

void FeedXtmTopicScopes(XtmImport& import, int64_t topicId,
                        std::vector<XtmBaseNameRecord>& baseNames)
{
    std::vector<int64_t> collected;
    for (size_t b = 0; b < baseNames.size();) {
        XtmBaseNameRecord& baseName = baseNames[b];
        if (baseName.scope_ids.empty()) {
            ++b;
            continue;
        }
        std::vector<std::string> refs;
        std::vector<int64_t> ids;
        for (size_t k = 0; k < baseName.scope_ids.size(); ++k) {
            if (baseName.scope_ids[k] != 0) {
                collected.push_back(baseName.scope_ids[k]);
            } else {
                refs.push_back(k < baseName.scope_refs.size() ? baseName.scope_refs[k] : "");
                ids.push_back(0);
            }
        }
        baseName.scope_refs = std::move(refs);
        baseName.scope_ids = std::move(ids);
        if (baseName.scope_ids.empty())
            baseNames.erase(baseNames.begin() + static_cast<std::ptrdiff_t>(b));
        else
            ++b;
    }
    KeepLastOfEqual(collected);
    if (collected.empty())
        return;
    ClassifyXtmScopes(import, collected);
    if (!XtmImportStopped(import) && store::UpdateTopicScope(collected, topicId) != 0)
        import.Log("Topic " + XtmTopicLabel(import, topicId) + ": its scopes could not be stored");
}

void ClassifyXtmScopes(XtmImport& import, std::vector<int64_t> scopes)
{
    for (const int64_t scope : scopes) {
        if (XtmImportStopped(import))
            return;
        // The built-in scopes are scopes already.
        if (scope < NodeIdFirstUserTopic || std::find(import.classified_scopes.begin(),
                                    import.classified_scopes.end(),
                                    scope) != import.classified_scopes.end())
            continue;
        FlushXtmProperties(import);
        const int64_t id = NewXtmAssociation(NodeIdClassLinkType, NodeIdScopeClass,
                                             NodeIdClassRole, scope, NodeIdInstanceRole,
                                             import.chosen_scopes);
        if (id == 0)
            import.Log("Topic " + XtmTopicLabel(import, scope) + " could not be made a scope");
        else if (TakeNewXtmAssociation(import, id))
            ++import.association_count;
        import.classified_scopes.push_back(scope);
    }
}

void AddXtmDocumentScopes(XtmImport& import, int64_t documentId, std::vector<int64_t> scopes)
{
    KeepLastOfEqual(scopes);
    if (scopes.empty() || documentId == 0)
        return;
    ClassifyXtmScopes(import, scopes);
    if (!XtmImportStopped(import) && store::UpdateDocScope(&scopes, documentId) != 0)
        import.Log("Document " + std::to_string(documentId) + ": its scopes could not be stored");
}

void FeedXtmAssociations(XtmImport& import)
{
    for (XtmAssociationRecord& association : import.associations) {
        if (!NextInXtmBatch(import))
            return;
        const std::string label = "Association " + std::to_string(association.serial + 1);
        if (association.pending > 0) {
            import.Log(label + " not made: it refers to a topic that is not there");
            continue;
        }
        for (XtmMemberRecord& member : association.members)
            if (member.role_id == 0)
                member.role_id = NodeIdDefaultRole;
        // Every bound player with its member's role, in file order.
        std::vector<int64_t> members, roles;
        for (const XtmMemberRecord& member : association.members)
            for (const int64_t player : member.player_ids)
                if (player != 0) {
                    members.push_back(player);
                    roles.push_back(member.role_id);
                }
        if (members.size() < 2) {
            import.Log(label + " not made: fewer than two of its members are topics");
            continue;
        }
        // The store makes an association from two different topics; the
        // others join it after.
        size_t second = 1;
        while (second < members.size() && members[second] == members[0])
            ++second;
        if (second == members.size()) {
            import.Log(label + " not made: all its members are one topic");
            continue;
        }
        if (members.size() == 2 && BothBuiltIn(members[0], members[1]))
            continue;

        // Without a type the association is of the default type, which is
        // one already.
        int64_t type = association.instance_of_id != 0 ? association.instance_of_id
                                                       : NodeIdDefaultAssocType;
        if (association.instance_of_id != 0 && !BothBuiltIn(NodeIdAssocTypeClass, type) &&
            !import.association_types_made.contains(type)) {
            const int64_t typeLink = NewXtmAssociation(NodeIdClassLinkType, NodeIdAssocTypeClass,
                                                       NodeIdClassRole, type, NodeIdInstanceRole,
                                                       import.chosen_scopes);
            if (typeLink == 0) {
                import.Log(label + " not made: " + XtmTopicLabel(import, type) +
                           " could not be made an association type");
                continue;
            }
            if (TakeNewXtmAssociation(import, typeLink))
                ++import.association_count;
            import.association_types_made.insert(type);
        }

        std::vector<int64_t> scopes = association.scope_ids;
        std::erase(scopes, 0);
        if (type == NodeIdClassLinkType) {
            // A class link stays what the store's checks made of it.
            int64_t answer = 0;
            const int64_t id = NewXtmAssociation(type, members[0], roles[0], members[second],
                                                 roles[second], scopes, &answer);
            if (id == 0) {
                import.Log(label + " not made: " +
                           ClassLinkRefusal(answer, members[0], members[second]));
                continue;
            }
            if (TakeNewXtmAssociation(import, id))
                ++import.association_count;
            if (roles[0] == NodeIdClassRole)
                import.class_links_made.emplace(members[0], members[second]);
            else if (roles[second] == NodeIdClassRole)
                import.class_links_made.emplace(members[second], members[0]);
            continue;
        }
        MakeXtmAssociation(import, label, type, members, roles, scopes, second);
    }
}

void FreeXtmRecords(XtmImport& import)
{
    import.topics.clear();
    import.topics.shrink_to_fit();
    import.associations.clear();
    import.associations.shrink_to_fit();
    import.waiting.clear();
    import.collected_properties.clear();
    import.fresh_topics.clear();
    import.inheritable_holders.clear();
    import.document_linkers.clear();
    import.class_links_made.clear();
    import.deferred_class_links.clear();
    import.association_types_made.clear();
    import.association_scopes_given.clear();
}
