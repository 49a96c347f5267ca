#include "chunk/geometry_mapping.h"

#include "chunk/base_chunk_space.h"
#include "cstdmf/matrix_math.h"
#include "cstdmf/path_utils.h"
#include "resmgr/ov_resource.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kChunkSizeTolerance = 4e-4f;

std::string nameOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Whether the grid of cells can be indexed in 32 bits: every cell count and
// the dense index arithmetic of the space.
bool fitsGrid(const CellRange& cells)
{
    const int64_t width = int64_t(cells.maxX) - cells.minX + 1;
    const int64_t depth = int64_t(cells.maxZ) - cells.minZ + 1;
    if (width < 1 || depth < 1)
        return false;
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    const int64_t offset = -int64_t(cells.minX) - int64_t(cells.minZ) * width;
    return width * depth <= limit && int64_t(cells.maxZ) * width <= limit && int64_t(cells.minZ) * width >= -limit &&
           offset <= limit && offset >= -limit;
}

// floor(v) as an int, false when it does not fit.
bool floorToInt(float v, int& out)
{
    const float f = std::floor(v);
    if (!(f >= float(std::numeric_limits<int>::min()) && f < float(std::numeric_limits<int>::max())))
        return false;
    out = int(f);
    return true;
}

} // namespace

GeometryMapping::GeometryMapping(BaseChunkSpace* space, const Matrix& transform, const std::string& path,
                                 DataSectionPtr settings)
    : space_(space), transform_(transform), path_(path + "/"), name_(nameOf(path))
{
    if (!settings)
        settings = OVResource::openSection(OVUtil::formatDirectoryPath(path) + "space.settings");
    if (!space_ || !settings || !place(std::move(settings)))
        space_ = nullptr;
}

GeometryMapping::GeometryMapping(BaseChunkSpace* space, const Matrix& transform, const std::string& path,
                                 const CellRange& cells)
    : space_(space), transform_(transform), path_(path + "/"), name_(nameOf(path)), cells_(cells)
{
    invert(transform_, inverseTransform_);
}

bool GeometryMapping::place(DataSectionPtr settings)
{
    const float chunkSize = settings->readFloat("chunkSize", 100.f);
    // A size that is not a positive finite number cannot make a grid.
    if (!(chunkSize > 0.f) || !std::isfinite(chunkSize))
        return false;
    const float own = space_->chunkSize();
    if (own > -kEpsilon && own < kEpsilon)
        space_->setChunkSize(chunkSize);
    else if (std::fabs(chunkSize - own) >= kChunkSizeTolerance)
        return false;
    const float c = space_->chunkSize();

    invert(transform_, inverseTransform_);
    folderBounds_.minX = settings->readInt("bounds/minX", 0);
    folderBounds_.minZ = settings->readInt("bounds/minY", 0);
    folderBounds_.maxX = settings->readInt("bounds/maxX", 0);
    folderBounds_.maxZ = settings->readInt("bounds/maxY", 0);

    const Vector3 min{float(folderBounds_.minX) * c, 0.f, float(folderBounds_.minZ) * c};
    const Vector3 max{(float(folderBounds_.maxX) + 1.f) * c, 0.f, (float(folderBounds_.maxZ) + 1.f) * c};
    const Vector3 extent{max.x - min.x, max.y - min.y, max.z - min.z};
    const Vector4 p = transformPoint(min, transform_);
    const float w = p.w != 0.f ? p.w : 1.f;
    float loX = p.x / w, hiX = loX, loZ = p.z / w, hiZ = loZ;
    for (int i = 0; i < 3; ++i) {
        const float dx = extent[i] * transform_.m[i][0];
        const float dz = extent[i] * transform_.m[i][2];
        (dx > 0.f ? hiX : loX) += dx;
        (dz > 0.f ? hiZ : loZ) += dz;
    }
    const float inverse = 1.f / c;
    return floorToInt(loX * inverse + 0.5f, cells_.minX) && floorToInt(hiX * inverse - 0.5f, cells_.maxX) &&
           floorToInt(loZ * inverse + 0.5f, cells_.minZ) && floorToInt(hiZ * inverse - 0.5f, cells_.maxZ) &&
           fitsGrid(cells_);
}
