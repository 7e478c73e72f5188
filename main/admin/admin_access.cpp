/*
 * Grants administration only to an administrator outside single-user mode.
 */
#include "admin/admin_access.h"

#include "shell/globals.h"

bool IsMultiUserAdministrator() { return g_IsAdmin && !g_SingleUser; }
