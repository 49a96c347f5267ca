#include "entitydef/return_values_handler.h"

#include <gtest/gtest.h>

#include <deque>

#include "definition_tree.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;

// Keeps the replies and failures handed over and runs them when asked, as
// the server message handler does on the main thread.
class QueuedHandover final : public OV::ReplyHandover {
public:
    void onReplyMessage(BinaryIStream& reply, ReplyCallback callback) override
    {
        const int32_t length = reply.remainingLength();
        const void* bytes = reply.retrieve(length);
        queue_.push_back(
            [bytes = std::string(static_cast<const char*>(bytes), size_t(length)), callback = std::move(callback)] {
                MemoryOStream stream;
                stream.addBlob(bytes.data(), int32_t(bytes.size()));
                callback(stream);
            });
    }
    void onReplyException(const char* reasonName, FailureCallback callback) override
    {
        queue_.push_back(
            [reason = std::string(reasonName), callback = std::move(callback)] { callback(reason.c_str()); });
    }

    void runAll()
    {
        while (!queue_.empty()) {
            queue_.front()();
            queue_.pop_front();
        }
    }

private:
    std::deque<std::function<void()>> queue_;
};

OV::MethodDescription twoWayMethod(const std::string& returnValues)
{
    OV::MethodDescription method;
    EXPECT_TRUE(method.parse("Ship", TypeTest::xmlSection("<f>" + returnValues + "</f>"), OV::MethodDescription::kBase,
                             nullptr));
    return method;
}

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

TEST(ReturnValuesHandler, HandsRepliesAndFailuresOverToResolveTheFuture)
{
    QueuedHandover handover;
    const OV::MethodDescription method = twoWayMethod("<ReturnValues><a> INT8 </a><b> INT8 </b></ReturnValues>");

    auto* replied = new OV::ReturnValuesHandler(method, handover);
    SmartPointer<OV::PyFuture> repliedFuture = replied->takeFuture();
    auto* failed = new OV::ReturnValuesHandler(method, handover);
    SmartPointer<OV::PyFuture> failedFuture = failed->takeFuture();

    MemoryOStream body;
    body.addBlob("\x00\x03\x04", 3);
    OV::Mercury::MessageHeader header;
    replied->handleMessage(OV::Mercury::Address(), header, body, nullptr);
    failed->handleException(OV::Mercury::NubException{OV::Mercury::REASON_TIMER_EXPIRED, {}}, nullptr);
    EXPECT_FALSE(repliedFuture->isReady()) << "nothing is resolved before the main thread runs the hand-over";

    handover.runAll();
    EXPECT_EQ(outcome(*repliedFuture), "(3, 4)");
    EXPECT_EQ(outcome(*failedFuture), "TwoWayError('OVMercuryError', ('REASON_TIMER_EXPIRED',))");
}

TEST(ReturnValuesHandler, AHandlerNeverAnsweredKeepsTheFuturePending)
{
    QueuedHandover handover;
    const OV::MethodDescription method = twoWayMethod("<ReturnValues/>");
    {
        OV::ReturnValuesHandler handler(method, handover);
        SmartPointer<OV::PyFuture> future = handler.takeFuture();
        handler.handleShuttingDown(OV::Mercury::NubException{OV::Mercury::REASON_SHUTTING_DOWN, {}}, nullptr);
        EXPECT_FALSE(future->isReady());
    }
}

} // namespace
