#include "cstdmf/assertion_report.h"

#include "cstdmf/error_message.h"
#include "zuCore/assert.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>

namespace {

TEST(AssertionReport, ExpressionThenPlaceAndFunction)
{
    char text[OV::AssertionReportSize];
    OV::formatAssertionReport(text, sizeof(text), "x != 0", "a.cpp", 12, "F");
    EXPECT_STREQ(text, "ASSERTION FAILED: x != 0\na.cpp(12) in F\n");
    OV::formatAssertionReport(text, sizeof(text), "x != 0", "a.cpp", 12, "");
    EXPECT_STREQ(text, "ASSERTION FAILED: x != 0\na.cpp(12)\n");

    char small[20];
    OV::formatAssertionReport(small, sizeof(small), "x != 0", "a.cpp", 12, "F");
    EXPECT_STREQ(small, "ASSERTION FAILED: x");
}

void printCriticalText(const ErrorMessageHelper&, const char* text)
{
    std::fprintf(stderr, "critical text <%s>", text);
    ::_exit(0);
}

int assertingFunction(int x)
{
    ZU_ASSERT(x != 0);
    return x;
}

TEST(AssertionReportDeathTest, FailedCoreAssertionBecomesAFatalError)
{
    auto fail = [] {
        ErrorMessageHelper::criticalCallback = &printCriticalText;
        ZU::assertionHandler = &OV::reportAssertion;
        assertingFunction(0);
    };
    EXPECT_EXIT(fail(), ::testing::ExitedWithCode(0),
                "critical text <ASSERTION FAILED: x != 0\n.*assertion_report_test.cpp\\([0-9]+\\) in "
                "[^\n]*assertingFunction\n>");
}

} // namespace
