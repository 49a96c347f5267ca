// Splits arbitrary bytes into a "space.settings" text and a ".chunk" text,
// writes them as a space folder, maps the folder into a space and loads the
// chunk at the origin through a factory that reads its section. Folders
// whose grid would be larger than a few thousand cells are only mapped into
// a scratch mapping, not built. The sanitizers catch any bad access.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "chunk/chunk_manager.h"
#include "chunk/chunk_space.h"
#include "resmgr/ov_resource.h"

namespace {

class Progress : public Chunk::LoadingInterface {
public:
    bool isCancelled() const override { return false; }
    bool setProgress(float, float) override { return true; }
    bool advance(float) override { return true; }
};

ChunkItemFactory::Result makeItem(Chunk* chunk, DataSectionPtr section)
{
    SmartPointer<ChunkItem> item(new ChunkItem);
    item->setGuid(section->readString("guid"));
    item->updateWorldBounds();
    chunk->addStaticItem(item);
    return {section->readBool("ok", true), item, section->readString("why")};
}

const ChunkItemFactory itemFactory("item", 0, &makeItem);

const std::filesystem::path& root()
{
    static const std::filesystem::path path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "chunk-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "f");
        OVResource::init(pattern, false);
        return std::filesystem::path(pattern);
    }();
    return path;
}

void write(const std::string& name, const std::string& text)
{
    std::ofstream(root() / "f" / name, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string settings = input.ConsumeRandomLengthString(4096);
    const std::string chunk = input.ConsumeRemainingBytesAsString();
    root();
    write("space.settings", settings);
    write("00000000o.chunk", chunk);
    OVResource::purgeAll();

    SmartPointer<ChunkSpace> space = ChunkManager::instance().space(1, true);
    {
        SmartPointer<GeometryMapping> probe(new GeometryMapping(space.get(), Matrix::identity(), "f", nullptr));
        if (!probe->space())
            return 0;
        const CellRange& cells = probe->cells();
        if ((int64_t(cells.maxX) - cells.minX + 1) * (int64_t(cells.maxZ) - cells.minZ + 1) > 4096)
            return 0;
    }
    if (space->setMapping(Matrix::identity(), "f", false) == nullptr)
        return 0;
    Progress progress;
    if (Chunk* origin = space->createChunk(0, 0)) {
        origin->load(progress);
        space->BaseChunkSpace::finishLoading();
    }
    space->delMapping();
    return 0;
}
