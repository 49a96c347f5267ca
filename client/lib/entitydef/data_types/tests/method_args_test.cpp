#include "entitydef/method_args.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "resmgr/binary_block.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;
using EntityDefTest::eval;
using EntityDefTest::repr;
using EntityDefTest::value;
using Logging::testing::ScopedCapture;

OV::MethodArgs argsOf(const std::string& children, bool argTagsOnly = false, bool expectOk = true)
{
    const std::string xml = "<Args>" + children + "</Args>";
    OV::MethodArgs args;
    EXPECT_EQ(args.parse(XMLSection::createFromBinary("Args", new BinaryBlock(xml.data(), xml.size())), argTagsOnly),
              expectOk)
        << children;
    return args;
}

// The script error a failed call left, cleared.
std::string pendingError()
{
    PyObject *type, *error, *traceback;
    PyErr_Fetch(&type, &error, &traceback);
    ScriptObject text = ScriptObject::steal(error != nullptr ? PyObject_Str(error) : nullptr);
    std::string result = text ? PyString_AsString(text.get()) : "";
    Py_XDECREF(type);
    Py_XDECREF(error);
    Py_XDECREF(traceback);
    return result;
}

TEST(MethodArgs, ParsesNamedAndBareForms)
{
    const OV::MethodArgs named = argsOf("<a> INT32 </a><b> FLOAT32 </b>");
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named.args()[1].name, "b");
    EXPECT_EQ(named.streamSize(), 8);
    EXPECT_EQ(argsOf("<a> INT32 </a><s> STRING </s><b> FLOAT32 </b>").streamSize(), -1);
    const OV::MethodArgs bare = argsOf("<Arg> INT8 </Arg><Exposed/><Arg> UINT16 </Arg>", true);
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare.args()[0].name, "");
    EXPECT_EQ(bare.streamSize(), 3);
    EXPECT_TRUE(argsOf("<a> INT32 </a><b> FLOAT32 </b>") == named);
    EXPECT_FALSE(argsOf("<a> INT32 </a><c> FLOAT32 </c>") == named);

    ScopedCapture capture;
    argsOf("<a> INT8 </a><a> INT8 </a>", false, false);
    EXPECT_EQ(capture.matching("MethodArgs::parse: Duplicate argument name 'a'\n").size(), 1u);
    EXPECT_EQ(argsOf("<Arg> INT8 </Arg><Arg> INT8 </Arg>").size(), 2u);
    EXPECT_EQ(capture.matching("MethodArgs::parse: Duplicate argument name 'Arg'\n").size(), 1u);
    EXPECT_EQ(argsOf("<a> INT8 </a><b> NOPE </b>", false, false).size(), 0u);
    EXPECT_EQ(capture.matching("MethodArgs::parse: Return type #1 is invalid\n").size(), 1u);
}

TEST(MethodArgs, ChecksScriptArgumentTuples)
{
    const OV::MethodArgs one = argsOf("<a> INT8 </a>");
    const std::pair<const char*, const char*> cases[] = {
        {"(1, 2)", "Method f requires exactly 1 argument; 2 given"},
        {"(300,)", "Method f, argument 1: Expected INT8, got value 300"},
        {"('x',)", "Method f, argument 1: Expected INT8, str found"},
        {"(type('Odd', (int,), {'__str__': lambda self: 1 / 0})(300),)",
         "Method f, argument 1: Expected INT8, Odd found"},
    };
    ScopedCapture quiet;
    for (const auto& [args, message] : cases) {
        EXPECT_FALSE(one.checkValid(value(args), "f", 0)) << args;
        EXPECT_EQ(pendingError(), message) << args;
    }
    EXPECT_TRUE(one.checkValid(value("(5,)"), "f", 0));
    EXPECT_FALSE(one.checkValid(value("[5]"), "f", 0));
    EXPECT_EQ(pendingError(), "MethodArgs::checkValid: not passed a tuple!");
    EXPECT_EQ(eval("1"), "1");
}

TEST(MethodArgs, StreamsOneValuePerArgument)
{
    const OV::MethodArgs args = argsOf("<a> INT8 </a><b> UINT16 <Default> 7 </Default></b>");
    OV::ScriptDataSource full(value("(1, 2)"));
    MemoryOStream stream;
    ASSERT_TRUE(args.addToStream(full, stream));
    EXPECT_EQ(TypeTest::bytesOf(stream), "\x01\x02\x00"s);

    ScopedCapture capture;
    OV::ScriptDataSource shortTuple(value("(1,)"));
    MemoryOStream padded;
    EXPECT_FALSE(args.addToStream(shortTuple, padded));
    EXPECT_EQ(TypeTest::bytesOf(padded), "\x01\x07\x00"s);
    EXPECT_EQ(capture.matching("MethodArgs::addToStream: Insufficient argument values.\n").size(), 1u);

    OV::ScriptDataSink sink;
    ASSERT_TRUE(args.createFromStream(stream, sink, "f"));
    EXPECT_EQ(repr(sink.result()), "(1, 2)");

    MemoryOStream extra;
    extra.addBlob("\x01\x02\x00\x09", 4);
    OV::ScriptDataSink leftover;
    EXPECT_FALSE(args.createFromStream(extra, leftover, "f"));
    EXPECT_EQ(capture
                  .matching("MethodArgs::createFromStream: CHEAT: Data still remains on stream after all args have "
                            "been streamed off! (1 bytes remaining)\n")
                  .size(),
              1u);

    const uint32_t source = 42;
    MemoryOStream withId;
    withId.addBlob("\x01\x02\x00", 3);
    OV::ScriptDataSink idSink;
    ASSERT_TRUE(args.createFromStream(withId, idSink, "f", &source));
    EXPECT_EQ(repr(idSink.result()), "(42, 1, 2)");

    const OV::MethodArgs none = argsOf("");
    MemoryOStream empty;
    OV::ScriptDataSink emptySink;
    ASSERT_TRUE(none.createFromStream(empty, emptySink, "g"));
    EXPECT_EQ(repr(emptySink.result()), "()");
    OV::ScriptDataSource untouched{ScriptObject()};
    EXPECT_TRUE(none.addToStream(untouched, empty));
}

TEST(MethodArgs, MergesKeywordsIntoDeclaredOrder)
{
    const OV::MethodArgs args = argsOf("<a> INT8 </a><b> INT8 </b>");
    EXPECT_EQ(repr(args.mergeKeywordArgs(value("(1,)"), value("{'b': 2}"))), "(1, 2)");
    EXPECT_FALSE(args.mergeKeywordArgs(value("(1,)"), value("{'c': 2}")));
    EXPECT_EQ(pendingError(), "Failed to find argument 'b'");
    EXPECT_FALSE(args.mergeKeywordArgs(value("(1,)"), value("{}")));
    EXPECT_EQ(pendingError(), "Method takes exactly 2 arguments (1 given)");
}

} // namespace
