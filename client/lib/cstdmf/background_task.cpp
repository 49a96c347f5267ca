#include "cstdmf/background_task.h"

void BackgroundTask::doBackgroundTask(TaskManager&) {}

void BackgroundTask::doBackgroundTaskOnThread(TaskManager& manager, BackgroundTaskThread&)
{
    doBackgroundTask(manager);
}

void BackgroundTask::doMainThreadTask(TaskManager&) {}

void BackgroundTask::cancel()
{
    cancelled_ = true;
}

void BackgroundTask::discard(TaskManager&) {}
