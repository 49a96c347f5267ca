#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace WinIpc {

// A handle on a named mutex that other processes can count (see README). The
// mutex exists while any process holds a handle; a handle dies with its
// process.
class NamedMutex {
public:
    // CreateMutexW without ownership: creates or opens. Gives a Windows error.
    static uint32_t create(std::u16string_view name, std::unique_ptr<NamedMutex>& out);
    // OpenMutexW and the object's handle count, without keeping a handle:
    // handles is the number of handles open in all processes.
    static uint32_t query(std::u16string_view name, bool& exists, uint32_t& handles);

    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

private:
    NamedMutex(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    int fd_;
    std::string path_;
};

} // namespace WinIpc
