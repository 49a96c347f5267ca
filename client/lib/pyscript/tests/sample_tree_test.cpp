// The sample resource tree's scripts start and stop with the interpreter;
// the personality reads its settings through ResMgr. The bare script host
// imports it without starting it (init and start come from the client).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cstdmf/tests/scoped_capture.h"
#include "pyscript/script.h"
#include "resmgr/ov_resource.h"
#include "script_test_support.h"

namespace {

std::filesystem::path sampleTree()
{
    // OV_TEST_DATA is client/lib/pyscript/tests/data of the source tree.
    const char* data = std::getenv("OV_TEST_DATA");
    return (std::filesystem::path(data != nullptr ? data : ".") / "../../../../../sample/res").lexically_normal();
}

TEST(SampleTreeDeathTest, ItsPersonalityRunsFromStartToShutdown)
{
    EXPECT_EXIT(
        {
            const std::string root = sampleTree().string();
            ScriptTest::installResolver(root);
            OVResource::init(root, false);
            Logging::testing::ScopedCapture capture;
            const bool started =
                ScriptTest::host().init({"scripts/client_common", "scripts/client_components"}, "client");
            ScriptTest::now() = 1.0;
            ScriptTest::runFrame();
            ScriptTest::host().fini();
            const bool ok = started && capture.matching("[Site] scripts of the sample tree").size() == 1 &&
                            capture.matching("onInit(False): component client, heading (0, 0, 1)").size() == 1 &&
                            capture.matching("hello from the sample tree, ticking every 1.0 s").size() == 1 &&
                            capture.matching("1.0 s of application time").size() == 1 &&
                            capture.matching("onFini after a never started run").size() == 1 &&
                            capture.matching("Traceback").empty();
            if (!ok) {
                for (const auto& record : capture.records()) {
                    std::fprintf(stderr, "%s", record.text.c_str());
                }
            }
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
