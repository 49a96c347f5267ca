#pragma once

// Splash meshes: the named axis-aligned boxes of a ship's parts, in model
// space (y up, y = 0 the waterline), with a box tree for the queries of shell
// blasts next to the ship. Splash files are read once per process and shared
// through the cache. The file format is described in SPLASH_MESH.md.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "cstdmf/matrix.h"
#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "cstdmf/vector3.h"

namespace Physics {

struct SplashBox {
    std::string name;
    Vector3 min{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Vector3 max{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    bool armor = false;
};

struct SplashBoxHit {
    const SplashBox* box = nullptr;
    float volume = 0.f;
    float underwaterVolume = 0.f;
    // Summed per-axis distance between the query box's centre and the
    // overlap's centre.
    float distance = 0.f;
    bool centreInside = false;
};

struct SplashRayHit {
    const SplashBox* box = nullptr;
    float t = 0.f;
};

inline constexpr uint32_t kSplashQueryCapacity = 256;
// Names are kept in a 64-byte buffer with its terminating zero.
inline constexpr uint32_t kSplashNameCapacity = 64;

class SplashMesh {
public:
    struct Node {
        int32_t left = -1;
        int32_t right = -1;
        Vector3 min{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
        Vector3 max{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
        // The box of a leaf (an index into the box list), -1 otherwise.
        int32_t box = -1;
    };

    // Reads the file through the resource tree; false when it is missing or
    // malformed (the box list is then empty).
    bool load(std::string_view path);
    // Replaces the boxes by those of a splash file's bytes; false, with no
    // boxes, when malformed.
    bool load(const char* data, size_t size);

    // Appends the boxes of each part mesh, moved by the translation row of
    // its matrix and named with its suffix, and rebuilds the tree.
    void combine(const SplashMesh* const* meshes, const Matrix* matrices, const std::string* suffixes, size_t count);
    void buildTree();

    // The boxes that overlap or touch the query box (at most 256), in tree
    // order.
    uint32_t intersectBox(const Vector3& min, const Vector3& max, SplashBoxHit* out) const;
    // Entry and exit of each box the ray crosses (t in multiples of the
    // direction's length, 0 for an origin inside), in tree order.
    uint32_t intersectRay(int32_t node, const Vector3& origin, const Vector3& direction, SplashRayHit* out,
                          uint32_t capacity) const;
    uint32_t collectBoxes(int32_t node, const Vector3& min, const Vector3& max, const SplashBox** out,
                          uint32_t capacity) const;

    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<SplashBox>& boxes() const { return boxes_; }
    // The armour marks are the one thing that changes after the build.
    void setArmor(size_t box, bool armor) { boxes_[box].armor = armor; }

private:
    int32_t buildNode(int32_t* boxes, size_t count);

    std::vector<Node> nodes_;
    std::vector<SplashBox> boxes_;
};

// The splash mesh of one file, shared by reference count. It registers
// itself in the cache when it is made and leaves it when it goes.
class CachedSplashMesh : public SplashMesh, public SafeReferenceCountBase<StandardDeleter> {
public:
    explicit CachedSplashMesh(std::string path);
    ~CachedSplashMesh() override;

    const std::string& path() const { return path_; }
    bool loaded() const { return loaded_; }

private:
    std::string path_;
    bool loaded_ = false;
};

using CachedSplashMeshPtr = SmartPointer<CachedSplashMesh>;

// The process-wide map from path to the live splash mesh of that path. It
// owns nothing: the meshes live by their holders' references.
class SplashMeshCache {
public:
    // The cached mesh, or with `create` a new one loaded now; null without.
    static CachedSplashMeshPtr get(const std::string& path, bool create);
    // The cached mesh, never loading; null when there is none.
    static CachedSplashMeshPtr find(const std::string& path);
    static void add(const std::string& path, CachedSplashMesh* mesh);
    // Erases the path's entry when it holds this mesh.
    static void remove(const std::string& path, const CachedSplashMesh* mesh);

private:
    static std::mutex& mutex();
    static std::map<std::string, CachedSplashMesh*>& map();
};

} // namespace Physics
