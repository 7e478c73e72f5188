// The values behind the access-rights dialogs, without a window: the
// rights characters of the choice positions, the rights string that the
// choices give, and who may change an object's owner, group and rights.
// GUI thread (the login state is read).
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
