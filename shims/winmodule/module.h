#pragma once

#include <cstdint>
#include <string>

namespace WinModule {

inline constexpr uint32_t kModuleNotFound = 126; // ERROR_MOD_NOT_FOUND
inline constexpr uint32_t kProcNotFound = 127;   // ERROR_PROC_NOT_FOUND

// The file a Windows module name stands for ("dir/x.dll" -> "dir/libx.so";
// a bare name is taken from the current folder).
std::string fileFor(const std::string& moduleName);

// A loaded module; an empty handle when the load failed (see error()).
class Module {
public:
    static Module load(const std::string& moduleName);
    // The module when it is already loaded, without loading it.
    static Module loaded(const std::string& moduleName);

    Module(Module&& other) noexcept;
    Module& operator=(Module&& other) noexcept;
    ~Module();

    explicit operator bool() const { return m_handle != nullptr; }
    // The entry's address, or null (error() then gives 127).
    void* entry(const std::string& name);
    uint32_t error() const { return m_error; }
    const std::string& errorText() const { return m_errorText; }

private:
    Module() = default;
    void* m_handle = nullptr;
    uint32_t m_error = 0;
    std::string m_errorText;
};

} // namespace WinModule
