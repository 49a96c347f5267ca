#pragma once

#include <cstdint>
#include <string>

// The file behind a named object and the handles on it (see README).
namespace WinIpc::internal {

enum class FileType { Regular, Fifo };

// Takes a handle on the object file at path: opens it (creating it when
// create is set, a FIFO with the given mode for FileType::Fifo) and holds a
// shared lock on it. firstHandle tells whether no other handle was open.
// Without create, a file that no handle holds counts as missing.
uint32_t acquire(const std::string& path, FileType type, bool create, unsigned mode, int& fd, bool& firstHandle);

// Drops a handle; the last one removes the file.
void release(int fd, const std::string& path);

// The number of open handles on the object file at path (0 when missing).
uint32_t handleCount(const std::string& path, uint32_t& count);

} // namespace WinIpc::internal
