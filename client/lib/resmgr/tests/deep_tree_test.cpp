#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include "resmgr/bin_section.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;

// Runs `work` on a thread with a small stack, where walking a deep tree by
// recursion would overflow.
void runWithSmallStack(std::function<void()> work, size_t stackBytes = 512 * 1024)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    auto entry = [](void* argument) -> void* {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, entry, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

std::string nested(int depth)
{
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    xml += "x";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml;
}

TEST(DeepTreeTest, ParseCompareCopyAndFreeCostNoStack)
{
    runWithSmallStack([] {
        const std::string xml = nested(100000);
        XMLSectionPtr root = parse(xml);
        ASSERT_TRUE(root);
        XMLSectionPtr other = parse(xml);
        EXPECT_EQ(root->compare(other), 0);

        XMLSectionPtr copy(new XMLSection(std::string("a")));
        copy->copy(root);
        EXPECT_EQ(copy->compare(root), 0);
        std::string path = "a";
        for (int i = 1; i < 99999; ++i)
            path += "/a";
        EXPECT_EQ(copy->readString(path), "x");
        // Three trees of that depth are freed on the way out.
    });
}

TEST(DeepTreeTest, WriteCostsNoStack)
{
    // Indentation makes the text grow with the square of the depth, so this
    // depth is enough: well past what recursion fits in the small stack.
    runWithSmallStack([] {
        XMLSectionPtr root = parse(nested(6000));
        ASSERT_TRUE(root);
        XMLSectionPtr again = parse(written(root));
        ASSERT_TRUE(again);
        EXPECT_EQ(root->compare(again), 0);
    });
}

TEST(DeepTreeTest, BinaryTreesPackAndFreeWithoutRecursion)
{
    // Each level repacks the one below, so the work grows with the square of
    // the depth; this depth is past what recursion fits in the stack given.
    constexpr int kDepth = 3000;
    runWithSmallStack(
        [] {
            DataSectionPtr root(new BinSection("root", block("")));
            DataSectionPtr node = root;
            for (int i = 0; i < kDepth; ++i)
                node = node->newSection("n");
            node->setBinary(block("leaf"));
            node.reset();

            BinaryPtr packed = root->asBinary();
            DataSectionPtr reread(new BinSection("root", packed));
            DataSectionPtr walk = reread;
            for (int i = 0; i < kDepth && walk; ++i)
                walk = walk->openChild(0);
            ASSERT_TRUE(walk);
            EXPECT_EQ(text(walk->asBinary()), "leaf");
        },
        256 * 1024);
}

} // namespace
