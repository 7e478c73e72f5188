/*
 * Turns the reader's reference texts into database ids in three stages. ResolveXtmDependencies
 * runs once after parsing: it classifies each reference with XtmHrefKind, which cuts local ones
 * down to bare ids. It sizes the id slots, counts each record's unbound local references into
 * pending, and fills import.waiting with the serials of the records that name each id.
 * BindXtmTopicId then uses that index to visit only the waiting records, found by serial with a
 * binary search, taking one off pending for each slot it binds. XtmTopicPassOrder orders the topic
 * turns depth first over references still unbound, and the two Log functions report ids and
 * outside references after the pass.
 */
#include "xtm/xtm_references.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "xtm/xtm_scanner.h"

namespace {

// Classifies the references of the dependency pass and notes, per local
// XTM id, the record that waits for it.
class DependencyCounter {
public:
    // One counter per record: serial is that record's, and association chooses which list of the
    // waiting index the record is noted in.
    DependencyCounter(XtmImport& import, bool association, uint32_t serial)
        : m_import(import), m_association(association), m_serial(serial)
    {
    }

    // True when reference is local (now its bare id).
    bool Local(std::string& reference)
    {
        // XtmHrefKind rewrites a local reference in place, so after this call the reference is the
        // bare id, e.g. xlink:href="#t7 becomes t7, and that id is the waiting key. A second pass
        // over the same records would find nothing local, since a bare id no longer starts with
        // the href prefix.
        if (XtmHrefKind(reference) != 3)
            return false;
        XtmWaitingRecords& waiting = m_import.waiting[reference];
        // All of a record's references are counted before the next record's, and records come in
        // ascending serial, so comparing with the last entry notes each record once per id and
        // keeps the list ascending.
        std::vector<uint32_t>& serials = m_association ? waiting.associations : waiting.topics;
        if (serials.empty() || serials.back() != m_serial)
            serials.push_back(m_serial);
        return true;
    }

    void List(std::vector<std::string>& refs, std::vector<int64_t>& ids, int32_t& pending)
    {
        // Slots the reader did not make are added as 0. Slots already there, such as the chosen
        // scopes with reference " ", keep their ids, and " " is never local.
        if (ids.size() < refs.size())
            ids.resize(refs.size(), 0);
        for (std::string& reference : refs)
            if (Local(reference))
                ++pending;
    }

    // One reference with its one slot; an empty reference waits for nothing.
    void Single(std::string& reference, int64_t& id, int32_t& pending)
    {
        // The slot is reset even when the reference is not local, so an outside or empty reference
        // stays 0 here.
        id = 0;
        if (!reference.empty() && Local(reference))
            ++pending;
    }

private:
    XtmImport& m_import;
    bool m_association;
    uint32_t m_serial;
};

// Never below 0: a bind that fills more slots than were counted leaves the count at 0.
void Decrease(int32_t& pending, int32_t by)
{
    pending = std::max<int32_t>(0, pending - by);
}

// One reference with its one slot.
bool BindSingle(const std::string& reference, int64_t& id, const std::string& xtmId, int64_t dbId)
{
    // Only an unbound slot whose reference is exactly the bare id is filled. An empty id never
    // matches, so an empty reference is never bound.
    if (xtmId.empty() || id != 0 || reference != xtmId)
        return false;
    id = dbId;
    return true;
}

// Binary search: it relies on the records keeping ascending serials after some leave the list. A
// serial whose record has left gives null.
template <class Record>
Record* FindBySerial(std::vector<Record>& records, uint32_t serial)
{
    const auto found = std::lower_bound(
        records.begin(), records.end(), serial,
        [](const Record& record, uint32_t wanted) { return record.serial < wanted; });
    return found != records.end() && found->serial == serial ? &*found : nullptr;
}

// Binds into every part of a topic that the dependency pass counted in topic.pending. Occurrence
// resource references are left alone, since they wait for documents.
void BindIntoTopic(XtmTopicRecord& topic, const std::string& xtmId, int64_t dbId)
{
    BindXtmReference(topic.instance_of_refs, topic.instance_of_ids, topic.pending, xtmId, dbId);
    BindXtmReference(topic.subject_identity_refs, topic.subject_identity_ids, topic.pending, xtmId,
                     dbId);
    for (XtmBaseNameRecord& baseName : topic.base_names) {
        BindXtmReference(baseName.scope_refs, baseName.scope_ids, topic.pending, xtmId, dbId);
        for (XtmVariantRecord& variant : baseName.variants) {
            BindXtmReference(variant.param_refs, variant.param_ids, topic.pending, xtmId, dbId);
            if (BindSingle(variant.resource, variant.resource_id, xtmId, dbId))
                Decrease(topic.pending, 1);
        }
    }
    for (XtmOccurrenceRecord& occurrence : topic.occurrences) {
        // An occurrence's type is counted both in the occurrence's pending and in the topic's,
        // which includes it, so both go down.
        if (BindSingle(occurrence.instance_of_ref, occurrence.instance_of_id, xtmId, dbId)) {
            Decrease(topic.pending, 1);
            Decrease(occurrence.pending, 1);
        }
        // The list bind lowers only occurrence.pending, so the drop, measured before and after, is
        // taken off the topic too. Example: an occurrence with pending 2 whose two scopes both
        // name the id ends at 0, and the topic loses 2.
        const int32_t before = occurrence.pending;
        BindXtmReference(occurrence.scope_refs, occurrence.scope_ids, occurrence.pending, xtmId,
                         dbId);
        Decrease(topic.pending, before - occurrence.pending);
    }
}

// An association keeps a single pending count for its type, scopes, players and roles.
void BindIntoAssociation(XtmAssociationRecord& association, const std::string& xtmId,
                         int64_t dbId)
{
    if (BindSingle(association.instance_of_ref, association.instance_of_id, xtmId, dbId))
        Decrease(association.pending, 1);
    BindXtmReference(association.scope_refs, association.scope_ids, association.pending, xtmId,
                     dbId);
    for (XtmMemberRecord& member : association.members) {
        BindXtmReference(member.player_refs, member.player_ids, association.pending, xtmId, dbId);
        if (BindSingle(member.role_ref, member.role_id, xtmId, dbId))
            Decrease(association.pending, 1);
    }
}

// Calls visit with every reference of the topic record still unbound; local
// ones are bare XTM ids by then.
template <class Visit>
void ForEachUnboundReference(const XtmTopicRecord& topic, Visit visit)
{
    // A slot missing from ids counts as unbound. Chosen scopes have nonzero ids and are skipped;
    // outside and empty references are visited too, and they simply match no holder.
    auto list = [&visit](const std::vector<std::string>& refs, const std::vector<int64_t>& ids) {
        for (size_t i = 0; i < refs.size(); ++i)
            if (i >= ids.size() || ids[i] == 0)
                visit(refs[i]);
    };
    list(topic.instance_of_refs, topic.instance_of_ids);
    list(topic.subject_identity_refs, topic.subject_identity_ids);
    for (const XtmBaseNameRecord& baseName : topic.base_names) {
        list(baseName.scope_refs, baseName.scope_ids);
        for (const XtmVariantRecord& variant : baseName.variants) {
            list(variant.param_refs, variant.param_ids);
            if (variant.resource_id == 0)
                visit(variant.resource);
        }
    }
    // The resource reference is visited so that a topic comes after the topic holding the document
    // occurrence it names (see XtmIdHolders).
    for (const XtmOccurrenceRecord& occurrence : topic.occurrences) {
        if (occurrence.resource_ref_id == 0)
            visit(occurrence.resource_ref);
        if (occurrence.instance_of_id == 0)
            visit(occurrence.instance_of_ref);
        list(occurrence.scope_refs, occurrence.scope_ids);
    }
}

// The record that binds each XTM id: of two topics with one id the last,
// as the feed binds it; else the topic holding an occurrence of that id.
std::unordered_map<std::string, size_t> XtmIdHolders(const std::vector<XtmTopicRecord>& topics)
{
    // Topic ids come first, and assigning over an earlier entry lets the last of two topics with
    // one id win.
    std::unordered_map<std::string, size_t> holders;
    for (size_t i = 0; i < topics.size(); ++i)
        if (std::string id = XtmIdOf(topics[i].attr_names, topics[i].attr_values);
            !id.empty())
            holders[std::move(id)] = i;
    // Then occurrence ids: try_emplace never replaces a topic's id, and it keeps the first topic
    // in file order whose occurrence has the id. Example: topics 0 and 2 both hold an occurrence
    // with id d1 and no topic has id d1, so d1 maps to 0.
    for (size_t i = 0; i < topics.size(); ++i)
        for (const XtmOccurrenceRecord& occurrence : topics[i].occurrences)
            if (std::string id = XtmIdOf(occurrence.attr_names, occurrence.attr_values);
                !id.empty())
                holders.try_emplace(std::move(id), i);
    return holders;
}

}  // namespace

// Returns the first attribute named "id". Pairs beyond the shorter of the two lists are ignored.
std::string XtmIdOf(const std::vector<std::string>& names, const std::vector<std::string>& values)
{
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        if (names[i] == "id")
            return values[i];
    return std::string();
}

// The same count the dependency pass makes, without noting waiting records. Local references are
// cut to their bare ids here too.
size_t CountXtmReferences(std::vector<std::string>& refs, std::vector<int64_t>& ids,
                          int32_t& pending)
{
    if (ids.size() < refs.size())
        ids.resize(refs.size(), 0);
    for (std::string& reference : refs)
        if (XtmHrefKind(reference) == 3)
            ++pending;
    return refs.size();
}

void BindXtmReference(std::vector<std::string>& refs, std::vector<int64_t>& ids, int32_t& pending,
                      const std::string& xtmId, int64_t dbId)
{
    if (xtmId.empty())
        return;
    // Every matching unbound slot is filled, so a list that names the id twice takes two off
    // pending.
    for (size_t i = 0; i < refs.size() && i < ids.size(); ++i)
        if (ids[i] == 0 && refs[i] == xtmId) {
            ids[i] = dbId;
            Decrease(pending, 1);
        }
}

void ResolveXtmDependencies(XtmImport& import)
{
    import.waiting.clear();
    for (XtmTopicRecord& topic : import.topics) {
        DependencyCounter count(import, false, topic.serial);
        // Ids and counts are reset, so each record starts unbound. A topic's pending ends as its
        // own count plus the sum of its occurrences' counts.
        topic.db_id = 0;
        topic.pending = 0;
        count.List(topic.instance_of_refs, topic.instance_of_ids, topic.pending);
        count.List(topic.subject_identity_refs, topic.subject_identity_ids, topic.pending);
        for (XtmBaseNameRecord& baseName : topic.base_names) {
            count.List(baseName.scope_refs, baseName.scope_ids, topic.pending);
            for (XtmVariantRecord& variant : baseName.variants) {
                count.List(variant.param_refs, variant.param_ids, topic.pending);
                count.Single(variant.resource, variant.resource_id, topic.pending);
            }
        }
        for (XtmOccurrenceRecord& occurrence : topic.occurrences) {
            occurrence.pending = 0;
            // The resource reference's slot is not reset here. It is counted only in the
            // occurrence, which the topic then sums, and BindXtmTopicId never binds it.
            if (count.Local(occurrence.resource_ref))
                ++occurrence.pending;
            count.Single(occurrence.instance_of_ref, occurrence.instance_of_id, occurrence.pending);
            count.List(occurrence.scope_refs, occurrence.scope_ids, occurrence.pending);
            topic.pending += occurrence.pending;
        }
    }
    for (XtmAssociationRecord& association : import.associations) {
        DependencyCounter count(import, true, association.serial);
        association.pending = 0;
        count.Single(association.instance_of_ref, association.instance_of_id, association.pending);
        count.List(association.scope_refs, association.scope_ids, association.pending);
        for (XtmMemberRecord& member : association.members) {
            count.List(member.player_refs, member.player_ids, association.pending);
            count.Single(member.role_ref, member.role_id, association.pending);
        }
    }
}

// The pointer refers into import.waiting and lasts until that map is cleared or the entry is
// erased.
const XtmWaitingRecords* XtmRecordsWaitingFor(const XtmImport& import, const std::string& xtmId)
{
    const auto found = import.waiting.find(xtmId);
    return found == import.waiting.end() ? nullptr : &found->second;
}

XtmTopicRecord* FindXtmTopic(XtmImport& import, uint32_t serial)
{
    return FindBySerial(import.topics, serial);
}

XtmAssociationRecord* FindXtmAssociation(XtmImport& import, uint32_t serial)
{
    return FindBySerial(import.associations, serial);
}

// Only the records noted for this id are visited, and a serial whose record has left its list is
// skipped. An empty id binds nothing.
void BindXtmTopicId(XtmImport& import, const std::string& xtmId, int64_t dbId)
{
    const XtmWaitingRecords* waiting = XtmRecordsWaitingFor(import, xtmId);
    if (!waiting || xtmId.empty())
        return;
    for (const uint32_t serial : waiting->topics)
        if (XtmTopicRecord* topic = FindXtmTopic(import, serial))
            BindIntoTopic(*topic, xtmId, dbId);
    for (const uint32_t serial : waiting->associations)
        if (XtmAssociationRecord* association = FindXtmAssociation(import, serial))
            BindIntoAssociation(*association, xtmId, dbId);
}

std::vector<XtmTopicStep> XtmTopicPassOrder(const XtmImport& import)
{
    const std::vector<XtmTopicRecord>& topics = import.topics;
    const std::unordered_map<std::string, size_t> holders = XtmIdHolders(topics);
    // Unseen: not entered yet. OnPath: on the current depth-first path. Turned: its turn has
    // already been emitted.
    enum State : uint8_t { Unseen, OnPath, Turned };
    std::vector<State> state(topics.size(), Unseen);
    // A record gets at most one id-only step, even when several records of a circle come back to
    // it.
    std::vector<bool> givenEarly(topics.size(), false);
    struct Frame {
        size_t index;
        std::vector<size_t> waitsFor;
        size_t next = 0;
    };
    // Depth first, on a stack of its own: a chain of classes may be as long
    // as the file.
    std::vector<Frame> path;
    // enter works out the record's waits once: the holders of its unbound references, itself
    // excluded. The frame reference is used only before anything else is pushed onto path.
    auto enter = [&](size_t index) {
        state[index] = OnPath;
        Frame& frame = path.emplace_back(Frame{index, {}});
        ForEachUnboundReference(topics[index], [&](const std::string& reference) {
            const auto holder = holders.find(reference);
            if (holder != holders.end() && holder->second != index)
                frame.waitsFor.push_back(holder->second);
        });
    };
    std::vector<XtmTopicStep> steps;
    steps.reserve(topics.size());
    // Roots run from the last record to the first, so records with no waits have their turns from
    // last to first.
    for (size_t root = topics.size(); root-- > 0;) {
        if (state[root] != Unseen)
            continue;
        enter(root);
        while (!path.empty()) {
            // frame is not used after enter, which may move the path's frames; the loop continues
            // straight after entering.
            Frame& frame = path.back();
            if (frame.next < frame.waitsFor.size()) {
                const size_t other = frame.waitsFor[frame.next++];
                if (state[other] == Unseen) {
                    enter(other);
                } else if (state[other] == OnPath && !givenEarly[other]) {
                    givenEarly[other] = true;
                    steps.push_back({other, true});
                }
                continue;
            }
            // Once all waits are visited, the record has its turn, after those of every record it
            // waited for outside a circle with it.
            steps.push_back({frame.index, false});
            state[frame.index] = Turned;
            path.pop_back();
        }
    }
    return steps;
}

void LogXtmUndefinedIds(const XtmImport& import)
{
    // topics catches duplicate topic ids; defined holds every topic and occurrence id that can
    // bind a reference.
    std::unordered_set<std::string> topics, defined;
    for (const XtmTopicRecord& topic : import.topics) {
        const std::string id = XtmIdOf(topic.attr_names, topic.attr_values);
        // The feed gives topics their ids from the last: the last of two
        // binds the references.
        if (!id.empty() && !topics.insert(id).second)
            import.Log("Two topics have the id \"" + id + "\": references to it name the last");
        defined.insert(id);
        for (const XtmOccurrenceRecord& occurrence : topic.occurrences)
            defined.insert(XtmIdOf(occurrence.attr_names, occurrence.attr_values));
    }
    std::vector<std::string> undefined;
    // Every id that some record waits for and nothing defines, occurrence resource references
    // included.
    for (const auto& [id, records] : import.waiting)
        if (!defined.contains(id))
            undefined.push_back(id);
    // Sorted so that the log does not follow the hash map's order.
    std::sort(undefined.begin(), undefined.end());
    for (const std::string& id : undefined)
        import.Log("No topic has the id \"" + id + "\": references to it are left out");
}

void LogXtmOutsideReferences(const XtmImport& import)
{
    // Uses is the number of kinds and sizes each count array.
    enum Use { Class, AssociationType, Role, Member, Scope, SubjectIndicator, Uses };
    static constexpr const char* kUseNames[Uses] = {
        "a class", "an association type", "a role", "a member", "a scope", "a subject indicator"};
    constexpr std::string_view href = "xlink:href=\"";
    // By reference, sorted: the uses of each kind.
    std::map<std::string, std::array<long, Uses>> outside;
    // A copy is classified, since XtmHrefKind cuts a local reference in place. Only outside
    // references (kind 2) with a non-empty value count, keyed by the value without the href
    // prefix. Local ones are bare ids after the pass, give kind 1 and are not counted.
    auto note = [&outside, href](const std::string& reference, Use use) {
        std::string kind = reference;
        if (XtmHrefKind(kind) == 2 && reference.size() > href.size())
            ++outside[reference.substr(href.size())][use];
    };
    auto noteAll = [&note](const std::vector<std::string>& refs, Use use) {
        for (const std::string& reference : refs)
            note(reference, use);
    };
    for (const XtmTopicRecord& topic : import.topics) {
        noteAll(topic.instance_of_refs, Class);
        noteAll(topic.subject_identity_refs, SubjectIndicator);
        for (const XtmBaseNameRecord& baseName : topic.base_names)
            noteAll(baseName.scope_refs, Scope);
        for (const XtmOccurrenceRecord& occurrence : topic.occurrences)
            noteAll(occurrence.scope_refs, Scope);
    }
    for (const XtmAssociationRecord& association : import.associations) {
        note(association.instance_of_ref, AssociationType);
        noteAll(association.scope_refs, Scope);
        for (const XtmMemberRecord& member : association.members) {
            note(member.role_ref, Role);
            noteAll(member.player_refs, Member);
        }
    }
    // One line per reference in sorted order, naming only the kinds that have uses, e.g. Reference
    // "other.xtm#t3" outside the file not kept: 2 uses as a class, 1 use as a scope.
    for (const auto& [reference, uses] : outside) {
        std::string line = "Reference \"" + reference + "\" outside the file not kept:";
        const char* separator = " ";
        for (int use = 0; use < Uses; ++use) {
            if (uses[use] == 0)
                continue;
            line += separator + std::to_string(uses[use]) +
                    (uses[use] == 1 ? " use as " : " uses as ") + kUseNames[use];
            separator = ", ";
        }
        import.Log(line);
    }
}
