#pragma once

#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"
#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "cstdmf/unique_id.h"
#include "resmgr/data_section.h"

#include <cstdint>
#include <string>
#include <string_view>

class Chunk;

// Everything placed in a chunk. An item is made outside any chunk and
// tossed into its chunk when the chunk is bound, and out (null) before it
// is removed.
class ChunkItem : public SafeReferenceCountBase<StandardDeleter> {
public:
    // Bits of wantFlags.
    static constexpr uint8_t kWantsTick = 1;
    static constexpr uint8_t kDynamicBounds = 2;

    ChunkItem();
    ChunkItem(const ChunkItem&) = delete;
    ChunkItem& operator=(const ChunkItem&) = delete;

    // Enters chunk (leaves the old one with null); a ticking item joins or
    // leaves its space's ticking items.
    virtual void toss(Chunk* chunk);
    virtual void tick(float /*dTime*/) {}
    // Recomputes worldBounds; the default is the unit box around the origin
    // under the item's transform.
    virtual void updateWorldBounds();
    virtual const Matrix& localTransform() const { return transform_; }
    // The item's transform followed by its chunk's, or its own in no chunk.
    virtual Matrix worldTransform() const;

    Chunk* chunk() const { return chunk_; }
    const UniqueID& guid() const { return guid_; }
    void setGuid(const UniqueID& guid) { guid_ = guid; }
    // Reads the guid text of the item's record: an empty text leaves the
    // id zero, one that does not parse is logged and leaves it zero.
    void setGuid(std::string_view text);
    uint8_t wantFlags() const { return wantFlags_; }
    void setWantFlags(uint8_t flags) { wantFlags_ = flags; }
    void setTransform(const Matrix& transform) { transform_ = transform; }
    const BoundingBox& worldBounds() const { return worldBounds_; }

protected:
    BoundingBox worldBounds_;

private:
    uint8_t wantFlags_ = 0;
    Chunk* chunk_ = nullptr;
    UniqueID guid_;
    Matrix transform_ = Matrix::identity();
};

// Makes the items of one data-section name. Factories are usually static
// objects: they register when made and leave the registry when destroyed.
class ChunkItemFactory {
public:
    struct Result {
        bool succeeded = false;
        SmartPointer<ChunkItem> item;
        std::string errorString;
    };
    using Creator = Result (*)(Chunk* chunk, DataSectionPtr section);

    // Registers under name; with two factories for one name the higher
    // priority stays, between equals the first.
    ChunkItemFactory(std::string name, int priority, Creator creator);
    virtual ~ChunkItemFactory();
    ChunkItemFactory(const ChunkItemFactory&) = delete;
    ChunkItemFactory& operator=(const ChunkItemFactory&) = delete;

    virtual Result create(Chunk* chunk, DataSectionPtr section) const;

    const std::string& name() const { return name_; }
    int priority() const { return priority_; }

private:
    std::string name_;
    int priority_;
    Creator creator_;
};
