#pragma once

#include <cstddef>
#include <vector>

namespace OV::Mercury {

// Work that runs once in every pass of a dispatcher.
class FrequentTask {
public:
    explicit FrequentTask(const char* name) : name_(name) {}
    virtual ~FrequentTask() = default;
    virtual void doTask() = 0;
    const char* name() const { return name_; }

private:
    const char* name_;
};

// The frequent tasks of one dispatcher, in registration order. Tasks may add
// or remove tasks, or destroy the list's dispatcher, while the list runs.
class FrequentTasks {
public:
    FrequentTasks() = default;
    FrequentTasks(const FrequentTasks&) = delete;
    FrequentTasks& operator=(const FrequentTasks&) = delete;
    ~FrequentTasks();

    void add(FrequentTask* task);
    // Removes the first occurrence; false when the task is not registered.
    bool remove(FrequentTask* task);
    void process();
    size_t size() const { return tasks_.size(); }

private:
    void runTasks(bool& destroyed);

    std::vector<FrequentTask*> tasks_;
    bool modified_ = false;
    bool* destroyedFlag_ = nullptr;
};

} // namespace OV::Mercury
