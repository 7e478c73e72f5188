// Shell tests against the real store: the program's pointers bound to the
// built Lodestore.so, a fresh repository, two connections (the second
// chosen, see UseTwoConnections), the built-in account logged in with its
// login state and lookup caches in the program's globals, and a topic on
// display for the shell to read through the main-window seam.
#pragma once

#include <cstdint>
#include <string>

#include "lodestore.h"
#include "topic_map_fixture.h"

class ShellStoreTest : public testsupport::TopicMapTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs the user of that name in as the program does, filling the login
    // state and the lookup caches.
    void LogIn(const std::string& name);

    // The topic on display and the scope filter the shell reads.
    TopicRecord m_onDisplay;
    int64_t m_scopeFilter = 0;
};
