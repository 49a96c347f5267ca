#include "system/assertion.h"

#include <mutex>

namespace Err {

namespace {

std::mutex handlerMutex;

AssertionHandler& handler()
{
    static AssertionHandler current = [](const char*, const char*, const char*, const char*, uint32_t, const char*) {};
    return current;
}

} // namespace

void reportAssertion(const char* type, const char* expression, const char* file, uint32_t line, const char* function)
{
    AssertionHandler copy;
    {
        std::lock_guard lock(handlerMutex);
        copy = handler();
    }
    if (copy) {
        copy(type, expression, "", file, line, function);
    }
}

void setAssertionHandler(AssertionHandler next)
{
    std::lock_guard lock(handlerMutex);
    handler() =
        next ? std::move(next) : [](const char*, const char*, const char*, const char*, uint32_t, const char*) {};
}

} // namespace Err
