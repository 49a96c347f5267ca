#include "entitydef/entity_method_descriptions.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "resmgr/binary_block.h"
#include "type_test_support.h"

namespace {

using Logging::testing::ScopedCapture;

DataSectionPtr xmlSection(const std::string& xml)
{
    return XMLSection::createFromBinary(std::string(), new BinaryBlock(xml.data(), xml.size()));
}

struct Parsed {
    bool ok;
    OV::MethodDescription method;
};

Parsed parseMethod(const std::string& body, int kind, const std::string& component = {})
{
    Parsed parsed{false, {}};
    parsed.method.setComponentName(component);
    parsed.ok = parsed.method.parse("Ship", xmlSection("<f>" + body + "</f>"), kind, nullptr);
    return parsed;
}

TEST(MethodDescription, ExposureVersionScopeAndHints)
{
    OV::DataType::buildDataType(TypeTest::typeSection("INT8")); // the aliases load outside the captures
    EXPECT_EQ(parseMethod("<Exposed/>", OV::MethodDescription::kCell).method.flags(), 1 | 4 | 8);
    EXPECT_EQ(parseMethod("<Exposed> ALL_CLIENTS </Exposed>", OV::MethodDescription::kCell).method.flags(), 1 | 4);
    EXPECT_EQ(parseMethod("<Exposed> OWN_CLIENT </Exposed>", OV::MethodDescription::kBase).method.flags(), 2 | 8);
    {
        ScopedCapture capture;
        EXPECT_FALSE(parseMethod("<Exposed> ALL_CLIENTS </Exposed>", OV::MethodDescription::kBase).ok);
        EXPECT_EQ(capture
                      .matching("MethodDescription::parse: Could not recognise ALL_CLIENTS flag in <Exposed> tag in f. "
                                "Use <Exposed> [ OWN_CLIENT ] </Exposed>\n")
                      .size(),
                  1u);
        EXPECT_FALSE(parseMethod("<Exposed/>", OV::MethodDescription::kClient).ok);
        EXPECT_EQ(
            capture.matching("MethodDescription::parse: Unable to use <Exposed> tag in client method f.\n").size(), 1u);
        EXPECT_FALSE(parseMethod("<version> 65536 </version>", OV::MethodDescription::kBase).ok);
        EXPECT_FALSE(parseMethod("<scope> WIDE </scope>", OV::MethodDescription::kBase).ok);
        EXPECT_FALSE(parseMethod("<HasReliableRetry> true </HasReliableRetry>", OV::MethodDescription::kCell).ok);
        EXPECT_FALSE(parseMethod("<Delegate> d </Delegate>", OV::MethodDescription::kClient).ok);
    }
    const Parsed base = parseMethod("<version> 65535 </version>", OV::MethodDescription::kBase);
    ASSERT_TRUE(base.ok);
    EXPECT_EQ(base.method.version(), 65535);
    EXPECT_EQ(base.method.scope(), 3);
    EXPECT_EQ(parseMethod("<scope> MULTI_CLUSTER </scope>", OV::MethodDescription::kBase).method.scope(), 1);
    EXPECT_TRUE(parseMethod("<version> 70000 </version><scope> x </scope>", OV::MethodDescription::kCell).ok)
        << "only base methods read them";
    EXPECT_EQ(
        parseMethod("<DetailDistance> 10 </DetailDistance>", OV::MethodDescription::kCell).method.detailDistanceSq(),
        100.f);
    EXPECT_EQ(parseMethod("", OV::MethodDescription::kCell).method.detailDistanceSq(), FLT_MAX);
    EXPECT_EQ(parseMethod("<delegate> d </delegate>", OV::MethodDescription::kCell).method.delegateName(), "")
        << "an element, not the attribute";
    EXPECT_EQ(parseMethod("<Delegate> d </Delegate>", OV::MethodDescription::kCell).method.delegateName(), "d");
}

TEST(MethodDescription, ArgumentsReturnValuesAndMulticast)
{
    const Parsed bare = parseMethod("<Arg> INT32 </Arg><Arg> STRING </Arg>", OV::MethodDescription::kCell);
    ASSERT_TRUE(bare.ok);
    EXPECT_EQ(bare.method.args().size(), 2u);
    const Parsed named = parseMethod("<Args><a> INT64 </a></Args><Exposed/>", OV::MethodDescription::kCell);
    EXPECT_EQ(named.method.streamSize(), 12) << "an exposed cell method carries four bytes more";

    const Parsed twoWay = parseMethod("<ReturnValues/>", OV::MethodDescription::kBase);
    ASSERT_TRUE(twoWay.ok);
    EXPECT_TRUE(twoWay.method.hasReturnValues());
    EXPECT_EQ(twoWay.method.returnValues().size(), 0u);

    ScopedCapture capture;
    EXPECT_TRUE(
        parseMethod("<IsMulticast> true </IsMulticast><ReturnValues/>", OV::MethodDescription::kClient, "comp").ok);
    EXPECT_FALSE(parseMethod("<IsMulticast> true </IsMulticast><ReturnValues/>", OV::MethodDescription::kClient).ok);
    EXPECT_EQ(capture.matching("<IsMulticast> tag is ignored.").size(), 1u);
    EXPECT_FALSE(
        parseMethod("<IsAlwaysActive> true </IsAlwaysActive>", OV::MethodDescription::kClient).method.isAlwaysActive());
    EXPECT_TRUE(parseMethod("<IsAlwaysActive> true </IsAlwaysActive>", OV::MethodDescription::kClient, "c")
                    .method.isAlwaysActive());
    const Parsed event = parseMethod("", OV::MethodDescription::kBase | OV::MethodDescription::kEvent);
    EXPECT_TRUE(event.ok) << "an event without fields has no arguments";
    EXPECT_EQ(event.method.args().size(), 0u);
}

TEST(MethodDescription, MessageIdsSpreadOverSharedIdsBeyondTheRange)
{
    const std::pair<int, int> range{100, 109};
    const std::tuple<int, int, int> cases[] = {
        {7, 107, -1}, {8, 108, 0}, {263, 108, 255}, {264, 109, 0}, {299, 109, 35}};
    for (const auto& [id, message, sub] : cases) {
        OV::MethodDescription method;
        method.setExposedMsgID(id, 300, &range);
        EXPECT_EQ(method.exposedMsgID(), message) << id;
        EXPECT_EQ(method.exposedSubMsgID(), sub) << id;
    }
    OV::MethodDescription own;
    own.setExposedMsgID(3, 10, &range);
    EXPECT_EQ(own.exposedMsgID(), 103);
    EXPECT_EQ(own.exposedSubMsgID(), -1);
}

TEST(EntityMethodDescriptions, NumbersExposedMethodsFixedSizesFirst)
{
    OV::EntityMethodDescriptions group;
    ASSERT_TRUE(group.loadDataSection(
        xmlSection("<root><A><Arg> INT32 </Arg></A><B/><C><Arg> INT32 </Arg></C>"
                   "<D><Arg> STRING </Arg><VariableLengthHeaderSize> 2 </VariableLengthHeaderSize></D>"
                   "<E><Arg> STRING </Arg></E></root>"),
        OV::MethodDescription::kClient, "Ship", nullptr));
    group.setExposedMsgIDs(5, nullptr);
    std::string order;
    for (uint32_t id = 0; id < 5; ++id) {
        order += group.exposedMethod(id)->name();
    }
    EXPECT_EQ(order, "BACED");
    EXPECT_EQ(group.find("D")->internalIndex(), 3);
    EXPECT_EQ(group.internalMethod(4)->name(), "E");
}

TEST(EntityMethodDescriptions, LoadsOnceAndRefusesWhatClientsCannotSend)
{
    OV::EntityMethodDescriptions component;
    component.setComponent("comp", 10, 5);
    ASSERT_TRUE(component.loadDataSection(xmlSection("<root><a/><b/><a/><c/></root>"), OV::MethodDescription::kClient,
                                          "Ship", nullptr));
    EXPECT_EQ(component.size(), 3u) << "the same signature twice is one method";
    component.setExposedMsgIDs(3, nullptr);
    EXPECT_EQ(component.exposedMethod(7)->name(), "c");
    EXPECT_EQ(component.internalMethod(10)->name(), "a");
    EXPECT_EQ(component.find("b")->componentName(), "comp");
    ScopedCapture capture;
    EXPECT_EQ(component.exposedMethod(8), nullptr);
    EXPECT_EQ(
        capture
            .matching("EntityMethodDescriptions::exposedMethod: Given exposed method id 8 is out of range of [5, 8).")
            .size(),
        1u);

    OV::EntityMethodDescriptions clash;
    EXPECT_FALSE(clash.loadDataSection(xmlSection("<root><a><Arg> INT8 </Arg></a><a><Arg> INT16 </Arg></a></root>"),
                                       OV::MethodDescription::kClient, "Ship", nullptr));
    EXPECT_EQ(capture
                  .matching("EntityMethodDescriptions::init: Method 'a' on interface Ship already defined with a "
                            "different signature \n")
                  .size(),
              1u);

    OV::EntityMethodDescriptions unsafe;
    EXPECT_FALSE(
        unsafe.loadDataSection(xmlSection("<root><m><Arg> MAILBOX </Arg></m><p><Arg> PYTHON </Arg></p></root>"),
                               OV::MethodDescription::kClient, "Ship", nullptr));
    EXPECT_EQ(capture.matching("Ship.m is a client method that takes a MAILBOX arg").size(), 1u);
    EXPECT_EQ(capture.matching("Ship.p is a client method that takes a PYTHON arg (potential security hole)\n").size(),
              1u);
    EXPECT_EQ(unsafe.size(), 2u);
}

} // namespace

namespace {

using namespace std::string_literals;

TEST(MethodDescription, TwoWayRepliesGiveValuesOrErrorObjects)
{
    const Parsed one = parseMethod("<ReturnValues><v> INT8 </v></ReturnValues>", OV::MethodDescription::kBase);
    const Parsed none = parseMethod("<ReturnValues/>", OV::MethodDescription::kBase);
    ASSERT_TRUE(one.ok && none.ok);

    const auto reply = [](const OV::MethodDescription& method, const std::string& bytes) {
        MemoryOStream stream;
        stream.addBlob(bytes.data(), int32_t(bytes.size()));
        ScriptObject result;
        const bool isError = method.createResponseFromStream(stream, result);
        return (isError ? "error " : "") + EntityDefTest::repr(result);
    };
    EXPECT_EQ(reply(one.method, "\x00\x05"s), "(5,)");
    EXPECT_EQ(reply(none.method, "\x00"s), "None");
    EXPECT_EQ(reply(one.method, "\x01\x0aValueError\x00"s), "error TwoWayError('ValueError', ())");
    const std::string pickled = "\x80\x02U\x01xq\x01\x85q\x02."s; // ('x',)
    EXPECT_EQ(reply(one.method,
                    "\x01\x03"
                    "Bad"s +
                        char(pickled.size()) + pickled),
              "error TwoWayError('Bad', ('x',))");
    ScopedCapture quiet;
    EXPECT_EQ(reply(one.method, "\x00"s), "<empty>") << "values that cannot be read";
}

} // namespace

#include "entitydef/two_way_reply.h"

namespace {

// The future's value, or "<Type>: <message>" of its failure.
std::string outcome(OV::PyFuture& future)
{
    ScriptObject value = ScriptObject::steal(future.get());
    if (value) {
        return EntityDefTest::repr(value);
    }
    PyObject *type, *error, *traceback;
    PyErr_Fetch(&type, &error, &traceback);
    PyErr_NormalizeException(&type, &error, &traceback);
    std::string text = EntityDefTest::repr(ScriptObject::borrow(error));
    Py_XDECREF(type);
    Py_XDECREF(error);
    Py_XDECREF(traceback);
    return text;
}

TEST(TwoWayReply, ResolvesTheFutureWithValuesOrTheErrorObject)
{
    const auto resolved = [](const char* body, const std::string& bytes) {
        const Parsed method = parseMethod(body, OV::MethodDescription::kBase);
        EXPECT_TRUE(method.ok) << body;
        ScriptObject holder = ScriptObject::steal(new OV::PyFuture);
        SmartPointer<OV::PyFuture> future(static_cast<OV::PyFuture*>(static_cast<PyObjectPlus*>(holder.get())));
        MemoryOStream stream;
        stream.addBlob(bytes.data(), int32_t(bytes.size()));
        OV::TwoWayReply(method.method, future)(stream);
        return outcome(*future);
    };
    EXPECT_EQ(resolved("<ReturnValues><a> INT8 </a></ReturnValues>", "\x00\x07"s), "7");
    EXPECT_EQ(resolved("<ReturnValues><a> INT8 </a><b> INT8 </b></ReturnValues>", "\x00\x07\x08"s), "(7, 8)");
    EXPECT_EQ(resolved("<ReturnValues/>", "\x00"s), "None");
    EXPECT_EQ(resolved("<ReturnValues/>", "\x01\x0aValueError\x00"s), "TwoWayError('ValueError', ())");

    const Parsed method = parseMethod("<ReturnValues/>", OV::MethodDescription::kBase);
    ScriptObject holder = ScriptObject::steal(new OV::PyFuture);
    SmartPointer<OV::PyFuture> future(static_cast<OV::PyFuture*>(static_cast<PyObjectPlus*>(holder.get())));
    OV::TwoWayReply(method.method, future).fail("REASON_TIMER_EXPIRED");
    EXPECT_EQ(outcome(*future), "TwoWayError('OVMercuryError', ('REASON_TIMER_EXPIRED',))");
}

} // namespace
