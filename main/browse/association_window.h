#pragma once

#include <cstdint>

// Opens a new association window on the association assocId, reached from the
// button of the related topic topicId: title "Modify association", at the
// stored position of the association window's layout slot, 660 x 360. The
// window is modeless and owns itself; any number may be open at once.
void OpenAssociationWindow(int64_t topicId, int64_t assocId);
