#include "resmgr/prototype_dynamic_array.h"

#include <gtest/gtest.h>

#include "resmgr/prototype_info.h"

namespace {

using resmgr::PrototypeDynamicArray;
using resmgr::PrototypeInfo;
using resmgr::PrototypeState;

TEST(PrototypeDynamicArrayTest, PageCapacityPerRecordSize)
{
    EXPECT_EQ(PrototypeDynamicArray::recordsPerPage(16), 8064u);
    EXPECT_EQ(PrototypeDynamicArray::recordsPerPage(32), 4032u);
    EXPECT_EQ(PrototypeDynamicArray::recordsPerPage(40), 3200u);
    EXPECT_EQ(PrototypeDynamicArray::recordsPerPage(64), 1984u);
    EXPECT_EQ(PrototypeDynamicArray::recordsPerPage(120), 1088u);
}

TEST(PrototypeDynamicArrayTest, The4033rdModelRecordOpensThe2ndPage)
{
    PrototypeDynamicArray array(32);
    for (uint32_t i = 0; i < 4032; ++i)
        ASSERT_EQ(array.allocate(), i);
    EXPECT_EQ(array.pageCount(), 1u);
    EXPECT_EQ(array.allocate(), 4032u);
    EXPECT_EQ(array.pageCount(), 2u);
    EXPECT_EQ(array.liveCount(), 4033u);
}

TEST(PrototypeDynamicArrayTest, ReleasedSlotsComeBackFirst)
{
    PrototypeDynamicArray array(64);
    for (uint32_t i = 0; i < 130; ++i)
        array.allocate();
    // Group 0 is full and off the list; releasing puts it back at the head.
    array.release(3);
    array.release(70);
    EXPECT_FALSE(array.isLive(3));
    EXPECT_EQ(array.allocate(), 70u);
    EXPECT_EQ(array.allocate(), 3u);
    EXPECT_EQ(array.allocate(), 130u);
    array.release(3);
    array.release(3);
    EXPECT_EQ(array.liveCount(), 130u);

    std::vector<uint32_t> live;
    array.forEachLive([&](uint32_t index, char*) { live.push_back(index); });
    ASSERT_EQ(live.size(), 130u);
    EXPECT_EQ(live[2], 2u);
    EXPECT_EQ(live[3], 4u);
}

TEST(PrototypeInfoTest, PacksStateTypeAndRecord)
{
    const PrototypeInfo info = PrototypeInfo::make(4032, 3, PrototypeState::Ready);
    EXPECT_EQ(info.value, 4032u << 8 | 12u);
    EXPECT_EQ(info.recordIndex(), 4032u);
    EXPECT_EQ(info.typeIndex(), 3u);
    EXPECT_EQ(info.state(), PrototypeState::Ready);
    const PrototypeInfo failed = PrototypeInfo::make(PrototypeInfo::kNoRecord, 2, PrototypeState::Failed);
    EXPECT_EQ(failed.value, 0xFFFFFF0Au);
    EXPECT_EQ(failed.recordIndex(), PrototypeInfo::kNoRecord);
}

} // namespace
