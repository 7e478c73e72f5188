// The values behind the access-rights dialogs, without a window: the
// rights characters of the choice positions, the rights string that the
// choices give, and who may change an object's owner, group and rights.
// GUI thread (the login state is read).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lodestore.h"

// The choice positions of a rights character: "Not Allowed" '-', "Allowed
// to Read" 'r', "Allowed to Modify" 'w'.
inline constexpr int RightsPositionNone = 0;
inline constexpr int RightsPositionRead = 1;
inline constexpr int RightsPositionWrite = 2;
// A choice without a selection.
inline constexpr int RightsPositionUnset = -1;

// The position of a stored rights character; RightsPositionUnset for any
// character other than '-', 'r' and 'w'.
int RightsPosition(char character);

// The rights string the three choices (owner, group, others) give. A choice
// without a selection keeps the stored character at its place ('-' where
// the stored string is too short). keepReadable turns "Not Allowed" into
// 'r': the root topic stays readable for everybody.
std::string ChosenRights(const std::array<int, 3>& positions, const std::string& stored,
                         bool keepReadable);

// Whether the logged-in user may change the owner, group and rights of a
// topic: its owner while the owner's own character is 'w', or an
// administrator.
bool MayChangeTopicRights(int64_t ownerId, const std::string& rights);
// The same for a document: its owner, whatever its rights, or an
// administrator.
bool MayChangeDocumentRights(int64_t ownerId);

// The owner, group and rights chosen for one object.
struct RightsChoice {
    int64_t owner = 0;
    int64_t group = 0;
    std::string rights;
};

// Store a choice through the plug-in: whether the store took it.
bool StoreTopicRights(int64_t topicId, const RightsChoice& choice);
bool StoreDocumentRights(int64_t documentId, const RightsChoice& choice);

// Put a stored choice into a topic record: its own values when it is that
// topic; a document's entry of its parallel document lists when the
// document is among them (the lists of another topic stay).
void ApplyTopicRights(TopicRecord& topic, int64_t topicId, const RightsChoice& choice);
void ApplyDocumentRights(TopicRecord& topic, int64_t documentId, const RightsChoice& choice);

// Writes a choice into an opener's owner, group and rights buffer (at least
// four characters): the three characters, then NUL.
void CopyRightsChoice(const RightsChoice& choice, int64_t* owner, int64_t* group, char* rights);
