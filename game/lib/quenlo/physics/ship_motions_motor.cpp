#include "quenlo/physics/ship_motions_motor.h"

#include <algorithm>
#include <cmath>

#include "quenlo/physics/internal/vector_ops.h"

namespace Physics {

using namespace internal;

namespace {

constexpr uint32_t kSlices = 8;
constexpr uint32_t kPoints = kSlices * 3;

float clamp01(float v)
{
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

Matrix placed(const Quaternion& rotation, const Vector3& translation)
{
    Matrix m = rotation.toMatrix();
    m.m[3][0] = translation.x;
    m.m[3][1] = translation.y;
    m.m[3][2] = translation.z;
    return m;
}

Matrix transposed3(const Matrix& m)
{
    Matrix r = m;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            r.m[i][k] = m.m[k][i];
    return r;
}

void decompose(const Matrix& m, Vector3& translation, Quaternion& rotation)
{
    Vector3 scale;
    m.decompose(translation, rotation, scale);
}

} // namespace

Vector3 rotateVector(const Quaternion& q, const Vector3& v)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return {(1.f - 2.f * (y * y + z * z)) * v.x + 2.f * (x * y - w * z) * v.y + 2.f * (x * z + w * y) * v.z,
            2.f * (x * y + w * z) * v.x + (1.f - 2.f * (x * x + z * z)) * v.y + 2.f * (y * z - w * x) * v.z,
            2.f * (x * z - w * y) * v.x + 2.f * (y * z + w * x) * v.y + (1.f - 2.f * (x * x + y * y)) * v.z};
}

ShipMotionsMotor::~ShipMotionsMotor()
{
    if (Sea* s = sea(); s && s->queries && waveQueryId_ != 0 && s->queries->hasQuery(waveQueryId_))
        s->queries->removeQuery(waveQueryId_);
}

Sea* ShipMotionsMotor::sea() const
{
    return surroundings_ ? surroundings_->sea() : nullptr;
}

void ShipMotionsMotor::init(const MotorModel* model, float mass, bool heavy)
{
    model_ = model;
    if (model)
        if (const auto bounds = model->visualBounds())
            hullBox_ = *bounds;
    inertiaBox_ = hullBox_;
    const float l = hullBox_.max.z - hullBox_.min.z;
    const float h = hullBox_.max.y - hullBox_.min.y;
    const float w = hullBox_.max.x - hullBox_.min.x;
    impulseLength_ = l * 0.9375f;

    const float t = clamp01(l * 0.125f - 0.75f);
    float f = (1.f - t) * 0.18f + t * 0.4f;
    float widthScale = 1.f, lengthScale = 1.f;
    if (w > 2.f && !(h / w >= 1.2f)) {
        widthScale = 0.55f;
        f *= 1.3f;
        lengthScale = 0.8f;
    }
    if (!(l / h >= 3.f) && !(h / w >= 3.f)) {
        f *= 1.7f;
        lengthScale = 0.9f;
    }
    footprint_ = Matrix{};
    footprint_.m[0][0] = w * 0.5f * widthScale;
    footprint_.m[2][2] = l * 0.5f * lengthScale;
    footprint_.m[3][1] = std::fabs(hullBox_.min.y * f);
    footprint_.m[3][3] = 1.f;
    inertiaBox_.max.y = hullBox_.max.y * (heavy ? 0.08f : 0.2f);

    const float m = heavy ? 1650000.f : mass;
    const float dx = inertiaBox_.max.x - inertiaBox_.min.x;
    const float dy = inertiaBox_.max.y - inertiaBox_.min.y;
    const float dz = inertiaBox_.max.z - inertiaBox_.min.z;
    Matrix tensor{};
    tensor.m[0][0] = m * 0.083333336f * 225.f * (dy * dy + dz * dz);
    tensor.m[1][1] = m * 0.083333336f * 225.f * (dx * dx + dz * dz);
    tensor.m[2][2] = m * 0.083333336f * 225.f * (dx * dx + dy * dy);
    tensor.m[3][3] = 1.f;
    body_.mass = m;
    body_.gravity = 9.81f;
    body_.inverseInertia.invert(tensor);
    body_.transform = Matrix::identity();
    body_.orientation = {0, 0, 0, 1};
    body_.position = Vector3();
    body_.inverseInertiaWorld = body_.inverseInertia;
}

void ShipMotionsMotor::reset()
{
    motionCount_ = 0;
    if (Sea* s = sea(); s && s->queries)
        s->queries->removeQuery(waveQueryId_);
}

const char* ShipMotionsMotor::addMotion(int64_t type, int64_t axis, float amplitude, float period, float phase)
{
    if (uint32_t(type) > 1)
        return "invalid ship motion type";
    if (uint32_t(axis) > 2)
        return "invalid ship motion axis";
    if (motionCount_ >= kMaxMotions)
        return "too many ship motions";
    motions_[motionCount_++] = {uint32_t(type), uint32_t(axis), amplitude, period, phase};
    return nullptr;
}

void ShipMotionsMotor::setScale(float timeScale, float amplitudeScale, float weight)
{
    timeScale_ = timeScale;
    amplitudeScale_ = amplitudeScale;
    weight_ = weight;
}

Matrix ShipMotionsMotor::update(bool calmWaves, bool submerged, float dt, float deformValue, const Matrix& m)
{
    if (weight_ < 0.0001f)
        return m;
    Sea* s = sea();
    const float seaLevel = s ? s->seaLevel : 0.f;
    const float depth = std::fmax(seaLevel - m.m[3][1], 0.f);
    const float t1 = clamp01(depth * 2.6385224f - 0.0026385225f);
    const float t2 = clamp01(depth * 20.408163f - 0.020408165f);
    Matrix r = m;
    Matrix c = m;

    const bool wave = s && s->queries && s->drawSea && !(submerged && t1 >= 1.f);
    bool runMotions = !wave;
    if (wave) {
        const bool submergedMotions = submerged && t1 > 0.f;
        WaveQueries& queries = *s->queries;
        if (!queries.hasQuery(waveQueryId_)) {
            waveQueryId_ = queries.createQuery();
            return m;
        }
        // Before the first init there is no hull: all points at the origin.
        const BoundingBox hull = hullBox_.isEmpty() ? BoundingBox{} : hullBox_;
        const float step = (std::fabs(hull.max.z) * 0.3f + hull.max.z - hull.min.z) * 0.125f;
        const Matrix n = body_.transform * m;
        pairs_.clear();
        worldPoints_.clear();
        for (uint32_t i = 0; i < kSlices; ++i) {
            const float z = hull.min.z + float(i) * step;
            for (const float x : {hull.min.x, 0.f, hull.max.x}) {
                const Vector3 p = applyPoint(n, {x, 0.f, z});
                worldPoints_.push_back(p);
                pairs_.push_back({p.x, p.z});
            }
        }
        heights_.clear();
        if (queries.getQueryResults(waveQueryId_, heights_) && heights_.size() >= kPoints) {
            stepBody(calmWaves, submerged, n, worldPoints_, heights_, dt, impulseLength_, *s);
            const Matrix n2 = body_.transform * m;
            Vector3 t1Pos, t0Pos;
            Quaternion q1, q0;
            decompose(n2, t1Pos, q1);
            decompose(m, t0Pos, q0);
            const Vector3 up = rotateVector(q0, {0, 1, 0});
            const Vector3 d = t0Pos - t1Pos;
            const float w1 = clamp01(length(d) * 3.333334f - 5.666668f);
            const float w2 = clamp01((t1Pos.y - seaLevel) * 2.f - 6.f);
            const float w3 = clamp01(up.y * 6.666668f - 5.3333344f);
            const float blend = clamp01(w1 + w2 + (1.f - w3));
            if (blend > 0.001f) {
                r = placed(Quaternion::slerp(q1, q0, blend), t1Pos + d * blend);
                body_.orientation = Quaternion::slerp(body_.orientation, {0, 0, 0, 1}, blend);
                body_.position = body_.position * (1.f - blend);
                body_.linearVelocity = body_.linearVelocity * (1.f - blend);
                body_.angularVelocity = body_.angularVelocity * (1.f - blend);
            } else {
                r = n2;
            }
            frontWaveDist_ = seaLevel + heights_[22] - worldPoints_[22].y;
            backWaveDist_ = seaLevel + heights_[1] - worldPoints_[1].y;
            if (!submerged && surroundings_->hasCameraSpace() && model_ && model_->visible() && blend <= 0.001f &&
                s->shipMasks)
                s->shipMasks->push_back(footprint_ * r);
            if (!submergedMotions && s->shipDeforms)
                s->shipDeforms->push_back({footprint_ * r, deformValue, body_.mass * 0.001f});
        }
        queries.setQueryPoints(waveQueryId_, pairs_);
        runMotions = submergedMotions;
    }

    if (runMotions) {
        motionPhase_ += dt * timeScale_;
        for (uint32_t i = 0; i < motionCount_; ++i) {
            const Motion& motion = motions_[i];
            const float a = std::sin(motionPhase_ / motion.period + motion.phase) * motion.amplitude * amplitudeScale_;
            Matrix turn = Matrix::identity();
            if (motion.type == 0) {
                if (motion.axis == 0)
                    turn.setRotateX(a);
                else if (motion.axis == 1)
                    turn.setRotateY(a);
                else
                    turn.setRotateZ(a);
            } else {
                turn.m[3][motion.axis] = a;
            }
            c = turn * c;
        }
    }

    if (!submerged)
        return wave ? r : c;
    Vector3 tr, tc;
    Quaternion qr, qc;
    decompose(r, tr, qr);
    decompose(c, tc, qc);
    const float y0 = (1.f - t2) * tr.y + t2 * tc.y;
    return placed(Quaternion::slerp(qr, qc, t1),
                  {tr.x + (tc.x - tr.x) * t1, y0 + (tc.y - y0) * t1, tr.z + (tc.z - tr.z) * t1});
}

void ShipMotionsMotor::stepBody(bool calmWaves, bool submerged, const Matrix& n, const std::vector<Vector3>& points,
                                const std::vector<float>& heights, float dt, float length, const Sea& sea)
{
    Body& b = body_;
    const float dtc = std::fmin(dt, 0.04f);
    Matrix inverse;
    inverse.invert(n);
    const float unit = b.mass * b.gravity * dtc / float(points.size());
    const float k = (calmWaves || submerged ? 0.5333f : 1.f) * sea.shipMotionsImpulseMult / length;

    for (size_t i = 0; i < points.size() && i < heights.size(); ++i) {
        const float depth = sea.seaLevel + heights[i] - points[i].y;
        if (std::fabs(depth) == 0.f)
            continue;
        float s = depth * 15.f * k;
        const float sign = s < 0.f ? -1.f : 1.f;
        s = sign * std::fmin(std::fabs(s), 15.f);
        const float j = s * std::fmin(std::fabs(s), sea.shipMotionsPinToWaterPowerMax) * unit;
        if (std::fabs(j) <= 0.00001f)
            continue;
        const Vector3 nrm{0.f, j / std::fabs(j), 0.f};
        const Vector3 p = applyPoint(inverse, points[i]);
        const Vector3 r = p * 15.f - b.position;
        const Vector3 w = applyPoint(b.inverseInertiaWorld, cross(r, nrm));
        const float impulse = (std::fabs(j) / b.mass) / (dot(cross(w, r), nrm) + 1.f / b.mass);
        b.angularVelocity = b.angularVelocity + w * impulse;
        b.linearVelocity.y += impulse * nrm.y / b.mass;
    }

    float speed = Physics::internal::lengthSquared(b.angularVelocity);
    speed = std::sqrt(speed);
    if (speed > 0.00001f) {
        if (speed > 3.f) {
            b.angularVelocity = b.angularVelocity * (3.f / speed);
            speed = 3.f;
        }
        const float half = speed * dtc * 0.5f;
        const Vector3 axis = divide(b.angularVelocity, speed) * std::sin(half);
        b.orientation = b.orientation.then({axis.x, axis.y, axis.z, std::cos(half)}).normalised();
    }
    b.position = b.position + b.linearVelocity * dtc;
    b.linearVelocity = b.linearVelocity * clamp01(1.f - dtc * 0.8f);
    b.angularVelocity = b.angularVelocity * clamp01(1.f - dtc * 0.9f);

    const Quaternion& q = b.orientation;
    const float yaw = std::atan2(2.f * (q.x * q.z + q.y * q.w), 1.f - 2.f * (q.x * q.x + q.y * q.y));
    const float a = clamp01((std::fabs(yaw) - 0.01f) * 33.333336f);
    const float brake = clamp01(1.f - dtc * 0.5f * a);
    b.angularVelocity.y = b.angularVelocity.y * brake + (yaw > 0.f ? -a : a) * dtc;

    b.transform = placed(b.orientation, b.position * 0.06666667f);
    const Matrix rotation = b.orientation.toMatrix();
    b.inverseInertiaWorld = transposed3(rotation) * b.inverseInertia * rotation;
}

} // namespace Physics
