#include "zuCore/assert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Reported {
    std::string expression;
    std::string file;
    std::uint64_t line = 0;
    std::string function;
    int calls = 0;
};
Reported reported;

void recordAssertion(const char* expression, const char* file, std::uint64_t line, const char* function)
{
    reported = {expression, file, line, function, reported.calls + 1};
}

class AssertionHook : public ::testing::Test {
protected:
    void SetUp() override { reported = {}; }
    void TearDown() override { ZU::assertionHandler = nullptr; }
};

int checkedDivide(int a, int b)
{
    ZU_ASSERT(b != 0);
    return b == 0 ? 0 : a / b;
}

TEST_F(AssertionHook, HandlerReceivesExpressionPlaceAndFunction)
{
    ZU::assertionHandler = &recordAssertion;
    EXPECT_EQ(checkedDivide(6, 3), 2);
    EXPECT_EQ(reported.calls, 0) << "a holding condition reports nothing";

    EXPECT_EQ(checkedDivide(1, 0), 0) << "execution goes on when the handler returns";
    EXPECT_EQ(reported.calls, 1);
    EXPECT_EQ(reported.expression, "b != 0");
    EXPECT_NE(reported.file.find("assert_test.cpp"), std::string::npos);
    EXPECT_GT(reported.line, 0u);
    EXPECT_EQ(reported.function, "checkedDivide");
}

TEST_F(AssertionHook, WithoutHandlerAFailedCheckDoesNotReturn)
{
    ZU::assertionHandler = nullptr;
    EXPECT_DEATH(checkedDivide(1, 0), "");
}

} // namespace
