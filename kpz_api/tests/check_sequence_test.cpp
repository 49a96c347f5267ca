// The check order, the closure of requirements and the requirement gate, over
// checks that only record.
#include <gtest/gtest.h>

#include "kpz_api/accessibility_controller.h"

namespace ZUC {
namespace {

// Passes every check unless told otherwise and records each as "Name" or
// "Name!" (may act).
class RecordingController final : public BaseAccessibilityController {
public:
    void dropRunningMarks() override {}
    KPZResult checkReadyForInteraction(bool a) override { return run("ReadyForInteraction", a); }
    KPZResult ensureRunningMarks(bool a) override { return run("RunningMarks", a); }
    KPZResult checkGameImported(bool a) override { return run("GameImported", a); }
    KPZResult checkLoggedIn(bool a) override { return run("LoggedIn", a); }
    KPZResult checkLegalDocsAccepted(bool a) override { return run("LegalDocsAccepted", a); }
    KPZResult checkNoOtherGameRunning(bool a) override { return run("NoOtherGameRunning", a); }
    KPZResult checkUpdateFinished(bool a) override { return run("UpdateFinished", a); }

    std::string calls;
    std::string failing;

private:
    KPZResult run(const std::string& name, bool mayAct)
    {
        calls += name + (mayAct ? "! " : " ");
        return name == failing ? KPZ_E_STARTING : KPZ_S_OK;
    }
};

TEST(CheckSequenceTest, RequirementsRunTheirChecksInOrder)
{
    struct Case {
        uint64_t requirements;
        int32_t mayAct;
        KPZResult result;
        std::string calls;
    };
    const Case cases[] = {
        {0, 0, KPZ_S_OK, "RunningMarks! "},
        {4, 0, KPZ_S_OK, "RunningMarks! ReadyForInteraction GameImported LoggedIn "},
        {16 | 2, 1, KPZ_S_OK, "RunningMarks! ReadyForInteraction! NoOtherGameRunning! GameImported! "},
        {8 | 32, 0, KPZ_S_OK, "RunningMarks! ReadyForInteraction GameImported LegalDocsAccepted UpdateFinished "},
        {1 << 20, 0, KPZ_S_OK, "RunningMarks! "}, // bits without a state are ignored
        {1, 2, KPZ_E_INVALID_ARG, ""},
        {0, 2, KPZ_S_OK, "RunningMarks! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requirements);
        RecordingController controller;
        EXPECT_EQ(controller.prepare({c.requirements, c.mayAct}), c.result);
        EXPECT_EQ(controller.calls, c.calls);
        EXPECT_TRUE(controller.prepared());
    }
}

TEST(CheckSequenceTest, AFailingCheckStopsTheSequenceAndKeepsEarlierStates)
{
    RecordingController controller;
    controller.failing = "GameImported";
    EXPECT_EQ(controller.prepare({4, 1}), KPZ_E_STARTING);
    EXPECT_EQ(controller.calls, "RunningMarks! ReadyForInteraction! GameImported! ");
    EXPECT_EQ(controller.state(), State::kRunningMarks | State::kReadyForInteraction);
}

TEST(CheckSequenceTest, TheGateNeedsPrepareAndReverifiesOnlyUntrustedStates)
{
    RecordingController controller;
    EXPECT_EQ(controller.gate(0, 0), KPZ_E_NOT_INITIALIZED);
    controller.failing = "ReadyForInteraction";
    EXPECT_EQ(controller.prepare({1, 0}), KPZ_E_STARTING);
    controller.calls.clear();
    EXPECT_EQ(controller.gate(0, 0), KPZ_S_OK); // Prepare was called
    EXPECT_EQ(controller.gate(6, 0), KPZ_E_NOT_INITIALIZED);
    EXPECT_EQ(controller.calls, "");
    controller.failing.clear();
    EXPECT_EQ(controller.prepare({4, 0}), KPZ_S_OK);
    controller.calls.clear();
    EXPECT_EQ(controller.gate(30, 24), KPZ_S_OK);
    EXPECT_EQ(controller.calls, "RunningMarks ReadyForInteraction ");
    controller.calls.clear();
    EXPECT_EQ(controller.gate(30, 0), KPZ_S_OK);
    EXPECT_EQ(controller.calls, "RunningMarks ReadyForInteraction GameImported LoggedIn ");
    controller.failing = "ReadyForInteraction";
    EXPECT_EQ(controller.gate(14, 8), KPZ_E_STARTING); // a re-verification gives the check's own code
    EXPECT_EQ(controller.gate(32, 0), KPZ_E_NOT_INITIALIZED);
}

TEST(CheckSequenceTest, ClosureAndVersion)
{
    EXPECT_EQ(closure(State::kLoggedIn), State::kLoggedIn | State::kGameImported | State::kReadyForInteraction);
    EXPECT_EQ(closure(State::kUpdateFinished),
              State::kUpdateFinished | State::kGameImported | State::kReadyForInteraction);
    EXPECT_EQ(closure(State::kRunningMarks | State::kNoOtherGameRunning),
              State::kRunningMarks | State::kNoOtherGameRunning);
    EXPECT_EQ(apiVersionText(), "24.0.1.432");
}

} // namespace
} // namespace ZUC
