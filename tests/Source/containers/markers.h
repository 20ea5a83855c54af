// A memory manager for the marker readers, and a look at what they make.
#pragma once

#include "Source/SHARED/markers.h"
#include "tests/Source/containers/layout.h"

namespace test {

struct MarkerFixture : testing::Test {
    zpk::MemManager memory{.magic = zpk::MemManager::liveMagic};
    zpk::Markers markers{};

    // As long as its own size field says.
    Bytes chunk() const
    {
        zpk::ByteReader header({markers.chunk.get(), zpk::chunkHeaderSize});
        header.fourcc();
        return {markers.chunk.get(), markers.chunk.get() + zpk::chunkHeaderSize + header.u32le()};
    }

    std::vector<int> idsInTable() const
    {
        std::vector<int> ids(markers.count);
        std::transform(markers.table.get(), markers.table.get() + markers.count, ids.begin(),
                       [](const uint8_t* entry) { return *entry; });
        return ids;
    }
};

} // namespace test
