#pragma once

#include "chunk/chunk_item.h"
#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"
#include "cstdmf/smart_pointer.h"
#include "resmgr/data_section.h"

#include <string>
#include <vector>

class ClientChunkSpace;
class GeometryMapping;

// One cell of a space's grid with the items loaded into it. Items join the
// space (toss) when the chunk is bound after loading.
class Chunk {
public:
    // What a chunk load reports its progress to and learns of a cancel
    // from.
    class LoadingInterface {
    public:
        virtual ~LoadingInterface() = default;
        virtual bool isCancelled() const = 0;
        // Both false once the load was cancelled.
        virtual bool setProgress(float current, float total) = 0;
        virtual bool advance(float delta) = 0;
    };

    // The chunk of cell (x, z) of the mapping's space, placed by the
    // mapping's transform.
    Chunk(GeometryMapping& mapping, int x, int z);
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

    // The chunk's file: the mapping's folder, the identifier, ".chunk".
    std::string resourceName() const;
    // Loads the items of the chunk's file once. False when the file is
    // missing or an item failed; the chunk counts as loaded all the same.
    bool load(LoadingInterface& loading);
    // Makes an item of every child section; unknown names are skipped.
    bool loadFromSection(const DataSectionPtr& section, LoadingInterface& loading);
    // Files an item; one added to a bound chunk joins the space at once.
    void addStaticItem(const SmartPointer<ChunkItem>& item);
    // Tosses the items out and drops them.
    void unload();

    const std::string& identifier() const { return identifier_; }
    int x() const { return x_; }
    int z() const { return z_; }
    GeometryMapping& mapping() const { return *mapping_; }
    // The space of the mapping when the chunk was made.
    ClientChunkSpace* space() const { return space_; }
    const Matrix& transform() const { return transform_; }
    const Matrix& transformInverse() const { return transformInverse_; }
    const BoundingBox& worldBounds() const { return worldBounds_; }

    bool isLoading() const { return loading_; }
    bool isLoaded() const { return loaded_; }
    bool isBound() const { return bound_; }
    void setBound(bool bound) { bound_ = bound; }

    const std::vector<SmartPointer<ChunkItem>>& items() const { return items_; }

private:
    friend class ChunkItemFactory;
    static void unregisterFactory(const std::string& name, const ChunkItemFactory* factory);

    std::string identifier_;
    int x_;
    int z_;
    GeometryMapping* mapping_;
    ClientChunkSpace* space_;
    bool loading_ = false;
    bool loaded_ = false;
    bool bound_ = false;
    Matrix transform_;
    Matrix transformInverse_;
    BoundingBox worldBounds_;
    std::vector<SmartPointer<ChunkItem>> items_;
};
