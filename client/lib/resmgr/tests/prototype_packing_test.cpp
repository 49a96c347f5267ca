#include "resmgr/prototype_packing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_support.h"

namespace {

using namespace resmgr::packing;

// A small family of records with every kind of field.
struct Inner {
    int32_t count = 0;
    int32_t padding = 0;
    uint32_t* values = nullptr;
};

struct AltA {
    uint64_t a = 0;
};

struct AltB {
    uint16_t count = 0;
    uint16_t padding[3] = {};
    uint32_t* values = nullptr;
};

struct Outer {
    uint64_t id = 0;
    Inner inner;
    int32_t innersCount = 0;
    int32_t padding = 0;
    Inner* inners = nullptr;
    OptionField option;
};

// A record that holds more of itself, for deep trees.
struct Chain {
    int32_t count = 0;
    int32_t padding = 0;
    Chain* next = nullptr;
};

} // namespace

template <>
struct resmgr::packing::Schema<Inner> {
    static constexpr std::string_view name = "Inner";
    static constexpr auto fields =
        std::make_tuple(Array<uint32_t, int32_t>{offsetof(Inner, count), offsetof(Inner, values), "values"});
};

template <>
struct resmgr::packing::Schema<AltA> {
    static constexpr std::string_view name = "AltA";
    static constexpr auto fields = std::make_tuple(Value<uint64_t>{offsetof(AltA, a), "a"});
};

template <>
struct resmgr::packing::Schema<AltB> {
    static constexpr std::string_view name = "AltB";
    static constexpr auto fields =
        std::make_tuple(Array<uint32_t, uint16_t>{offsetof(AltB, count), offsetof(AltB, values), "values"});
};

template <>
struct resmgr::packing::Schema<Outer> {
    static constexpr std::string_view name = "Outer";
    static constexpr auto fields =
        std::make_tuple(Value<uint64_t>{offsetof(Outer, id), "id"}, Nested<Inner>{offsetof(Outer, inner), "inner"},
                        Array<Inner, int32_t>{offsetof(Outer, innersCount), offsetof(Outer, inners), "inners"},
                        Option<Alternative<AltA, "alternativeA">, Alternative<AltB, "alternativeB">>{
                            offsetof(Outer, option), "option"});
};

template <>
struct resmgr::packing::Schema<Chain> {
    static constexpr std::string_view name = "Chain";
    static constexpr auto fields =
        std::make_tuple(Array<Chain, int32_t>{offsetof(Chain, count), offsetof(Chain, next), "next"});
};

namespace {

using ResMgrTest::ScopedCapture;

template <typename T>
T at(const std::byte* block, size_t offset)
{
    T value;
    std::memcpy(&value, block + offset, sizeof(T));
    return value;
}

// Owns a tree of Outer records built at run time.
struct Trees {
    std::vector<std::vector<uint32_t>> numbers;
    std::vector<std::vector<Inner>> inners;
    std::vector<AltA> as;
    std::vector<AltB> bs;
    std::vector<Outer> records;

    Trees()
    {
        numbers.reserve(16);
        inners.reserve(16);
        as.reserve(4);
        bs.reserve(4);
    }
    uint32_t* values(std::vector<uint32_t> v) { return numbers.emplace_back(std::move(v)).data(); }
    Inner inner(std::vector<uint32_t> v)
    {
        Inner result;
        result.count = static_cast<int32_t>(v.size());
        result.values = v.empty() ? nullptr : values(std::move(v));
        return result;
    }
};

TEST(PrototypePackingTest, ArraysPackDepthFirstAndUnpackInPlace)
{
    Trees trees;
    Outer first;
    first.id = 11;
    first.inner = trees.inner({1, 2});
    first.innersCount = 2;
    first.inners = trees.inners.emplace_back(std::vector<Inner>{trees.inner({3, 4}), trees.inner({})}).data();
    first.option.type = 1;
    AltB& b = trees.bs.emplace_back();
    b.count = 4;
    b.values = trees.values({7, 8, 9, 10});
    first.option.object = &b;
    Outer second;
    second.id = 22;
    second.option.type = 0;
    first.option.padding = 0;
    second.option.object = &trees.as.emplace_back(AltA{99});
    trees.records = {first, second};

    std::byte* block = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(dumpArray<Outer>(trees.records, "Outer", block, size));
    // Header, two records, then per record its arrays depth first.
    const uint64_t recordsEnd = 16 + 2 * sizeof(Outer);
    EXPECT_EQ(size, recordsEnd + 8 /*inner values*/ + 2 * sizeof(Inner) + 8 /*inners[0] values*/ + sizeof(AltB) + 16 +
                        sizeof(AltA));
    EXPECT_EQ(at<int32_t>(block, 0), 2);
    EXPECT_EQ(at<int64_t>(block, 8), 16); // relative to the header
    // first.inner.values right after the records, relative to `inner`.
    const size_t innerField = 16 + offsetof(Outer, inner);
    EXPECT_EQ(at<int64_t>(block, innerField + offsetof(Inner, values)), int64_t(recordsEnd - innerField));
    EXPECT_EQ(at<uint32_t>(block, recordsEnd), 1u);

    const std::optional<StaticArray<Outer>> unpacked = createStaticArray<Outer>(block, size, "Outer");
    ASSERT_TRUE(unpacked);
    ASSERT_EQ(unpacked->count, 2);
    const Outer& r0 = unpacked->items[0];
    EXPECT_EQ(r0.id, 11u);
    EXPECT_EQ(r0.inner.values[1], 2u);
    EXPECT_EQ(r0.inners[0].values[0], 3u);
    EXPECT_EQ(r0.inners[1].values, nullptr);
    ASSERT_EQ(r0.option.type, 1);
    EXPECT_EQ(static_cast<AltB*>(r0.option.object)->values[2], 9u);
    EXPECT_EQ(static_cast<AltA*>(unpacked->items[1].option.object)->a, 99u);
    for (const Outer& r : {unpacked->items[0], unpacked->items[1]}) {
        const auto* address = reinterpret_cast<const std::byte*>(r.inner.values);
        if (address != nullptr) {
            EXPECT_TRUE(address > block && address < block + size);
        }
    }
    std::free(block);
}

TEST(PrototypePackingTest, EmptyArray)
{
    std::byte* block = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(dumpArray<Outer>({}, "Outer", block, size));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(at<int64_t>(block, 8), 0);
    const auto unpacked = createStaticArray<Outer>(block, size, "Outer");
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->count, 0);
    EXPECT_EQ(unpacked->items, nullptr);
    std::free(block);
}

TEST(PrototypePackingTest, ACountThatDisagreesWithItsPointerIsNamedInTheTrail)
{
    uint32_t stray = 5;
    Trees trees;
    for (int i = 0; i < 5; ++i)
        trees.records.emplace_back().id = uint64_t(i);
    std::vector<Inner> inners(2);
    inners[1].values = &stray; // count 0, pointer set
    trees.records[3].innersCount = 2;
    trees.records[3].inners = inners.data();

    ScopedCapture capture;
    std::byte* block = nullptr;
    uint64_t size = 0;
    EXPECT_FALSE(dumpArray<Outer>(trees.records, "Outer", block, size));
    EXPECT_EQ(block, nullptr); // the size pass failed before anything was allocated
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].text,
              "Can't calculate Outer prototypes' array size: Negative or zero count on non-zero array\n"
              "\t-> uint32_t::values\n"
              "\t-> Inner::inners[1]\n"
              "\t-> Outer::items[3]\n");
}

TEST(PrototypePackingTest, OptionsWithoutAnAlternative)
{
    std::vector<Outer> records(1);
    records[0].option.type = 2;
    AltA a;
    records[0].option.object = &a;
    Error error;
    PackedArrayHeader<Outer> header{1, 0, records.data()};
    packedSize(header, error);
    ASSERT_TRUE(error);
    EXPECT_STREQ(error.message(), "Invalid type: option not found");
    ASSERT_EQ(error.trail().size(), 1u);
    EXPECT_EQ(error.trail()[0].fieldName, "items");
}

// A packed array of one Outer whose inner array's offset is set by hand.
std::vector<std::byte> packedWithInnerOffset(int64_t offset)
{
    Trees trees;
    Outer record;
    record.inner = trees.inner({1, 2});
    trees.records = {record};
    std::byte* block = nullptr;
    uint64_t size = 0;
    EXPECT_TRUE(dumpArray<Outer>(trees.records, "Outer", block, size));
    std::vector<std::byte> bytes(block, block + size);
    std::free(block);
    std::memcpy(bytes.data() + 16 + offsetof(Outer, inner) + offsetof(Inner, values), &offset, sizeof(offset));
    return bytes;
}

TEST(PrototypePackingTest, UnpackingChecksEveryPointer)
{
    const struct {
        int64_t offset;
        const char* message;
    } cases[] = {
        {1000, "Pointer is referencing outside of bounds"},
        {-8, "Pointer is referencing outside of bounds"},
        {0, "Non-zero count for a null array"},
        // The last byte of the block: the array would run past the end.
        {int64_t(sizeof(Outer) - offsetof(Outer, inner)) + 4, "Pointer is referencing outside of bounds"},
        // Back onto the record itself.
        {4, "Pointer is referencing an array already in use"},
    };
    for (const auto& c : cases) {
        std::vector<std::byte> bytes = packedWithInnerOffset(c.offset);
        Error error;
        EXPECT_FALSE(unpackInPlace<PackedArrayHeader<Outer>>(bytes.data(), bytes.size(), error)) << c.offset;
        EXPECT_STREQ(error.message(), c.message) << c.offset;
        // No entry for the failing array itself in this pass.
        ASSERT_EQ(error.trail().size(), 2u);
        EXPECT_EQ(error.trail()[0].fieldName, "inner");
        EXPECT_EQ(error.trail()[1].fieldName, "items");
        EXPECT_EQ(error.trail()[1].index, 0);
    }

    std::vector<std::byte> bytes = packedWithInnerOffset(0);
    int64_t items = 9999;
    std::memcpy(bytes.data() + 8, &items, sizeof(items));
    ScopedCapture capture;
    EXPECT_FALSE(createStaticArray<Outer>(bytes.data(), bytes.size(), "Outer"));
    EXPECT_EQ(capture.records().at(0).text,
              "Can't unpack Outer prototypes' array: Pointer is referencing outside of bounds\n");
}

TEST(PrototypePackingTest, NegativeCountsInPackedDataAreRefused)
{
    std::vector<std::byte> bytes = packedWithInnerOffset(0);
    const int32_t negative = -1;
    std::memcpy(bytes.data(), &negative, sizeof(negative));
    Error error;
    EXPECT_FALSE(unpackInPlace<PackedArrayHeader<Outer>>(bytes.data(), bytes.size(), error));
    EXPECT_STREQ(error.message(), "Negative or zero count on non-zero array");
}

TEST(PrototypePackingTest, DeepTrailsKeepTheInnermostEntries)
{
    std::vector<Chain> chain(200);
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        chain[i].count = 1;
        chain[i].next = &chain[i + 1];
    }
    chain.back().next = chain.data(); // count 0 with a pointer
    Error error;
    packedSize(chain[0], error);
    ASSERT_TRUE(error);
    ASSERT_EQ(error.trail().size(), Error::kMaxTrail);
    EXPECT_EQ(error.trail()[0].index, -1); // the failing array itself
    EXPECT_EQ(error.trail()[1].index, 0);
    const std::string report = error.report();
    EXPECT_LE(report.size(), Error::kMaxReport);
    EXPECT_EQ(report.rfind("Negative or zero count on non-zero array\n\t-> Chain::next\n\t-> Chain::next[0]\n", 0), 0u);
}

TEST(PrototypePackingTest, CopyingIntoASmallBlockRunsOutOfSpace)
{
    Trees trees;
    Outer record;
    record.inner = trees.inner({1, 2, 3});
    Error error;
    std::vector<std::byte> block(sizeof(Outer) + 4);
    EXPECT_EQ(packInto(record, block.data(), block.size(), error), 0u);
    EXPECT_STREQ(error.message(), "Out of space");
    ASSERT_EQ(error.trail().size(), 2u);
    EXPECT_EQ(error.trail()[0].typeName, "uint32_t");
    EXPECT_EQ(error.trail()[1].typeName, "Inner");
}

TEST(PrototypePackingTest, ReleaseFreesEverythingARecordOwns)
{
    Outer record;
    record.inner.count = 2;
    record.inner.values = allocateArray<uint32_t>(2);
    record.innersCount = 1;
    record.inners = allocateArray<Inner>(1);
    record.inners[0].count = 1;
    record.inners[0].values = allocateArray<uint32_t>(1);
    record.option.type = 1;
    auto* b = allocateArray<AltB>(1);
    b->count = 1;
    b->values = allocateArray<uint32_t>(1);
    record.option.object = b;

    Error error;
    release(record, error); // the leak checker sees anything left
    EXPECT_FALSE(error);
    EXPECT_EQ(record.inner.values, nullptr);
    EXPECT_EQ(record.inners, nullptr);
    EXPECT_EQ(record.option.object, nullptr);
    EXPECT_EQ(record.option.type, 1);

    Outer broken;
    broken.inner.count = 3; // count without an array
    release(broken, error);
    EXPECT_STREQ(error.message(), "Non-zero count with null array");
}

} // namespace
