#pragma once

#include "chunk/chunk_item.h"
#include "cstdmf/matrix.h"
#include "cstdmf/smart_pointer.h"

#include <string>
#include <vector>

// One cell of a space's grid with the items loaded into it. Items join the
// space (toss) when the chunk is bound after loading.
class Chunk {
public:
    Chunk(int x, int z, const Matrix& transform);
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    ~Chunk();

    // The cell as two 16-bit hexadecimal fields and "o": (-1, 2) gives
    // "ffff0002o".
    static std::string identifierOf(int x, int z);
    // Adds a factory to the registry the items of ".chunk" sections come
    // from (see ChunkItemFactory for which of two factories stays).
    static void registerFactory(const std::string& name, const ChunkItemFactory* factory);
    // Makes the item of one section through the factory of its name; a name
    // without factory succeeds with no item.
    static ChunkItemFactory::Result createItem(DataSectionPtr section, Chunk* chunk);
    // The factory registered under name, or null.
    static const ChunkItemFactory* factory(const std::string& name);

    const std::string& identifier() const { return identifier_; }
    int x() const { return x_; }
    int z() const { return z_; }
    const Matrix& transform() const { return transform_; }

    bool isBound() const { return bound_; }
    void setBound(bool bound) { bound_ = bound; }

    const std::vector<SmartPointer<ChunkItem>>& items() const { return items_; }
    // Files an item; one added to a bound chunk joins the space at once.
    void addStaticItem(const SmartPointer<ChunkItem>& item);

private:
    friend class ChunkItemFactory;
    static void unregisterFactory(const std::string& name, const ChunkItemFactory* factory);

    std::string identifier_;
    int x_;
    int z_;
    Matrix transform_;
    bool bound_ = false;
    std::vector<SmartPointer<ChunkItem>> items_;
};
