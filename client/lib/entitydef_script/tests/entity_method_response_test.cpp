#include "entitydef_script/entity_method_response.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "entitydef_script/simple_client_entity.h"
#include "fleet_fixture.h"
#include "network/tests/loopback_support.h"
#include "network/tests/raw_udp_peer.h"
#include "pyscript/py_future.h"

namespace {

using namespace std::string_literals;
using Logging::testing::ScopedCapture;
using OV::Mercury::testing::LoopbackInterface;
using OV::Mercury::testing::RawUdpPeer;

constexpr uint32_t kReplyId = 0x01020304;

// The server's side: the replies our interface sends to it, as message
// bytes.
class ReplyCapture {
public:
    OV::MethodReplyContext context(uint32_t replyId = kReplyId)
    {
        return {replyId, peer_.address(), &ours_.networkInterface};
    }

    // The bodies after the reply id of every reply received now; "" when
    // none came.
    std::vector<std::string> bodies()
    {
        std::vector<std::string> found;
        while (auto datagram = peer_.receive(100)) {
            const auto packet = OV::Mercury::testing::RawCodec::decode(datagram->bytes);
            const std::string messages(packet.messages.begin(), packet.messages.end());
            // 0xFF, the 4-byte length (reply id and body), the reply id.
            EXPECT_EQ(messages.substr(0, 1), "\xFF");
            EXPECT_EQ(messages.substr(5, 4), "\x04\x03\x02\x01");
            found.push_back(messages.substr(9));
            EXPECT_EQ(messages.size(), 5u + uint8_t(messages[1]));
        }
        return found;
    }

private:
    RawUdpPeer peer_;
    LoopbackInterface ours_;
};

OV::ScriptCallResult callMethod(FleetTest::Fleet& fleet, const std::string& name, const OV::MethodReplyContext& context,
                                const std::string& arguments = {})
{
    const OV::MethodDescription& method = *fleet.description().clientMethods().find(name);
    return OV::EntityMethodCall(method, context, fleet.ship()).call(*FleetTest::streamOf(arguments));
}

SmartPointer<OV::PyFuture> newFuture()
{
    ScriptObject holder = ScriptObject::steal(new OV::PyFuture);
    return SmartPointer<OV::PyFuture>(static_cast<OV::PyFuture*>(static_cast<PyObjectPlus*>(holder.get())));
}

TEST(EntityMethodResponse, RepliesOnceWithValuesOrFailure)
{
    FleetTest::Fleet fleet;
    ReplyCapture server;
    EXPECT_FALSE(callMethod(fleet, "one", server.context(OV::MethodReplyContext::kNoReply)).failed);
    EXPECT_FALSE(callMethod(fleet, "quiet", server.context()).failed);
    EXPECT_EQ(server.bodies(), std::vector<std::string>{}) << "no reply wanted, or nothing to return";

    EXPECT_FALSE(callMethod(fleet, "one", server.context()).failed);
    EXPECT_EQ(server.bodies(), std::vector<std::string>{"\x00\x05"s});
    EXPECT_FALSE(callMethod(fleet, "pair", server.context()).failed);
    EXPECT_EQ(server.bodies(), std::vector<std::string>{"\x00\x03\x04"s});

    const OV::ScriptCallResult list = callMethod(fleet, "two", server.context());
    EXPECT_TRUE(list.failed);
    EXPECT_EQ(list.code.value(), int(OV::PyErrorCode::TypeError));
    EXPECT_EQ(list.message, "Invalid return arguments, expecting tuple, got list instead");
    EXPECT_EQ(server.bodies(), std::vector<std::string>{"\x01"s});

    ScopedCapture capture;
    const OV::ScriptCallResult raised = callMethod(fleet, "broken", server.context());
    EXPECT_EQ(raised.message, "Call to script entity method failed");
    EXPECT_EQ(server.bodies(), std::vector<std::string>{"\x01"s});

    OV::EntityMethodAutoResponse first(*fleet.description().clientMethods().find("one"), server.context());
    {
        OV::EntityMethodAutoResponse moved(std::move(first));
        moved.setReturnValues(EntityDefTest::value("(6,)"));
    }
    EXPECT_EQ(server.bodies(), std::vector<std::string>{"\x00\x06"s}) << "only the moved-to response replies";
}

TEST(EntityMethodResponse, FuturesReplyWhenTheyComplete)
{
    FleetTest::Fleet fleet;
    ReplyCapture server;
    PyObject* fleetModule = PyImport_AddModule("Fleet");

    SmartPointer<OV::PyFuture> value = newFuture();
    PyObject_SetAttrString(fleetModule, "pending", value.get());
    EXPECT_FALSE(callMethod(fleet, "later", server.context()).failed);
    EXPECT_EQ(server.bodies(), std::vector<std::string>{});
    ScriptObject nine = ScriptObject::steal(PyInt_FromLong(9));
    value->setResult(nine.get());
    EXPECT_EQ(server.bodies(), std::vector<std::string>{"\x00\x09"s});

    SmartPointer<OV::PyFuture> failing = newFuture();
    PyObject_SetAttrString(fleetModule, "pending", failing.get());
    callMethod(fleet, "later", server.context());
    PyErr_SetString(PyExc_ValueError, "no");
    failing->setResult(nullptr);
    EXPECT_EQ(server.bodies(), std::vector<std::string>{"\x01"s});

    ScopedCapture capture;
    {
        SmartPointer<OV::PyFuture> never = newFuture();
        PyObject_SetAttrString(fleetModule, "pending", never.get());
        callMethod(fleet, "later", server.context());
        PyObject_DelAttrString(fleetModule, "pending");
    }
    EXPECT_EQ(server.bodies(), std::vector<std::string>{"\x01"s}) << "answered when collected";
    EXPECT_EQ(capture.matching("EntityMethodAutoResponse: Result values weren't set for 'later' method\n").size(), 1u);
}

} // namespace
