#pragma once

#include "cstdmf/matrix.h"
#include "cstdmf/reference_count.h"
#include "resmgr/data_section.h"

#include <string>

class BaseChunkSpace;

// The inclusive range of grid cells a mapping covers.
struct CellRange {
    int minX = 0;
    int maxX = 0;
    int minZ = 0;
    int maxZ = 0;
};

// A folder of space content placed into a space at a transform. Made from
// the folder's "space.settings"; a folder the space cannot take comes back
// without a space.
class GeometryMapping : public SafeReferenceCountBase<StandardDeleter> {
public:
    // Reads settings, or the folder's "space.settings" when it is null. The
    // space takes the folder's chunk size when it has none yet.
    GeometryMapping(BaseChunkSpace* space, const Matrix& transform, const std::string& path, DataSectionPtr settings);
    // A mapping of a known cell range, for spaces built without a folder.
    GeometryMapping(BaseChunkSpace* space, const Matrix& transform, const std::string& path, const CellRange& cells);

    // Null when the mapping was refused or its space let it go.
    BaseChunkSpace* space() const { return space_; }
    const Matrix& transform() const { return transform_; }
    const Matrix& inverseTransform() const { return inverseTransform_; }
    // The folder as given, with '/' appended.
    const std::string& path() const { return path_; }
    // The text after the folder's last separator.
    const std::string& name() const { return name_; }
    const CellRange& cells() const { return cells_; }
    // The folder's own cell bounds from its settings.
    const CellRange& folderBounds() const { return folderBounds_; }

    bool condemned() const { return condemned_; }
    void condemn() { condemned_ = true; }
    // The space is done with the mapping; others holding it see no space.
    void detachSpace() { space_ = nullptr; }

private:
    bool place(DataSectionPtr settings);

    BaseChunkSpace* space_;
    Matrix transform_;
    Matrix inverseTransform_;
    std::string path_;
    std::string name_;
    CellRange cells_;
    CellRange folderBounds_;
    bool condemned_ = false;
};
