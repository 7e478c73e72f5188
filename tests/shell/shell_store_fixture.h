// Shell tests against the real store: the program's pointers bound to the
// built Lodestore.so, a fresh repository, the built-in account logged in
// with its login state and lookup caches in the program's globals, and a
// topic on display for the shell to read through the main-window seam.
#pragma once

#include <cstdint>

#include "lodestore.h"
#include "topic_map_fixture.h"

class ShellStoreTest : public testsupport::TopicMapTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The topic on display and the scope filter the shell reads.
    TopicRecord m_onDisplay;
    int64_t m_scopeFilter = 0;
};
