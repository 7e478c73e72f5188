#include "xtm/xtm_feeders.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/timestamp.h"
#include "xtm/xtm_references.h"

namespace {

TopicRecord TopicOnDisplay()
{
    const TopicRecord* current = CurrentTopic();
    return current ? *current : TopicRecord();
}

std::string XtmIdOf(const std::vector<std::string>& names, const std::vector<std::string>& values)
{
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        if (names[i] == "id")
            return values[i];
    return std::string();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The name a topic is stored under: its first base name, trimmed.
std::string TopicName(const XtmTopicRecord& topic)
{
    std::string name = topic.base_names.empty() ? "- No Name -" : topic.base_names.front().name;
    const auto first = std::find_if_not(name.begin(), name.end(), IsBlank);
    const auto last = std::find_if_not(name.rbegin(), name.rend(), IsBlank).base();
    name = first < last ? std::string(first, last) : std::string();
    if (name.empty()) {
        char stamp[TimestampLength + 1] = {};
        MakeTimestamp(stamp);
        name = stamp;
    }
    return name;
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
    std::vector<SearchRecord> hits;
    store::ExactSearch(&hits, name, true, false, false, false, false, true, 0, 0, 0, 0, "", "",
                       "", "", 0, g_CurrentUserId, g_GroupsSql, g_IsAdmin);
    if (const SearchRecord* found = FindTopicNamed(hits, name)) {
        topic.db_id = found->id;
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
    return true;
}

void LinkFirstTopic(XtmImport& import, int64_t topicId)
{
    import.first_topic_linked = true;
    const TopicRecord* current = CurrentTopic();
    if (!current || current->node_id == 0)
        return;
    if (NewXtmAssociation(NodeIdDefaultAssocType, current->node_id, NodeIdDefaultRole, topicId,
                          NodeIdDefaultRole, import.chosen_scopes) != 0)
        ++import.association_count;
}

// Every repository has the same links among its built-in topics; an
// import leaves them as they are.
bool BothBuiltIn(int64_t a, int64_t b)
{
    return a < NodeIdFirstUserTopic && b < NodeIdFirstUserTopic;
}

// A class link of the topic's own; 1 or 0 when made.
long MakeClassLink(const XtmImport& import, int64_t cls, int64_t topic)
{
    if (BothBuiltIn(cls, topic))
        return 0;
    return NewXtmAssociation(NodeIdClassLinkType, cls, NodeIdClassRole, topic, NodeIdInstanceRole,
                             import.chosen_scopes) != 0
               ? 1
               : 0;
}

// The export writes a class of a subclass as its instanceOf too, and each
// class link with its roles among the associations: in its files the
// topics' links wait until the associations are made, so that a subclass
// stays one.
using ClassLinks = std::vector<std::pair<int64_t, int64_t>>;

void MakeClassLinks(XtmImport& import, XtmTopicRecord& topic, ClassLinks& deferred)
{
    for (size_t k = topic.instance_of_ids.size(); k-- > 0;) {
        const int64_t cls = topic.instance_of_ids[k];
        if (cls == 0)
            continue;
        if (import.writer_marks)
            deferred.emplace_back(cls, topic.db_id);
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

void ReleaseTopic(XtmImport& import, XtmTopicRecord& topic)
{
    StoreXtmProperties(import, topic);
    const uint32_t serial = topic.serial;
    topic = XtmTopicRecord();
    topic.serial = serial;
}

}  // namespace

int64_t NewXtmAssociation(int64_t type, int64_t memberA, int64_t roleA, int64_t memberB,
                          int64_t roleB, std::vector<int64_t> scopes)
{
    if (memberA == 0 || memberB == 0)
        return 0;
    std::erase(scopes, 0);
    const int64_t id = store::NewAssoc(g_CurrentUserId, type, memberA, &roleA, memberB, roleB,
                                       std::move(scopes), TopicOnDisplay(), &g_RoleIds,
                                       &g_RoleNames, g_GroupsSql, g_IsAdmin, &g_ScopeIds,
                                       &g_ScopeNames, &g_AssocTypeIds, &g_AssocTypeNames);
    // 1 is the store's refusal, never an association of the map.
    return id > 1 ? id : 0;
}

void FeedXtmTopics(XtmImport& import)
{
    import.writer_marks =
        !import.topics.empty() &&
        std::all_of(import.topics.begin(), import.topics.end(), [](const XtmTopicRecord& topic) {
            return IsWriterTopicId(XtmIdOf(topic.attr_names, topic.attr_values));
        });

    // Every topic gets its id in the first pass, from the last to the
    // first; a later pass feeds what was bound after a topic's turn. A pass
    // that binds nothing new leaves everything as it found it, so the next
    // one could not do more: the loop stops there.
    ClassLinks deferred;
    bool progress = true;
    while (!import.topics.empty() && progress) {
        progress = false;
        std::vector<bool> done(import.topics.size(), false);
        for (size_t i = import.topics.size(); i-- > 0;) {
            XtmTopicRecord& topic = import.topics[i];
            if (topic.db_id == 0) {
                if (!GiveTopicId(import, topic)) {
                    done[i] = true;
                    continue;
                }
                if (topic.serial == 0 && !import.first_topic_linked)
                    LinkFirstTopic(import, topic.db_id);
                progress = true;
                BindXtmTopicId(import, XtmIdOf(topic.attr_names, topic.attr_values),
                               topic.db_id);
            }
            // The record list itself never grows during a pass: topic stays
            // valid while its own lists change.
            MakeClassLinks(import, topic, deferred);
            if (!topic.read_only) {
                if (!topic.occurrences.empty() && FeedXtmOccurrences(import, i))
                    progress = true;
                if (!topic.base_names.empty())
                    FeedXtmTopicScopes(import, topic.db_id, topic.base_names);
            }
            if (topic.pending == 0) {
                ReleaseTopic(import, topic);
                done[i] = true;
            }
        }
        size_t index = 0;
        std::erase_if(import.topics,
                      [&done, &index](const XtmTopicRecord&) { return done[index++]; });
    }
    // Records that wait for what never came keep what they collected.
    for (const XtmTopicRecord& topic : import.topics)
        if (topic.db_id != 0 && !topic.read_only)
            StoreXtmProperties(import, topic);
    FeedXtmAssociations(import);
    for (const auto& [cls, topic] : deferred)
        if (!import.class_links_made.contains({cls, topic}))
            import.association_count += MakeClassLink(import, cls, topic);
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
    store::UpdateTopicScope(collected, topicId);
}

void ClassifyXtmScopes(XtmImport& import, std::vector<int64_t> scopes)
{
    for (const int64_t scope : scopes) {
        // The built-in scopes are scopes already.
        if (scope < NodeIdFirstUserTopic || std::find(import.classified_scopes.begin(),
                                    import.classified_scopes.end(),
                                    scope) != import.classified_scopes.end())
            continue;
        if (NewXtmAssociation(NodeIdClassLinkType, NodeIdScopeClass, NodeIdClassRole, scope,
                              NodeIdInstanceRole, import.chosen_scopes) != 0)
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
    store::UpdateDocScope(&scopes, documentId);
}

void FeedXtmAssociations(XtmImport& import)
{
    for (XtmAssociationRecord& association : import.associations) {
        if (association.members.size() < 2 || association.pending > 0)
            continue;
        // Both of the first two members need a bound player.
        auto firstPlayer = [](const XtmMemberRecord& member) -> int64_t {
            for (const int64_t id : member.player_ids)
                if (id != 0)
                    return id;
            return 0;
        };
        const int64_t playerA = firstPlayer(association.members[0]);
        const int64_t playerB = firstPlayer(association.members[1]);
        if (playerA == 0 || playerB == 0 ||
            (association.members.size() == 2 && BothBuiltIn(playerA, playerB)))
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
            if (typeLink == 0)
                continue;
            ++import.association_count;
            import.association_types_made.insert(type);
        }
        for (XtmMemberRecord& member : association.members)
            if (member.role_id == 0)
                member.role_id = NodeIdDefaultRole;

        std::vector<int64_t> scopes = association.scope_ids;
        std::erase(scopes, 0);
        const int64_t id =
            NewXtmAssociation(type, playerA, association.members[0].role_id, playerB,
                              association.members[1].role_id, scopes);
        if (id == 0)
            continue;
        ++import.association_count;
        if (type == NodeIdClassLinkType) {
            if (association.members[0].role_id == NodeIdClassRole)
                import.class_links_made.emplace(playerA, playerB);
            else if (association.members[1].role_id == NodeIdClassRole)
                import.class_links_made.emplace(playerB, playerA);
        }

        std::vector<int64_t> members, roles;
        for (const XtmMemberRecord& member : association.members)
            for (const int64_t player : member.player_ids)
                if (player != 0) {
                    members.push_back(player);
                    roles.push_back(member.role_id);
                }
        // A class link stays what the store's checks made of it; two
        // members are already in place.
        if (type == NodeIdClassLinkType || members.size() <= 2)
            continue;
        std::vector<std::string> roleNames(members.size());
        std::string typeName;
        store::UpdateAssociation(g_CurrentUserId, id, &type, &typeName, &members, &roles,
                                 &roleNames, scopes, import.scope_filter, TopicOnDisplay(),
                                 &g_RoleIds, &g_RoleNames, g_MainGroupId, g_GroupsSql, g_IsAdmin,
                                 &g_ScopeIds, &g_ScopeNames, &g_AssocTypeIds, &g_AssocTypeNames,
                                 MakeTimestamp, &g_ClassLevels, &g_ClassIds, &g_ClassNames,
                                 &g_ClassNoteInheritable);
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
    import.class_links_made.clear();
    import.association_types_made.clear();
}
