#include "chunk/geometry_mapping.h"

#include <utility>

GeometryMapping::GeometryMapping(BaseChunkSpace* space, const Matrix& transform, std::string path,
                                 const CellRange& cells)
    : space_(space), transform_(transform), cells_(cells)
{
    std::string folder = std::move(path);
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    const size_t cut = folder.find_last_of("/\\");
    name_ = cut == std::string::npos ? folder : folder.substr(cut + 1);
    path_ = folder + "/";
}
