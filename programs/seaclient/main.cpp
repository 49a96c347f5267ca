#include "ovapp/ov_win_main.h"

int main()
{
    return OV::OVWinMain();
}
