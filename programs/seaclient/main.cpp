#include "cstdmf/crash_handler.h"
#include "ovapp/ov_win_main.h"

int main()
{
    OV::installCrashHandler();
    return OV::OVWinMain();
}
