#pragma once

#include <array>
#include <cstdint>

#include "cstdmf/vector3.h"
#include "quenlo/physics/movement_filter.h"

// Smooths a ship entity's server positions by averaging neighbours,
// estimates velocity and acceleration from the smoothed samples and
// extrapolates from the newest one; it never goes back in time.
class ShipFilter : public OV::MovementFilter {
public:
    struct Sample {
        double time = 0.0;
        uint32_t spaceId = 0;
        uint32_t vehicleId = 0;
        Vector3 position;
        Vector3 positionError;
        float direction[3] = {0, 0, 0};
    };

    // Element (head + k) mod N is the k-th previous value.
    template <class T, uint32_t N>
    struct Ring {
        std::array<T, N> values{};
        uint32_t head = 0;
        uint32_t count = 0;
        bool ready = true;

        void push(const T& value)
        {
            if (count < N)
                ++count;
            head = (head + N - 1) % N;
            values[head] = value;
        }
        bool full() const { return count == N; }
        const T& previous(uint32_t k) const { return values[(head + k) % N]; }
    };

    // Without a link, input times are not shifted.
    explicit ShipFilter(const OV::ServerRoundTrip* link = nullptr) : link_(link) {}

    void reset(double) override {}
    void input(double time, uint32_t spaceId, uint32_t vehicleId, const Vector3& position, const Vector3& positionError,
               const float* direction) override;
    void output(double time, OV::MovementFilterTarget& target) override;

    const Ring<Sample, 3>& samples() const { return samples_; }
    const Ring<Sample, 4>& smoothed() const { return smoothed_; }
    const Vector3& acceleration() const { return acceleration_; }
    bool accelerationValid() const { return accelerationValid_; }

private:
    const OV::ServerRoundTrip* link_;
    Ring<Sample, 3> samples_;
    Ring<Sample, 4> smoothed_;
    Ring<Vector3, 2> velocities_;
    Vector3 acceleration_;
    bool accelerationValid_ = false;
    Vector3 outPosition_;
    Vector3 outVelocity_;
};

// Appends one formatted line and "\r\n" to "logger.log" in the current
// directory, created at the first line and kept open; best effort.
void writeTraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
