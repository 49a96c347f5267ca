#include "ovapp/maintasks/engine_tasks.h"

#include "visual_scripts_system/nodes/nodes_registrator.h"

namespace OV {

bool WorldApp::init()
{
    vs::init();
    return MainLoopTask::init();
}

} // namespace OV
