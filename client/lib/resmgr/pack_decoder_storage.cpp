#include "resmgr/pack_decoder_storage.h"

namespace pfs {

bool constructDecoder(DecoderStorage& storage, const FileData& fileData)
{
    const uint32_t kind = codingKind(fileData.compressionInfo);
    if (kind == uint32_t(CodingKind::Store)) {
        storage.emplace<StoreDecoder>();
    } else if (kind == uint32_t(CodingKind::Deflate)) {
        if (deflateLevel(fileData.compressionInfo) != 0) {
            storage.emplace<ZLibDecoder>();
        } else {
            storage.emplace<ZeroLevelZLibDecoder>();
        }
    } else if (kind == uint32_t(CodingKind::Blocks)) {
        storage.emplace<BlockDecoder>();
    } else if (kind >= uint32_t(CodingKind::OodleFirst) && kind <= uint32_t(CodingKind::OodleLast)) {
        storage.emplace<OodleDecoder>();
    } else {
        storage.reset();
        return false;
    }
    return true;
}

} // namespace pfs
