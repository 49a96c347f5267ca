#pragma once

#include <cstdint>

#include "cstdmf/vector3.h"

// What an entity's movement filter sees of the entity and of the server
// link. The client entities implement them; the physics' ship filter is
// one of the filters.
namespace OV {

// The entity a filter places.
class MovementFilterTarget {
public:
    virtual ~MovementFilterTarget() = default;
    virtual void place(const uint32_t* spaceId, const uint32_t* vehicleId, const Vector3* position,
                       const float* direction) = 0;

    Vector3 velocity;
};

// Takes the server's positions of an entity and places it once a frame.
class MovementFilter {
public:
    virtual ~MovementFilter() = default;
    virtual void reset(double time) = 0;
    virtual void input(double time, uint32_t spaceId, uint32_t vehicleId, const Vector3& position,
                       const Vector3& positionError, const float* direction) = 0;
    virtual void output(double time, MovementFilterTarget& target) = 0;
    virtual bool getLastInput(double&, uint32_t&, uint32_t&, Vector3&, Vector3&, float*) { return false; }
    virtual bool visitInputs() { return false; }
};

// The round-trip time of the server connection's channel, in seconds; 0
// when there is no connection in the connected state or it has no channel.
class ServerRoundTrip {
public:
    virtual ~ServerRoundTrip() = default;
    virtual double roundTripTime() const = 0;
};

} // namespace OV
