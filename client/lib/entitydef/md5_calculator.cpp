#include "entitydef/md5_calculator.h"

#include <openssl/evp.h>

#include <cstring>
#include <new>
#include <type_traits>

namespace OV {

struct MD5State::Context {
    Context() : ctx(EVP_MD_CTX_new())
    {
        if (ctx == nullptr || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
            throw std::bad_alloc();
        }
    }
    ~Context() { EVP_MD_CTX_free(ctx); }
    EVP_MD_CTX* ctx;
};

MD5State::MD5State() : context_(std::make_unique<Context>()) {}

MD5State::~MD5State() = default;

void MD5State::append(const void* data, size_t length)
{
    if (length > 0) {
        EVP_DigestUpdate(context_->ctx, data, length);
    }
}

MD5::Digest MD5State::finish()
{
    MD5::Digest digest;
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->ctx, digest.bytes.data(), &length);
    EVP_DigestInit_ex(context_->ctx, EVP_md5(), nullptr);
    return digest;
}

namespace {

template <class T>
void appendLittleEndian(MD5State& state, T value)
{
    using Unsigned = std::make_unsigned_t<T>;
    const Unsigned bits = Unsigned(value);
    unsigned char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    state.append(bytes, sizeof(T));
}

} // namespace

void MD5Calculator::beginGroup(const char*, bool) {}

void MD5Calculator::endGroup() {}

void MD5Calculator::addInt32(const char*, int32_t value)
{
    appendLittleEndian(state_, value);
}

void MD5Calculator::addInt16(const char*, int16_t value)
{
    appendLittleEndian(state_, value);
}

void MD5Calculator::addInt8(const char*, int8_t value)
{
    appendLittleEndian(state_, value);
}

void MD5Calculator::addUInt32(const char*, uint32_t value)
{
    appendLittleEndian(state_, value);
}

void MD5Calculator::addUInt16(const char*, uint16_t value)
{
    appendLittleEndian(state_, value);
}

void MD5Calculator::addUInt8(const char*, uint8_t value)
{
    appendLittleEndian(state_, value);
}

void MD5Calculator::addBool(const char*, bool value)
{
    appendLittleEndian(state_, uint8_t(value ? 1 : 0));
}

void MD5Calculator::addString(const char*, const char* text, size_t length)
{
    state_.append(text, length);
}

void MD5Calculator::addCString(const char*, const char* text)
{
    state_.append(text, std::strlen(text) + 1);
}

} // namespace OV
