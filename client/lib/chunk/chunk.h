#pragma once

#include "chunk/chunk_item.h"
#include "cstdmf/matrix.h"
#include "cstdmf/smart_pointer.h"

#include <vector>

// One cell of a space's grid with the items loaded into it. Items join the
// space (toss) when the chunk is bound after loading.
class Chunk {
public:
    Chunk(int x, int z, const Matrix& transform) : x_(x), z_(z), transform_(transform) {}
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    ~Chunk();

    int x() const { return x_; }
    int z() const { return z_; }
    const Matrix& transform() const { return transform_; }

    bool isBound() const { return bound_; }
    void setBound(bool bound) { bound_ = bound; }

    const std::vector<SmartPointer<ChunkItem>>& items() const { return items_; }
    // Files an item; one added to a bound chunk joins the space at once.
    void addStaticItem(const SmartPointer<ChunkItem>& item);

private:
    int x_;
    int z_;
    Matrix transform_;
    bool bound_ = false;
    std::vector<SmartPointer<ChunkItem>> items_;
};
