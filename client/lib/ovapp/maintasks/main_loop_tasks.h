#pragma once

// The main-loop tasks as one group, in the order of the template arguments:
// each task may use what the tasks before it built.

#include <array>
#include <functional>
#include <memory>
#include <tuple>

#include "ovapp/maintasks/main_loop_task.h"
#include "ovapp/module.h"

template <typename... Tasks>
class MainLoopTasks final : public OV::IMainLoopTasks {
public:
    static constexpr size_t kCount = sizeof...(Tasks);

    explicit MainLoopTasks(std::unique_ptr<Tasks>... tasks) : tasks_{std::move(tasks)...} {}

    // Deletes the tasks from the last to the first, whether fini ran or not.
    ~MainLoopTasks() override
    {
        for (size_t i = kCount; i-- > 0;) {
            tasks_[i].reset();
        }
    }

    // Stops at the first abort or failure; the tasks after it stay
    // uninitialised. An empty abort check is a programming error.
    bool init(const std::function<bool()>& abortCheck) override
    {
        for (auto& task : tasks_) {
            if (abortCheck()) {
                return false;
            }
            if (!task->init()) {
                return false;
            }
        }
        initialised_.exchange(true);
        return true;
    }

    void fini() override
    {
        for (size_t i = kCount; i-- > 0;) {
            if (tasks_[i]->initialised.load()) {
                tasks_[i]->fini();
            }
        }
        initialised_.exchange(false);
        finished_ = true;
    }

    void waitTick(float seconds) override
    {
        for (auto& task : tasks_) {
            task->waitTick(seconds);
        }
    }
    void update(const OV::FrameStatistics& stats) override
    {
        for (auto& task : tasks_) {
            task->update(stats);
        }
    }
    void updateInactive(const OV::FrameStatistics& stats) override
    {
        for (auto& task : tasks_) {
            task->updateInactive(stats);
        }
    }
    bool isInitialised() const override { return initialised_.load(); }
    bool isFinished() const { return finished_; }

    MainLoopTask& task(size_t index) { return *tasks_[index]; }

private:
    std::atomic<bool> initialised_{false};
    bool finished_ = false;
    std::array<std::unique_ptr<MainLoopTask>, kCount> tasks_;
};
