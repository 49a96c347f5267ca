#include "ovapp/ov_win_main.h"

#include "cstdmf/assertion_report.h"
#include "cstdmf/task_system.h"
#include "ovapp/app_logging.h"
#include "ovapp/client_cfg.h"
#include "zuCore/assert.h"

namespace OV {
namespace {

// Installs the core library's assertion handler for the life of OVWinMain.
class AssertionHandlerScope {
public:
    AssertionHandlerScope() { ZU::assertionHandler = &reportAssertion; }
    ~AssertionHandlerScope() { ZU::assertionHandler = nullptr; }
    AssertionHandlerScope(const AssertionHandlerScope&) = delete;
    AssertionHandlerScope& operator=(const AssertionHandlerScope&) = delete;
};

// The task queues and the timer queue run from here until OVWinMain leaves,
// whichever way it leaves.
class TaskManagerScope {
public:
    TaskManagerScope() { Concurrency::initTaskManager(); }
    ~TaskManagerScope() { Concurrency::finiTaskManager(); }
    TaskManagerScope(const TaskManagerScope&) = delete;
    TaskManagerScope& operator=(const TaskManagerScope&) = delete;
};

} // namespace

int OVWinMain()
{
    ClientCfg cfg;
    {
        // A command line that does not parse never stops start-up: what was
        // bound so far stands, and the parser's messages are dropped.
        char messages[16384] = {};
        ZU::StringBuilder messageBuilder(messages, sizeof(messages));
        parseCommandLine(cfg, messageBuilder);
    }
    const AssertionHandlerScope assertionHandler;
    applyClientCfg(cfg);
    const TaskManagerScope taskManager;

    // No resource path is mounted yet, so there is no engine configuration:
    // the log file takes its defaults.
    const DataSectionPtr config;
    startAppLogging(config);
    return 0;
}

} // namespace OV
