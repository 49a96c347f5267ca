// One interpreter per test process: the environment starts it before the
// first test and stops it after the last. Tests that start or stop an
// interpreter of their own run as death tests, in a fresh process (the
// "threadsafe" style re-runs this program), where the environment stays out.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "cstdmf/tests/scoped_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "pyscript/script.h"
#include "pyscript/script_thread.h"
#include "resmgr/data_section_census.h"
#include "resmgr/ov_resource.h"
#include "script_test_support.h"

namespace ScriptTest {

namespace {

struct HarnessState {
    std::unique_ptr<OVTest::TempDir> root;
    std::string rootPath;
    std::vector<std::string> paths;
    bool started = false;
    std::vector<Logging::testing::CapturedRecord> startupRecords;
};

HarnessState& state()
{
    static HarnessState harness;
    return harness;
}

class InterpreterEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        HarnessState& harness = state();
        harness.root = std::make_unique<OVTest::TempDir>();
        harness.rootPath = harness.root->path().string();
        writeResourceTree(harness.rootPath);
        installResolver(harness.rootPath);
        OVResource::init(harness.rootPath, false);
        harness.paths = treePaths(harness.rootPath);
        Script::argv() = {"seaclient", "--res", "sample"};
        Logging::testing::ScopedCapture capture;
        harness.started = host().init(harness.paths, "client");
        harness.startupRecords = capture.records();
    }

    void TearDown() override
    {
        host().fini();
        DSCStuff::deleteInstance();
        OVResource::fini();
        state().root.reset();
    }
};

} // namespace

const std::string& resourceRoot()
{
    return state().rootPath;
}

const std::vector<std::string>& callerPaths()
{
    return state().paths;
}

bool started()
{
    return state().started;
}

const std::vector<Logging::testing::CapturedRecord>& startupRecords()
{
    return state().startupRecords;
}

} // namespace ScriptTest

int main(int argc, char** argv)
{
    const bool deathTestChild = ScriptTest::isDeathTestChild(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!deathTestChild) {
        ::testing::AddGlobalTestEnvironment(new ScriptTest::InterpreterEnvironment);
    }
    return RUN_ALL_TESTS();
}
