#include "pyscript/py_output_writer.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "script_test_support.h"

namespace {

using Logging::Level;
using Logging::testing::CapturedRecord;
using Logging::testing::ScopedCapture;
using ScriptTest::eval;
using ScriptTest::run;

struct Expected {
    Level level;
    const char* category;
    std::string text;
};

void expectRecords(const std::vector<CapturedRecord>& records, const std::vector<Expected>& expected)
{
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(records[i].level, expected[i].level) << i;
        EXPECT_EQ(records[i].category, expected[i].category) << i;
        EXPECT_EQ(records[i].text, expected[i].text) << i;
    }
}

class ScriptOutputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(run("import sys, Orvane"), ""); }
};

TEST_F(ScriptOutputTest, PrintLogsOneRecordPerCompleteLine)
{
    ScopedCapture capture;
    ASSERT_EQ(run("print 'a', 'b'"), "");
    expectRecords(capture.records(), {{Level::Debug, "Print", "a b\n"}});

    ASSERT_EQ(run("print 'x',\nsoft = sys.stdout.softspace\nprint\n"), "");
    EXPECT_EQ(eval("(soft, sys.stdout.softspace)"), "(True, False)");
}

TEST_F(ScriptOutputTest, WritesCollectUntilALineEnds)
{
    ScopedCapture capture;
    ASSERT_EQ(run("sys.stdout.write('x\\ny')"), "");
    EXPECT_TRUE(capture.records().empty());
    ASSERT_EQ(run("sys.stdout.write('z\\n')\nsys.stdout.write('\\n')\n"), "");
    expectRecords(capture.records(), {{Level::Debug, "Print", "x\nyz\n"}, {Level::Debug, "Print", "\n"}});
}

TEST_F(ScriptOutputTest, ErrorOutputIsLoggedAsAnError)
{
    ScopedCapture capture;
    ASSERT_EQ(run("sys.stderr.write('oops\\n')"), "");
    expectRecords(capture.records(), {{Level::Error, "Script", "oops\n"}});
}

TEST_F(ScriptOutputTest, FlushLogsEachCollectedLine)
{
    ScopedCapture capture;
    ASSERT_EQ(run("sys.stderr.write('half')\nsys.stderr.flush()\nsys.stderr.flush()\n"
                  "sys.stdout.write('a\\n\\nb')\nsys.stdout.flush()\n"),
              "");
    expectRecords(capture.records(), {{Level::Error, "Script", "half\n"},
                                      {Level::Debug, "Script", "a\n"},
                                      {Level::Debug, "Script", "\n"},
                                      {Level::Debug, "Script", "b\n"}});
}

TEST_F(ScriptOutputTest, TextWithANulByteIsWrittenAsItsRepresentation)
{
    ScopedCapture capture;
    ASSERT_EQ(run("sys.stdout.write('a\\x00b')\nsys.stdout.write('\\n')"), "");
    expectRecords(capture.records(), {{Level::Debug, "Print", "'a\\x00b'\n"}});
}

TEST_F(ScriptOutputTest, StreamsRefuseBadArguments)
{
    ScopedCapture capture;
    EXPECT_EQ(eval("sys.stdout.write(5)"), "TypeError: argument 1 must be string or read-only buffer, not int");
    expectRecords(capture.records(), {{Level::Error, "Script", "PyOutputStream::py_write: Bad args\n"}});
    EXPECT_EQ(eval("sys.stdout.flush(1)"), "TypeError: flush() takes no arguments.");
    EXPECT_EQ(eval("setattr(sys.stdout, 'softspace', 'maybe')"), "TypeError: softspace must be set to a bool");
    EXPECT_EQ(eval("type(sys.stdout)()"), "TypeError: PyOutputStream() Cannot directly construct objects of this type");
}

TEST_F(ScriptOutputTest, LogFunctionsLogAtTheirLevel)
{
    ScopedCapture capture;
    ASSERT_EQ(run("Orvane.logWarning('Battle', 'no target')\nOrvane.logHack('H', 'x')\nOrvane.logTrace('T', 'y')\n"),
              "");
    expectRecords(capture.records(), {{Level::Warning, "Script", "[Battle] no target\n"},
                                      {Level::Hack, "Script", "[H] x\n"},
                                      {Level::Trace, "Script", "[T] y\n"}});
    EXPECT_EQ(eval("Orvane.logInfo('x')"), "TypeError: py_logInfo argument tuple has invalid number of elements.");
    EXPECT_EQ(eval("Orvane.logError(u'c', 'm')"), "TypeError: py_logError has invalid element types.");
    EXPECT_EQ(eval("Orvane.logDebug('c', m='m')"), "TypeError: logDebug() takes no keyword arguments");
    EXPECT_EQ(eval("Orvane.logNotice.__doc__"), "\"Log a message with severity 'NOTICE'.\"");
}

} // namespace
