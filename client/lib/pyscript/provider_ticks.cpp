#include "pyscript/provider_ticks.h"

#include "pyscript/matrix_provider.h"
#include "pyscript/vector4_provider.h"

namespace Script {

namespace {

// Walks by index and re-reads the size, so a tick that (against the rule)
// destroys a provider cannot make the walk read freed memory.
template <class Provider>
void tickAll(const std::vector<Provider*>& list, float dTime)
{
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->tick(dTime);
    }
}

} // namespace

void tickProviders(float dTime)
{
    tickAll(Vector4Provider::s_tickList, dTime);
    tickAll(MatrixProvider::s_tickList, dTime);
}

} // namespace Script
