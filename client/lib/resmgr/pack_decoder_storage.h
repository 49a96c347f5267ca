#pragma once

#include <algorithm>
#include <cstddef>
#include <new>

#include "resmgr/pack_block_decoder.h"
#include "resmgr/pack_decoder.h"
#include "resmgr/pack_oodle_decoder.h"
#include "resmgr/pack_store_decoder.h"
#include "resmgr/pack_zero_level_decoder.h"
#include "resmgr/pack_zlib_decoder.h"

namespace pfs {

// Room for any one decoder, so that a read or a stream never allocates its
// decoder on its own.
class DecoderStorage {
public:
    static constexpr size_t kSize = std::max({sizeof(StoreDecoder), sizeof(ZLibDecoder), sizeof(ZeroLevelZLibDecoder),
                                              sizeof(BlockDecoder), sizeof(OodleDecoder)});

    DecoderStorage() = default;
    ~DecoderStorage() { reset(); }
    DecoderStorage(const DecoderStorage&) = delete;
    DecoderStorage& operator=(const DecoderStorage&) = delete;

    IDecoder* get() { return constructed_ ? std::launder(reinterpret_cast<IDecoder*>(bytes_)) : nullptr; }
    IDecoder* operator->() { return get(); }
    explicit operator bool() const { return constructed_; }

    void reset()
    {
        if (constructed_) {
            constructed_ = false;
            get_()->~IDecoder();
        }
    }

    template <class Decoder>
    Decoder* emplace()
    {
        static_assert(sizeof(Decoder) <= kSize && alignof(Decoder) <= alignof(std::max_align_t));
        reset();
        Decoder* decoder = new (bytes_) Decoder();
        constructed_ = true;
        return decoder;
    }

private:
    IDecoder* get_() { return std::launder(reinterpret_cast<IDecoder*>(bytes_)); }

    alignas(std::max_align_t) unsigned char bytes_[kSize];
    bool constructed_ = false;
};

// Replaces whatever the storage holds by the decoder the entry's coding
// selects: kind 0 store, kind 1 zlib (level 0: stored blocks), kind 2
// blocks, kinds 3-7 Oodle. False, with the storage empty, for a kind without
// decoder.
bool constructDecoder(DecoderStorage& storage, const FileData& fileData);

} // namespace pfs
