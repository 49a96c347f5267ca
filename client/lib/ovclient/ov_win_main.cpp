#include "ovclient/ov_win_main.h"

#include <chrono>
#include <string>

#include "cstdmf/assertion_report.h"
#include "cstdmf/task_system.h"
#include "ovapp/app_logging.h"
#include "ovclient/client_cfg.h"
#include "ovclient/crash_report_client.h"
#include "ovclient/platform_startup.h"
#include "pyscript/script.h"
#include "pyscript/script_host.h"
#include "resmgr/auto_config.h"
#include "resmgr/data_section_census.h"
#include "resmgr/ov_resource.h"
#include "visual_scripts_system/nodes/nodes_registrator.h"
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

// The resource manager from the mounting of the resource paths to shutdown.
class ResourcesScope {
public:
    explicit ResourcesScope(const AppOptions& options) { OVResource::init(options.resPaths, options.safeMode); }
    ~ResourcesScope()
    {
        // Sections released after this find no census to leave.
        DSCStuff::deleteInstance();
        OVResource::fini();
    }
    ResourcesScope(const ResourcesScope&) = delete;
    ResourcesScope& operator=(const ResourcesScope&) = delete;
};

// The engine configuration: every registered configuration value is filled
// from the copies of "resources.xml", whose first copy is the root the rest
// of the program reads. Null when the resource tree has none.
DataSectionPtr loadEngineConfig()
{
    AutoConfig::configureFromFile("resources.xml");
    return OVResource::openSection("resources.xml");
}

// The interpreter, from the script start-up to shutdown. It runs the
// personality on the main thread; the script paths resolve through the
// mounted resource tree.
class ScriptScope {
public:
    ScriptScope()
        : start_(std::chrono::steady_clock::now()), host_([start = start_] {
              return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          })
    {
        Script::setPathResolver(
            [](std::string& path) { return static_cast<Script::FileKind>(OVResource::resolveToAbsolutePath(path)); });
        Script::postInit(host_.init({"scripts/client_common", "scripts/client_components"}, "client"));
    }
    ~ScriptScope()
    {
        host_.fini();
        Script::setPathResolver({});
    }
    ScriptScope(const ScriptScope&) = delete;
    ScriptScope& operator=(const ScriptScope&) = delete;

private:
    std::chrono::steady_clock::time_point start_;
    Script::ScriptHost host_;
};

} // namespace

int OVWinMain(int argc, const char* const* argv)
{
    ClientCfg cfg;
    {
        // A command line that does not parse never stops start-up: what was
        // bound so far stands, and the parser's messages are dropped.
        char messages[16384] = {};
        ZU::StringBuilder messageBuilder(messages, sizeof(messages));
        parseCommandLine(cfg, argc, argv, messageBuilder);
    }
    const AssertionHandlerScope assertionHandler;
    applyClientCfg(cfg);
    // The store platform: refused hosts, then the manager and its start gate.
    if (refuseUnsupportedHost()) {
        return 0;
    }
    PlatformScope platform(cfg.appType);
    if (platform.shouldTerminate()) {
        return -1;
    }
    const TaskManagerScope taskManager;

    const ResourcesScope resources(cfg.options);
    const DataSectionPtr config = loadEngineConfig();
    startAppLogging(config);
    platform.init(config);
    const PYX::Client::Scope crashReports(config);
    // The crash reports name the realms and the installation the platform decided.
    const auto realms = platform.realmInfo();
    PYX::Client::setRealmInfo(realms.clientRealm, realms.accountRealm, realms.installationId);
    const ScriptScope scripts;
    platform.postInit(config);
    // The world's start-up registers the built-in visual-script node types;
    // until the world task exists, that happens here, once the scripts run.
    vs::init();
    return 0;
}

} // namespace OV
