#pragma once

#include <string>
#include <utility>
#include <vector>

#include "quenlo/physics/physics_params.h"

namespace PhysicsTest {

// Sets physics parameters for its lifetime and puts the old values back.
class ScopedParams {
public:
    ScopedParams() = default;
    ScopedParams(const ScopedParams&) = delete;
    ScopedParams& operator=(const ScopedParams&) = delete;
    ~ScopedParams()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            Physics::setPhysicsParam(it->first, it->second);
    }

    template <class Id>
    void set(Id id, float value)
    {
        saved_.emplace_back(std::string(Physics::paramName(id)), Physics::param(id));
        Physics::setPhysicsParam(Physics::paramName(id), value);
    }

private:
    std::vector<std::pair<std::string, float>> saved_;
};

} // namespace PhysicsTest
