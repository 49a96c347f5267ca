#include "cstdmf/crash_handler.h"
#include "ovclient/maintasks/client_tasks.h"
#include "ovclient/ov_win_main.h"

int main(int argc, char** argv)
{
    OV::installCrashHandler();
    return OV::OVWinMain(argc, argv, &OV::makeClientTasks);
}
