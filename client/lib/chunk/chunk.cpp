#include "chunk/chunk.h"

#include "cstdmf/lock_stripe.h"
#include "cstdmf/log.h"

#include <cstdio>
#include <unordered_map>

namespace {

// Made by the first registration and freed by the unregistration that
// empties it, so that static factories may come and go in any order.
std::unordered_map<std::string, const ChunkItemFactory*>* factories = nullptr;

} // namespace

Chunk::Chunk(int x, int z, const Matrix& transform)
    : identifier_(identifierOf(x, z)), x_(x), z_(z), transform_(transform)
{
}

Chunk::~Chunk()
{
    LockStripe::Guard guard(this);
    if (bound_)
        for (const auto& item : items_)
            item->toss(nullptr);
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
