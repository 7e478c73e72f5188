// Who may administer the repository from this session.
#pragma once

// True for an administrator logged in on a multi-user connection: only then
// are the user and group windows offered, and every save they make checks it
// again. GUI thread.
bool IsMultiUserAdministrator();
