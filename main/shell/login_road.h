// The login road without its window: selects the chosen connection, binds
// its store plug-in, tests the connection (creating a missing database on
// request, upgrading an older single-user one), logs in and fills the login
// state, and records the connection and user for the next start. The
// dialog turns the outcome into its message. GUI thread, before any other
// thread of the program exists.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class LoginOutcome {
    LoggedIn,
    Declined,  // the user would not have the missing database created
    CannotConnect,
    ScriptMissing,  // the database could not be created from its script
    WrongVersion,  // LoginResult::foundVersion holds the version found
    UnknownUser,
    WrongPassword,
    FolderNotWritable,  // LoginResult::folder names the folder
    OpenElsewhere,  // another process of the program has the repository open
    DiskFull,  // the repository's disk lacks LoginResult::roomToFree bytes (0: unknown)
    Unexplained,  // the plug-in gave an answer the road does not know
};

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::LoggedIn;
    std::string foundVersion;  // "?" when the database holds no version
    wxString folder;
    uint64_t roomToFree = 0;
    // Users the opening of the repository renamed, to be told once.
    std::vector<std::pair<std::string, std::string>> renamedUsers;
};

// The fields of the login dialog; a single-user connection sets both to
// its built-in account, whatever was typed.
struct LoginCredentials {
    wxString user;
    wxString password;
};

// Compares dotted version numbers part by part ("0.95" < "1.0" < "1.10"):
// negative, 0 or positive; nothing when either is not of that form.
std::optional<int> CompareVersions(const std::string& a, const std::string& b);

// One attempt through the connection at index connection (0-based, within
// the lists). confirmCreate is asked whether to create a missing database.
// A plug-in that cannot be loaded ends the program (code 1). After a failed
// attempt a multi-user plug-in is unloaded; a single-user one stays loaded,
// since its server runs inside it, and serves the next attempt.
// Runs the plug-in's Login for the user into the login state (its lists
// emptied first); Login's result.
int LoginIntoGlobals(const std::string& user);

LoginResult RunLoginRoad(int connection, LoginCredentials* credentials,
                         const std::function<bool()>& confirmCreate);
