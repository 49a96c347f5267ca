#pragma once

// The fake monitor library held open by a test, so that its seam can be set
// before the wrapper loads it and read after it unloads it.

#include <dlfcn.h>

#include <string>

#include "pyx_monitor/fake/fake_pyx_monitor.h"

namespace PYX::testing {

class FakeLibrary {
public:
    explicit FakeLibrary(const std::string& dir)
        : handle_(::dlopen((dir + "/libpyx_monitor_client.so").c_str(), RTLD_NOW))
    {
        if (!handle_)
            return;
        seam_ = reinterpret_cast<PyxMonitor::FakeSeamFn>(::dlsym(handle_, "PyxFake_seam"))();
        *seam_ = PyxMonitor::FakeSeam{};
    }
    ~FakeLibrary()
    {
        if (handle_)
            ::dlclose(handle_);
    }
    FakeLibrary(const FakeLibrary&) = delete;
    FakeLibrary& operator=(const FakeLibrary&) = delete;

    PyxMonitor::FakeSeam& seam() { return *seam_; }
    std::string calls() const { return seam_->calls; }

private:
    void* handle_;
    PyxMonitor::FakeSeam* seam_ = nullptr;
};

} // namespace PYX::testing
