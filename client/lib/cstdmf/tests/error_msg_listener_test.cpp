#include "cstdmf/error_msg_listener.h"

#include <gtest/gtest.h>

#include "cstdmf/log.h"
#include "cstdmf/tests/capture_sink.h"

namespace {

using Logging::Level;

TEST(ErrorMsgListenerTest, ReplaysEveryTextAtErrorInOrder)
{
    auto sink = std::make_shared<Logging::testing::CaptureSink>();
    Logging::appLogger().addSink(sink);
    ErrorMsgListener empty;
    empty.output();
    EXPECT_TRUE(sink->records().empty());

    ErrorMsgListener listener;
    listener.errors = {"one {}\n", "two %s\n", "three"};
    listener.output();
    Logging::appLogger().removeSink(sink);

    const auto records = sink->records();
    ASSERT_EQ(records.size(), 3u);
    const char* expected[] = {"one {}\n", "two %s\n", "three"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].level, Level::Error);
        EXPECT_EQ(records[i].text, expected[i]);
        EXPECT_EQ(records[i].category, "Other");
        EXPECT_EQ(records[i].functionName, "ErrorMsgListener::output");
    }
    EXPECT_EQ(listener.errors.size(), 3u);
}

} // namespace
