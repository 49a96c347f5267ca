#include "quenlo/physics/splash_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cstdmf/bounding_box.h"
#include "cstdmf/log.h"
#include "resmgr/file_system.h"
#include "resmgr/ov_resource.h"

namespace Physics {

namespace {

// Reads the file front to back; every read checks the bytes left first.
class Reader {
public:
    Reader(const char* data, size_t size) : data_(data), left_(size) {}

    bool u32(uint32_t& value) { return bytes(&value, sizeof value); }
    bool vector(Vector3& v)
    {
        float f[3];
        if (!bytes(f, sizeof f)) {
            return false;
        }
        v = {f[0], f[1], f[2]};
        return true;
    }
    bool bytes(void* out, size_t count)
    {
        if (left_ < count) {
            return false;
        }
        std::memcpy(out, data_, count);
        data_ += count;
        left_ -= count;
        return true;
    }

private:
    const char* data_;
    size_t left_;
};

bool validBox(const Vector3& min, const Vector3& max)
{
    return !(min.x > max.x || max.y < min.y || max.z < min.z);
}

bool overlaps(const Vector3& aMin, const Vector3& aMax, const Vector3& bMin, const Vector3& bMax)
{
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
           aMax.z >= bMin.z;
}

float component(const Vector3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

float volumeOf(const Vector3& min, const Vector3& max)
{
    if (min.x > max.x || min.y > max.y || min.z > max.z) {
        return 0.f;
    }
    return (max.x - min.x) * (max.y - min.y) * (max.z - min.z);
}

bool crosses(const Vector3& min, const Vector3& max, const Vector3& origin, const Vector3& direction, float& entry,
             float& exit)
{
    return BoundingBox{min, max}.clipLine(origin, direction, entry, exit);
}

} // namespace

bool SplashMesh::load(std::string_view path)
{
    OVResource* resources = OVResource::instance();
    if (resources == nullptr || !resources->rootFileSystem) {
        boxes_.clear();
        nodes_.clear();
        return false;
    }
    const BinaryPtr block = resources->rootFileSystem->readFile(path);
    if (!block) {
        boxes_.clear();
        nodes_.clear();
        return false;
    }
    return load(block->cdata(), size_t(block->length()));
}

bool SplashMesh::load(const char* data, size_t size)
{
    const auto fail = [this] {
        boxes_.clear();
        nodes_.clear();
        return false;
    };
    boxes_.clear();
    nodes_.clear();
    Reader reader(data, size);
    uint32_t count = 0;
    if (!reader.u32(count)) {
        return fail();
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameLength = 0;
        char name[kSplashNameCapacity] = {};
        SplashBox box;
        // A name that would not leave room for its terminating zero fails the
        // file like a truncation.
        if (!reader.u32(nameLength) || nameLength >= kSplashNameCapacity || !reader.bytes(name, nameLength) ||
            !reader.vector(box.min) || !reader.vector(box.max)) {
            return fail();
        }
        box.name = name;
        if (!(box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z)) {
            OV_LOGF(Logging::Level::Error, "", "SplashMesh::SplashMesh: unable to load splash model, %s inside out\n",
                    box.name.c_str());
            return fail();
        }
        boxes_.push_back(std::move(box));
    }
    buildTree();
    return true;
}

void SplashMesh::combine(const SplashMesh* const* meshes, const Matrix* matrices, const std::string* suffixes,
                         size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Vector3 move{matrices[i].m[3][0], matrices[i].m[3][1], matrices[i].m[3][2]};
        for (const SplashBox& part : meshes[i]->boxes_) {
            SplashBox box = part;
            box.min = {box.min.x + move.x, box.min.y + move.y, box.min.z + move.z};
            box.max = {box.max.x + move.x, box.max.y + move.y, box.max.z + move.z};
            box.name += suffixes[i];
            boxes_.push_back(std::move(box));
        }
    }
    buildTree();
}

void SplashMesh::buildTree()
{
    nodes_.clear();
    if (boxes_.empty()) {
        return;
    }
    std::vector<int32_t> all(boxes_.size());
    for (size_t i = 0; i < all.size(); ++i) {
        all[i] = int32_t(i);
    }
    buildNode(all.data(), all.size());
}

int32_t SplashMesh::buildNode(int32_t* boxes, size_t count)
{
    const int32_t index = int32_t(nodes_.size());
    nodes_.emplace_back();
    if (count == 1) {
        nodes_[index].min = boxes_[boxes[0]].min;
        nodes_[index].max = boxes_[boxes[0]].max;
        nodes_[index].box = boxes[0];
        return index;
    }
    Node bounds;
    Node centres;
    bool anyBounds = false;
    for (size_t i = 0; i < count; ++i) {
        const SplashBox& box = boxes_[boxes[i]];
        if (validBox(box.min, box.max)) {
            bounds.min = anyBounds ? Vector3{std::fmin(bounds.min.x, box.min.x), std::fmin(bounds.min.y, box.min.y),
                                             std::fmin(bounds.min.z, box.min.z)}
                                   : box.min;
            bounds.max = anyBounds ? Vector3{std::fmax(bounds.max.x, box.max.x), std::fmax(bounds.max.y, box.max.y),
                                             std::fmax(bounds.max.z, box.max.z)}
                                   : box.max;
            anyBounds = true;
        }
        const Vector3 c{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f};
        centres.min = i == 0 ? c
                             : Vector3{std::fmin(centres.min.x, c.x), std::fmin(centres.min.y, c.y),
                                       std::fmin(centres.min.z, c.z)};
        centres.max = i == 0 ? c
                             : Vector3{std::fmax(centres.max.x, c.x), std::fmax(centres.max.y, c.y),
                                       std::fmax(centres.max.z, c.z)};
    }
    nodes_[index].min = bounds.min;
    nodes_[index].max = bounds.max;

    const bool centresValid = validBox(centres.min, centres.max);
    const float ex = centresValid ? centres.max.x - centres.min.x : 0.f;
    const float ey = centresValid ? centres.max.y - centres.min.y : 0.f;
    const float ez = centresValid ? centres.max.z - centres.min.z : 0.f;
    const int axis = (ex > ey && ex > ez) ? 0 : (ey > ex && ey > ez) ? 1 : 2;
    std::sort(boxes, boxes + count, [this, axis](int32_t a, int32_t b) {
        return component(boxes_[a].min, axis) + component(boxes_[a].max, axis) <
               component(boxes_[b].min, axis) + component(boxes_[b].max, axis);
    });
    const size_t leftCount = (count + 1) / 2;
    const int32_t left = buildNode(boxes, leftCount);
    const int32_t right = buildNode(boxes + leftCount, count - leftCount);
    nodes_[index].left = left;
    nodes_[index].right = right;
    return index;
}

uint32_t SplashMesh::collectBoxes(int32_t node, const Vector3& min, const Vector3& max, const SplashBox** out,
                                  uint32_t capacity) const
{
    const Node& n = nodes_[node];
    uint32_t result = 0;
    if (n.left >= 0 && capacity > 0 && overlaps(nodes_[n.left].min, nodes_[n.left].max, min, max)) {
        result = collectBoxes(n.left, min, max, out, capacity);
    }
    if (n.right >= 0 && result < capacity && overlaps(nodes_[n.right].min, nodes_[n.right].max, min, max)) {
        result += collectBoxes(n.right, min, max, out + result, capacity - result);
    }
    if (n.left >= 0 || n.right >= 0 || result >= capacity) {
        return result;
    }
    const SplashBox& box = boxes_[n.box];
    if (!overlaps(box.min, box.max, min, max)) {
        return result;
    }
    out[result] = &box;
    return result + 1;
}

uint32_t SplashMesh::intersectBox(const Vector3& min, const Vector3& max, SplashBoxHit* out) const
{
    if (nodes_.empty()) {
        return 0;
    }
    const SplashBox* found[kSplashQueryCapacity];
    const uint32_t count = collectBoxes(0, min, max, found, kSplashQueryCapacity);
    const Vector3 qc{(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f};
    for (uint32_t i = 0; i < count; ++i) {
        const SplashBox& box = *found[i];
        const Vector3 iMin{std::fmax(min.x, box.min.x), std::fmax(min.y, box.min.y), std::fmax(min.z, box.min.z)};
        const Vector3 iMax{std::fmin(max.x, box.max.x), std::fmin(max.y, box.max.y), std::fmin(max.z, box.max.z)};
        const Vector3 ic{(iMin.x + iMax.x) * 0.5f, (iMin.y + iMax.y) * 0.5f, (iMin.z + iMax.z) * 0.5f};
        SplashBoxHit& hit = out[i];
        hit.box = &box;
        hit.volume = volumeOf(iMin, iMax);
        hit.underwaterVolume = iMin.y < 0.f ? volumeOf(iMin, {iMax.x, std::fmin(iMax.y, 0.f), iMax.z}) : 0.f;
        hit.distance = std::fabs(qc.x - ic.x) + std::fabs(qc.y - ic.y) + std::fabs(qc.z - ic.z);
        hit.centreInside = box.min.x <= qc.x && qc.x < box.max.x && box.min.y <= qc.y && qc.y < box.max.y &&
                           box.min.z <= qc.z && qc.z < box.max.z;
    }
    return count;
}

uint32_t SplashMesh::intersectRay(int32_t node, const Vector3& origin, const Vector3& direction, SplashRayHit* out,
                                  uint32_t capacity) const
{
    const Node& n = nodes_[node];
    uint32_t result = 0;
    float entry = 0.f;
    float exit = 0.f;
    if (n.left >= 0 && capacity > 0 &&
        crosses(nodes_[n.left].min, nodes_[n.left].max, origin, direction, entry, exit)) {
        result = intersectRay(n.left, origin, direction, out, capacity);
    }
    if (n.right >= 0 && result < capacity &&
        crosses(nodes_[n.right].min, nodes_[n.right].max, origin, direction, entry, exit)) {
        result += intersectRay(n.right, origin, direction, out + result, capacity - result);
    }
    if (n.left >= 0 || n.right >= 0 || result >= capacity) {
        return result;
    }
    const SplashBox& box = boxes_[n.box];
    if (!crosses(box.min, box.max, origin, direction, entry, exit)) {
        return result;
    }
    if (entry >= 0.f) {
        out[result++] = {&box, entry};
    }
    if (exit >= 0.f && result < capacity) {
        out[result++] = {&box, exit};
    }
    return result;
}

CachedSplashMesh::CachedSplashMesh(std::string path) : path_(std::move(path))
{
    loaded_ = load(std::string_view(path_));
    if (!loaded_) {
        OV_LOGF(Logging::Level::Error, "", "SplashMesh::SplashMesh: unable to load splash model %s\n", path_.c_str());
    }
    SplashMeshCache::add(path_, this);
}

CachedSplashMesh::~CachedSplashMesh()
{
    SplashMeshCache::remove(path_, this);
}

std::mutex& SplashMeshCache::mutex()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, CachedSplashMesh*>& SplashMeshCache::map()
{
    static std::map<std::string, CachedSplashMesh*> meshes;
    return meshes;
}

CachedSplashMeshPtr SplashMeshCache::find(const std::string& path)
{
    std::lock_guard lock(mutex());
    const auto it = map().find(path);
    // A mesh whose last reference is going is not revived.
    if (it == map().end() || !it->second->tryIncRef()) {
        return nullptr;
    }
    CachedSplashMeshPtr result(it->second);
    it->second->decRef();
    return result;
}

CachedSplashMeshPtr SplashMeshCache::get(const std::string& path, bool create)
{
    CachedSplashMeshPtr mesh = find(path);
    if (!mesh && create) {
        mesh = CachedSplashMeshPtr(new CachedSplashMesh(path));
    }
    return mesh;
}

void SplashMeshCache::add(const std::string& path, CachedSplashMesh* mesh)
{
    std::lock_guard lock(mutex());
    map()[path] = mesh;
}

void SplashMeshCache::remove(const std::string& path, const CachedSplashMesh* mesh)
{
    std::lock_guard lock(mutex());
    const auto it = map().find(path);
    if (it != map().end() && it->second == mesh) {
        map().erase(it);
    }
}

} // namespace Physics
