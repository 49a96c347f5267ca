#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"
#include "cstdmf/quaternion.h"
#include "cstdmf/vector2.h"
#include "cstdmf/vector3.h"

namespace Physics {

// The sea's wave-height queries: points submitted one frame come back as
// heights some frames later.
class WaveQueries {
public:
    virtual ~WaveQueries() = default;
    virtual bool hasQuery(uint32_t id) const = 0;
    virtual uint32_t createQuery() = 0;
    virtual bool getQueryResults(uint32_t id, std::vector<float>& heights) = 0;
    virtual void setQueryPoints(uint32_t id, const std::vector<Vector2>& points) = 0;
    virtual void removeQuery(uint32_t id) = 0;
};

struct ShipDeform {
    Matrix matrix;
    float value = 0.f;
    float massThousands = 0.f;
};

// What the motor reads of the sea and hands to its deformation.
struct Sea {
    float seaLevel = 0.f;
    bool drawSea = true;
    float shipMotionsImpulseMult = 15.f;
    float shipMotionsPinToWaterPowerMax = 1.f;
    WaveQueries* queries = nullptr;
    std::vector<Matrix>* shipMasks = nullptr;
    std::vector<ShipDeform>* shipDeforms = nullptr;
};

// The world around the motor: the sea when there is one, and whether a
// camera space is current.
class MotorSurroundings {
public:
    virtual ~MotorSurroundings() = default;
    virtual Sea* sea() = 0;
    virtual bool hasCameraSpace() const = 0;
};

// The model a motor rocks: the bounds of its visual and whether it shows.
class MotorModel {
public:
    virtual ~MotorModel() = default;
    virtual std::optional<BoundingBox> visualBounds() const = 0;
    virtual bool visible() const = 0;
};

// Makes a ship's visual model ride the waves: a small rigid body pushed by
// the wave heights under the hull, and scripted periodic motions.
class ShipMotionsMotor {
public:
    static constexpr uint32_t kMaxMotions = 16;

    struct Motion {
        uint32_t type; // 0 rotation, 1 translation
        uint32_t axis; // model x, y or z
        float amplitude;
        float period;
        float phase;
    };

    // Until the first init the body cannot turn (no inertia), but its
    // matrices stay usable.
    static constexpr Matrix noTurning()
    {
        Matrix m{};
        m.m[3][3] = 1.f;
        return m;
    }

    struct Body {
        Matrix inverseInertia = noTurning();
        Matrix inverseInertiaWorld = noTurning();
        // Identity until the first init, so an early update samples real points.
        Matrix transform = Matrix::identity();
        Quaternion orientation{0, 0, 0, 1};
        Vector3 position;
        Vector3 linearVelocity;
        Vector3 angularVelocity;
        float mass = 1000.f;
        float gravity = 9.81f;
    };

    // Without surroundings there is no sea: only the scripted motions run.
    explicit ShipMotionsMotor(MotorSurroundings* surroundings = nullptr) : surroundings_(surroundings) {}
    // Releases its wave query.
    ~ShipMotionsMotor();
    ShipMotionsMotor(const ShipMotionsMotor&) = delete;
    ShipMotionsMotor& operator=(const ShipMotionsMotor&) = delete;

    // The model may be null: the hull box then stays as it was.
    void init(const MotorModel* model, float mass, bool heavy);
    void reset();
    // Null, or the error to raise (nothing stored then).
    const char* addMotion(int64_t type, int64_t axis, float amplitude, float period, float phase);
    void setScale(float timeScale, float amplitudeScale, float weight);
    Matrix update(bool calmWaves, bool submerged, float dt, float deformValue, const Matrix& m);

    float shipFrontWaveDist() const { return frontWaveDist_; }
    float shipBackWaveDist() const { return backWaveDist_; }
    const Body& body() const { return body_; }
    Body& body() { return body_; }
    const Matrix& footprint() const { return footprint_; }
    uint32_t waveQueryId() const { return waveQueryId_; }
    float motionPhase() const { return motionPhase_; }
    void setMotionPhase(float phase) { motionPhase_ = phase; }

    void stepBody(bool calmWaves, bool submerged, const Matrix& n, const std::vector<Vector3>& points,
                  const std::vector<float>& heights, float dt, float length, const Sea& sea);

private:
    Sea* sea() const;

    MotorSurroundings* surroundings_;
    Body body_;
    Matrix footprint_{};
    const MotorModel* model_ = nullptr;
    BoundingBox hullBox_{{3.4028235e38f, 3.4028235e38f, 3.4028235e38f},
                         {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};
    BoundingBox inertiaBox_ = hullBox_;
    uint32_t motionCount_ = 0;
    Motion motions_[kMaxMotions] = {};
    uint32_t waveQueryId_ = 0;
    float frontWaveDist_ = 0.f;
    float backWaveDist_ = 0.f;
    float motionPhase_ = 0.f;
    float timeScale_ = 1.f;
    float amplitudeScale_ = 1.f;
    float weight_ = 0.f;
    float impulseLength_ = 1.f;
    std::vector<Vector2> pairs_;
    std::vector<Vector3> worldPoints_;
    std::vector<float> heights_;
};

// v rotated by the unit quaternion q.
Vector3 rotateVector(const Quaternion& q, const Vector3& v);

} // namespace Physics
