// The topic map read whole through the store's ReadWholeMap, and the
// per-object reads of the store answered from it: a reader that walks many
// topics (the XTM export, a report over many instances) asks the store once
// instead of once per topic, and gets the same records in the same order as
// GetNode, GetDocScope, DownloadFile, GetAssociation and GetAssocScope give.
// The rights are those the read applied for the user it was made for. A
// plain value: it sees no change made after the read. Any thread, one at a
// time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lodestore.h"

class WholeMap {
public:
    // The map as the logged-in user reads it, with the bodies of every
    // document when withBodies (notes always); nothing when the plug-in
    // lacks ReadWholeMap or the read failed.
    static std::optional<WholeMap> ReadForCurrentUser(bool withBodies);

    explicit WholeMap(MapTables tables);

    // As GetNode with that scope filter: TopicRead or TopicNotFound, the
    // record's chain allocated as GetNode allocates it (the caller frees it
    // with FreeTopicTree), the role caches extended as GetNode extends them.
    int ReadTopic(int64_t topicId, TopicRecord* record, std::string* note,
                  std::vector<int64_t>* roleIds, std::vector<std::string>* roleNames,
                  int64_t scopeFilter) const;

    // As GetDocScope and GetAssocScope.
    std::vector<int64_t> DocumentScopes(int64_t docId) const;
    std::vector<int64_t> AssociationScopes(int64_t assocId) const;

    // As DownloadFile: the title of a document that has a link (untouched
    // without one), and its stored body; null when the map holds no such
    // document.
    const std::string* DocumentBody(int64_t docId, std::string* title) const;

    // As GetAssociation: false when the association or its type topic is
    // missing, or no member is readable; else its type, its readable members
    // with their roles, and how many members the user may not read.
    struct Association {
        int64_t type = 0;
        std::vector<int64_t> members;
        std::vector<int64_t> roles;
        int hidden = 0;
    };
    bool ReadAssociation(int64_t assocId, Association* out) const;

private:
    struct Range {
        size_t begin = 0;
        size_t end = 0;
    };
    const MapTopicRow* Topic(int64_t id) const;
    const MapDocumentRow* Document(int64_t id) const;
    // The documents of a topic, and the inherited ones of its classes.
    void AppendDocuments(int64_t topicId, TopicRecord& record, std::string* note) const;
    void InheritFromClass(int64_t classId, const std::string& className,
                          TopicRecord& head) const;
    // The classes of a topic as the store's class walk finds them.
    std::vector<int64_t> ClassesOf(int64_t topicId) const;
    void WalkClassesUp(int64_t start, std::unordered_set<int64_t>& seen,
                       TopicRecord& head) const;
    // A topic's own properties, one entry per run of a category; or its
    // inheritable ones merged into the entries of their categories.
    void OwnProperties(int64_t topicId, std::vector<PropertyCategory>& out) const;
    void InheritableProperties(int64_t topicId, std::vector<PropertyCategory>& out) const;

    MapTables m_tables;
    std::unordered_map<int64_t, size_t> m_topicIndex;
    std::unordered_map<int64_t, size_t> m_documentIndex;
    std::unordered_map<int64_t, int64_t> m_assocTypes;
    // Member rows sorted by (member, association, role) and by (association,
    // member, role), as the store's keys read them.
    std::vector<MapMemberRow> m_byMember;
    std::vector<MapMemberRow> m_byAssoc;
    std::unordered_map<int64_t, std::vector<int64_t>> m_topicScopes;
    std::unordered_map<int64_t, std::vector<int64_t>> m_assocScopes;
    std::unordered_map<int64_t, std::vector<int64_t>> m_docScopes;
    std::unordered_map<int64_t, std::vector<size_t>> m_linksByTopic;
    // Documents with at least one link.
    std::unordered_set<int64_t> m_linkedDocs;
    std::unordered_map<int64_t, Range> m_propertiesOf;
};
