#include "cstdmf/thread_random.h"

std::mt19937& threadRandomEngine()
{
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}
