#include "winmodule/module.h"

#include <dlfcn.h>

#include <utility>

namespace WinModule {

std::string fileFor(const std::string& moduleName)
{
    std::string name = moduleName;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) {
        const size_t slash = name.rfind('/');
        const size_t start = slash == std::string::npos ? 0 : slash + 1;
        name = name.substr(0, start) + "lib" + name.substr(start, name.size() - start - 4) + ".so";
    }
    return name.find('/') == std::string::npos ? "./" + name : name;
}

Module Module::load(const std::string& moduleName)
{
    Module module;
    module.m_handle = ::dlopen(fileFor(moduleName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module.m_handle) {
        module.m_error = kModuleNotFound;
        const char* text = ::dlerror();
        module.m_errorText = text ? text : "";
    }
    return module;
}

Module Module::loaded(const std::string& moduleName)
{
    Module module;
    module.m_handle = ::dlopen(fileFor(moduleName).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!module.m_handle) {
        module.m_error = kModuleNotFound;
        const char* text = ::dlerror();
        module.m_errorText = text ? text : "";
    }
    return module;
}

Module::Module(Module&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(other.m_error),
      m_errorText(std::move(other.m_errorText))
{
}

Module& Module::operator=(Module&& other) noexcept
{
    if (this != &other) {
        if (m_handle) {
            ::dlclose(m_handle);
        }
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = other.m_error;
        m_errorText = std::move(other.m_errorText);
    }
    return *this;
}

Module::~Module()
{
    if (m_handle) {
        ::dlclose(m_handle);
    }
}

void* Module::entry(const std::string& name)
{
    if (!m_handle) {
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(m_handle, name.c_str());
    if (!address) {
        m_error = kProcNotFound;
        const char* text = ::dlerror();
        m_errorText = text ? text : "";
    }
    return address;
}

} // namespace WinModule
