#include "quenlo/physics/ship_filter.h"

#include <cstdarg>
#include <cstdio>

#include "cstdmf/vector_math.h"

namespace {

// Main thread only, like the filters that write it.
FILE* traceFile()
{
    static FILE* file = std::fopen("logger.log", "wb");
    return file;
}

} // namespace

void writeTraceLine(const char* format, ...)
{
    char line[2048];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length <= 0)
        return;
    FILE* file = traceFile();
    if (!file)
        return;
    std::fwrite(line, 1, std::min<size_t>(size_t(length), sizeof line - 1), file);
    std::fwrite("\r\n", 1, 2, file);
    std::fflush(file);
}

void ShipFilter::input(double time, uint32_t spaceId, uint32_t vehicleId, const Vector3& position,
                       const Vector3& positionError, const float* direction)
{
    const float rtt = link_ ? float(link_->roundTripTime()) : 0.f;
    if (!samples_.ready)
        return;
    Sample sample{time - double(rtt), spaceId, vehicleId, position, positionError, {}};
    for (int i = 0; i < 3; ++i)
        sample.direction[i] = direction[i];
    samples_.push(sample);

    if (!(samples_.full() && samples_.ready && smoothed_.ready))
        return;
    const Sample& prev = samples_.previous(1);
    Sample mean = sample;
    mean.time = (sample.time + prev.time) * 0.5;
    mean.position = (sample.position + prev.position) * 0.5f;
    smoothed_.push(mean);

    if (!(smoothed_.full() && smoothed_.ready && velocities_.ready))
        return;
    const Sample& s0 = smoothed_.previous(0);
    const Sample& s1 = smoothed_.previous(1);
    const float dt = float(s0.time - s1.time);
    // Samples of one time tell nothing about motion.
    if (dt == 0.f)
        return;
    const float w = 1.f / dt;
    const Vector3 v = (s0.position - s1.position) * w;
    velocities_.push(v);

    if (!(velocities_.full() && velocities_.ready))
        return;
    const Vector3& vp = velocities_.previous(1);
    acceleration_ = (v - vp) * w;
    accelerationValid_ = true;
    writeTraceLine("[%f]Filter %f / %f/ %f, %f - %f", double(rtt), double(s0.position.z - s1.position.z), double(dt),
                   double(acceleration_.z), double(v.z), double(vp.z));
}

void ShipFilter::output(double time, OV::MovementFilterTarget& target)
{
    const Sample* s = nullptr;
    Vector3 position, velocity;
    const bool haveVelocity = velocities_.full() && velocities_.ready;
    if (smoothed_.full() && smoothed_.ready) {
        s = &smoothed_.previous(0);
        if (s->time >= time) {
            position = s->position;
            velocity = haveVelocity ? velocities_.previous(0) : Vector3();
        } else {
            const Vector3 v = haveVelocity ? velocities_.previous(0) : Vector3();
            if (!accelerationValid_)
                acceleration_ = Vector3();
            const float d = float(time - s->time);
            velocity = v + acceleration_ * d;
            position = s->position + v * d + acceleration_ * (d * d) * 0.5f;
        }
    } else if (samples_.full() && samples_.ready) {
        s = &samples_.previous(0);
        position = s->position;
    } else {
        return;
    }
    outPosition_ = position;
    outVelocity_ = velocity;
    target.place(&s->spaceId, &s->vehicleId, &position, s->direction);
    target.velocity = velocity;
}
