#pragma once

#include "cstdmf/init_singleton.h"
#include "cstdmf/task_manager.h"

// General background work: the "App" worker.
class BgTaskManager : public InitSingleton<BgTaskManager>, public TaskManager {};

// File input and output: the "FileIO" worker.
class FileIOTaskManager : public InitSingleton<FileIOTaskManager>, public TaskManager {};
