// A store test on a fresh repository with a map builder on the test's own
// connection.
#pragma once

#include <memory>

#include "map_builder.h"
#include "store_fixture.h"

namespace testsupport {

class MapTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        OpenRepository();
        UseMap();
    }
    // Builds on the test's connection to the repository now open.
    void UseMap() { m_map = std::make_unique<MapBuilder>(Db()); }
    MapBuilder& Map() { return *m_map; }

private:
    std::unique_ptr<MapBuilder> m_map;
};

}  // namespace testsupport
