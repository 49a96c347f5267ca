#include "network/checksum_stream.h"

#include <algorithm>

namespace OV {

const void* ChecksumIStream::retrieve(int32_t nBytes)
{
    if (nBytes < 0 || nBytes > remainingLength()) {
        error(true);
        return nullptr;
    }
    const void* data = wrapped_.retrieve(nBytes);
    if (scheme_ && data != nullptr)
        scheme_->addData(data, static_cast<size_t>(nBytes));
    return data;
}

int32_t ChecksumIStream::remainingLength() const
{
    const int32_t left = wrapped_.remainingLength();
    if (left <= 0)
        return 0;
    return std::max(0, left - (scheme_ ? scheme_->checksumSize() : 0));
}

void ChecksumIStream::finish()
{
    retrieve(remainingLength());
}

bool ChecksumIStream::verify(BinaryOStream* copy)
{
    if (error() || wrapped_.error()) {
        error(true);
        return false;
    }
    if (verified_)
        return true;
    if (scheme_ && !scheme_->verify(wrapped_, copy))
        error(true);
    verified_ = true;
    return !error();
}

} // namespace OV
