#include <cstdint>

#include "cstdmf/crash_handler.h"
#include "ovclient/maintasks/client_tasks.h"
#include "ovclient/ov_win_main.h"

// By the graphics drivers' published conventions these ask a machine with
// two graphics processors to run the client on the discrete one; nothing in
// the program reads them.
extern "C" {
__attribute__((used, visibility("default"))) int32_t NvOptimusEnablement = 1;
__attribute__((used, visibility("default"))) int32_t AmdPowerXpressRequestHighPerformance = 1;
}

int main(int argc, char** argv)
{
    OV::installCrashHandler();
    return OV::OVWinMain(argc, argv, &OV::makeClientTasks);
}
