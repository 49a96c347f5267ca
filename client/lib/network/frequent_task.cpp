#include "network/frequent_task.h"

#include <algorithm>

namespace OV::Mercury {

FrequentTasks::~FrequentTasks()
{
    if (destroyedFlag_ != nullptr)
        *destroyedFlag_ = true;
}

void FrequentTasks::add(FrequentTask* task)
{
    tasks_.push_back(task);
    modified_ = true;
}

bool FrequentTasks::remove(FrequentTask* task)
{
    const auto it = std::find(tasks_.begin(), tasks_.end(), task);
    if (it == tasks_.end())
        return false;
    tasks_.erase(it);
    modified_ = true;
    return true;
}

void FrequentTasks::process()
{
    if (destroyedFlag_ != nullptr) {
        // A pass inside another pass of the same dispatcher: the outer pass
        // owns the flag. A list the outer pass already saw change is left alone.
        if (!modified_)
            runTasks(*destroyedFlag_);
        return;
    }
    bool destroyed = false;
    destroyedFlag_ = &destroyed;
    runTasks(destroyed);
    if (!destroyed)
        destroyedFlag_ = nullptr;
}

void FrequentTasks::runTasks(bool& destroyed)
{
    modified_ = false;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        tasks_[i]->doTask();
        if (destroyed)
            return;
        // Tasks added or removed run, or stop running, from the next pass.
        if (modified_)
            return;
    }
}

} // namespace OV::Mercury
