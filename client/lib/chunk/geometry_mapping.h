#pragma once

#include "cstdmf/matrix.h"
#include "cstdmf/reference_count.h"

#include <string>

class BaseChunkSpace;

// The inclusive range of grid cells a mapping covers.
struct CellRange {
    int minX = 0;
    int maxX = 0;
    int minZ = 0;
    int maxZ = 0;
};

// A folder of space content placed into a space at a transform.
class GeometryMapping : public SafeReferenceCountBase<StandardDeleter> {
public:
    GeometryMapping(BaseChunkSpace* space, const Matrix& transform, std::string path, const CellRange& cells);

    // Null once the mapping failed or was dropped from its space.
    BaseChunkSpace* space() const { return space_; }
    const Matrix& transform() const { return transform_; }
    // The folder, ending in "/".
    const std::string& path() const { return path_; }
    // The folder's last name.
    const std::string& name() const { return name_; }
    const CellRange& cells() const { return cells_; }

    bool condemned() const { return condemned_; }
    void condemn() { condemned_ = true; }

protected:
    void dropSpace() { space_ = nullptr; }

private:
    BaseChunkSpace* space_;
    Matrix transform_;
    std::string path_;
    std::string name_;
    CellRange cells_;
    bool condemned_ = false;
};
