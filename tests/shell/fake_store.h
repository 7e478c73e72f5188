// A stand-in store plug-in for the login road: TestConnection, UpgradeDb,
// Login, KeepAlive and ShutdownEmbeddedServer answer as a test scripts them
// and record how they were called; every other bound export is present as
// a name only. Built as FakeStore.so (multi-user) and LodestoreFake.so
// (single-user, by its name).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeStoreCall {
    std::string database;
    std::string server;
    std::string user;
    std::string password;
    std::string version;  // as passed in
    std::string prefix;
    std::string rootFolder;
    std::string homeFolder;
    std::string baseFolder;
    bool testOnly = false;
    bool create = false;
};

struct FakeStore {
    // Answers.
    std::vector<int> testResults;  // TestConnection, in call order; 0 once used up
    std::string foundVersion;  // written back on result 3 when not empty
    std::string further = "the fake could not connect";  // on any result but 0
    std::string renamedUsers;  // "before\tafter" lines, on the login's result 0
    int loginResult = 0;
    int64_t userId = 5;
    int64_t historyPosition = 2;
    std::vector<int64_t> shortcutTopics;
    std::vector<int64_t> shortcutScopes;
    // Calls.
    std::vector<FakeStoreCall> tests;
    int upgrades = 0;
    std::vector<std::string> logins;
    int shutdowns = 0;
};

// The plug-in's own state; the test reaches it through dlsym.
extern "C" FakeStore* FakeStoreState();
using FakeStoreStateFn = FakeStore*();
