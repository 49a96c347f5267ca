#include "chunk/chunk.h"

#include "chunk/client_chunk_space.h"
#include "chunk/geometry_mapping.h"
#include "cstdmf/lock_stripe.h"
#include "cstdmf/log.h"
#include "cstdmf/matrix_math.h"
#include "resmgr/ov_resource.h"

#include <cstdio>
#include <unordered_map>

namespace {

// Made by the first registration and freed by the unregistration that
// empties it, so that static factories may come and go in any order.
std::unordered_map<std::string, const ChunkItemFactory*>* factories = nullptr;

} // namespace

Chunk::Chunk(GeometryMapping& mapping, int x, int z)
    : identifier_(identifierOf(x, z)), x_(x), z_(z), mapping_(&mapping),
      space_(dynamic_cast<ClientChunkSpace*>(mapping.space()))
{
    const float s = mapping.space() ? mapping.space()->chunkSize() : 0.f;
    Matrix place = Matrix::identity();
    place.setRow(3, {float(x) * s, 0.f, float(z) * s, 1.f});
    transform_ = place * mapping.transform();
    if (!invert(transform_, transformInverse_))
        transformInverse_ = Matrix::identity();
    worldBounds_ = {{0.f, -10000.f, 0.f}, {s, 10000.f, s}};
    worldBounds_.transformBy(transform_);
}

Chunk::~Chunk()
{
    if (loaded_)
        unload();
    else if (bound_)
        for (const auto& item : items_)
            item->toss(nullptr);
}

std::string Chunk::resourceName() const
{
    return mapping_->path() + identifier_ + ".chunk";
}

bool Chunk::load(LoadingInterface& loading)
{
    if (loaded_)
        return true;
    loading_ = true;
    const DataSectionPtr section = OVResource::openSection(resourceName());
    if (!section) {
        loading_ = false;
        loaded_ = true;
        return false;
    }
    const bool itemsLoaded = loadFromSection(section, loading);
    if (!itemsLoaded)
        OV_LOG(Logging::Level::Error, "Chunk", "Failed to load chunk {}\n", identifier_);
    loading_ = false;
    loaded_ = true;
    return itemsLoaded && !worldBounds_.isEmpty();
}

bool Chunk::loadFromSection(const DataSectionPtr& section, LoadingInterface& loading)
{
    LockStripe::Guard guard(this);
    bool good = true;
    for (int i = 0, n = section->countChildren(); i < n; ++i) {
        if (loading.isCancelled())
            break;
        DataSectionPtr child = section->openChild(i);
        const std::string name = child->sectionName();
        const ChunkItemFactory::Result result = createItem(std::move(child), this);
        if (result.succeeded)
            continue;
        good = false;
        if (result.errorString.empty())
            OV_LOG(Logging::Level::Error, "Chunk", "Failed to load item {}\n", name);
        else
            OV_LOG(Logging::Level::Error, "Chunk", "Failed to load item {}: {}\n", name, result.errorString);
    }
    return good;
}

void Chunk::unload()
{
    if (!loaded_)
        return;
    bound_ = false;
    std::vector<SmartPointer<ChunkItem>> items;
    {
        LockStripe::Guard guard(this);
        items.swap(items_);
        for (const auto& item : items)
            item->toss(nullptr);
    }
    loaded_ = false;
}

std::string Chunk::identifierOf(int x, int z)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04hx%04hxo", static_cast<unsigned short>(x), static_cast<unsigned short>(z));
    return text;
}

void Chunk::addStaticItem(const SmartPointer<ChunkItem>& item)
{
    if (!bound_) {
        items_.push_back(item);
        return;
    }
    {
        LockStripe::Guard guard(this);
        items_.push_back(item);
    }
    item->toss(this);
}

void Chunk::registerFactory(const std::string& name, const ChunkItemFactory* factory)
{
    OV_LOG(Logging::Level::Info, "Chunk", "Registering factory for {}\n", name);
    if (!factories) {
        factories = new std::unordered_map<std::string, const ChunkItemFactory*>(8);
        factories->max_load_factor(1.f);
    }
    const ChunkItemFactory*& slot = (*factories)[name];
    if (!slot || slot->priority() < factory->priority())
        slot = factory;
}

void Chunk::unregisterFactory(const std::string& name, const ChunkItemFactory* factory)
{
    OV_LOG(Logging::Level::Info, "Chunk", "Unregistering factory for {}\n", name);
    if (!factories)
        return;
    // A factory that lost its name to another leaves the winner in place.
    if (const auto it = factories->find(name); it != factories->end() && it->second == factory)
        factories->erase(it);
    if (factories->empty()) {
        delete factories;
        factories = nullptr;
    }
}

const ChunkItemFactory* Chunk::factory(const std::string& name)
{
    if (!factories)
        return nullptr;
    const auto it = factories->find(name);
    return it == factories->end() ? nullptr : it->second;
}

ChunkItemFactory::Result Chunk::createItem(DataSectionPtr section, Chunk* chunk)
{
    const ChunkItemFactory* found = section && chunk ? factory(section->sectionName()) : nullptr;
    if (!found)
        return {true, nullptr, {}};
    return found->create(chunk, std::move(section));
}

ChunkItemFactory::ChunkItemFactory(std::string name, int priority, Creator creator)
    : name_(std::move(name)), priority_(priority), creator_(creator)
{
    Chunk::registerFactory(name_, this);
}

ChunkItemFactory::~ChunkItemFactory()
{
    Chunk::unregisterFactory(name_, this);
}

ChunkItemFactory::Result ChunkItemFactory::create(Chunk* chunk, DataSectionPtr section) const
{
    if (creator_)
        return creator_(chunk, std::move(section));
    return {false, nullptr,
            "No item factory found for section " + (section ? "'" + section->sectionName() + "'" : "<unknown>")};
}
