// Stands in for the association window until it is built; remove when
// association_window.cpp defines OpenAssociationWindow.
#include "browse/association_window.h"

void OpenAssociationWindow(int64_t, int64_t) {}
