#include "network/symmetric_block_cipher.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <atomic>
#include <mutex>

#include "cstdmf/log.h"
#include "network/timestamp.h"

namespace OV::Mercury {

namespace {

std::atomic<SymmetricBlockCipher::RandomSource> randomSource{nullptr};

const char* lastOpenSslError()
{
    const unsigned long code = ERR_get_error();
    return code != 0 ? ERR_reason_error_string(code) : "no further detail";
}

// Blowfish in single-block form from the legacy provider, loaded into a
// library context of our own so nothing else in the process is affected.
// Fetched once; null when the provider or the cipher is missing. The
// context and the cipher live as long as the process.
const EVP_CIPHER* blowfish()
{
    static const EVP_CIPHER* const cipher = []() -> const EVP_CIPHER* {
        OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
        if (context == nullptr) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "SymmetricBlockCipher: Blowfish is unavailable: no OpenSSL library context (%s)\n",
                    lastOpenSslError());
            return nullptr;
        }
        if (OSSL_PROVIDER_load(context, "legacy") == nullptr) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "SymmetricBlockCipher: Blowfish is unavailable: OpenSSL's legacy provider could not be loaded "
                    "(%s)\n",
                    lastOpenSslError());
            OSSL_LIB_CTX_free(context);
            return nullptr;
        }
        EVP_CIPHER* fetched = EVP_CIPHER_fetch(context, "BF-ECB", nullptr);
        if (fetched == nullptr)
            OV_LOGF(Logging::Level::Error, nullptr,
                    "SymmetricBlockCipher: Blowfish is unavailable: the legacy provider has no BF-ECB (%s)\n",
                    lastOpenSslError());
        return fetched;
    }();
    return cipher;
}

EVP_CIPHER_CTX* keyedContext(const EVP_CIPHER* cipher, const std::string& key, int encrypt)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    // Blowfish takes keys of any length: the length is set before the key.
    if (context == nullptr || EVP_CipherInit_ex2(context, cipher, nullptr, nullptr, encrypt, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_key_length(context, static_cast<int>(key.size())) != 1 ||
        EVP_CipherInit_ex2(context, nullptr, keyBytes, nullptr, encrypt, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
        EVP_CIPHER_CTX_free(context);
        return nullptr;
    }
    return context;
}

} // namespace

class SymmetricBlockCipher::Impl {
public:
    explicit Impl(std::string keyBytes) : key(std::move(keyBytes)) {}
    ~Impl()
    {
        EVP_CIPHER_CTX_free(encryptContext);
        EVP_CIPHER_CTX_free(decryptContext);
        OPENSSL_cleanse(key.data(), key.size());
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // False, logged, when Blowfish is unavailable or refuses the key.
    bool schedule()
    {
        const EVP_CIPHER* cipher = blowfish();
        if (cipher == nullptr)
            return false;
        encryptContext = keyedContext(cipher, key, 1);
        decryptContext = keyedContext(cipher, key, 0);
        if (encryptContext != nullptr && decryptContext != nullptr)
            return true;
        OV_LOGF(Logging::Level::Error, nullptr, "SymmetricBlockCipher: Blowfish refused a key of %zu bytes (%s)\n",
                key.size(), lastOpenSslError());
        return false;
    }

    bool run(EVP_CIPHER_CTX* context, const uint8_t* in, uint8_t* out) const
    {
        if (key.empty() || context == nullptr)
            return false;
        // An OpenSSL cipher context may not be used by two threads at once,
        // and one cipher may serve the login code and a channel together.
        const std::lock_guard lock(mutex);
        int written = 0;
        return EVP_CipherUpdate(context, out, &written, in, static_cast<int>(kBlockSize)) == 1 &&
               written == static_cast<int>(kBlockSize);
    }

    std::string key;
    EVP_CIPHER_CTX* encryptContext = nullptr;
    EVP_CIPHER_CTX* decryptContext = nullptr;
    mutable std::mutex mutex;
};

SymmetricBlockCipher::SymmetricBlockCipher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SymmetricBlockCipher::~SymmetricBlockCipher() = default;

SymmetricBlockCipher::RandomSource SymmetricBlockCipher::setRandomSource(RandomSource source)
{
    return randomSource.exchange(source);
}

SmartPointer<SymmetricBlockCipher> SymmetricBlockCipher::create()
{
    auto impl = std::make_unique<Impl>(std::string(kSessionKeySize, '\0'));
    const uint64_t started = EventTimeStampProvider::getEventTimestamp();
    const RandomSource source = randomSource.load();
    auto* keyBytes = reinterpret_cast<unsigned char*>(impl->key.data());
    const int filled = source != nullptr ? source(keyBytes, static_cast<int>(kSessionKeySize))
                                         : RAND_bytes(keyBytes, static_cast<int>(kSessionKeySize));
    const uint64_t finished = EventTimeStampProvider::getEventTimestamp();
    // A key the random source did not fill would be known to anyone.
    if (filled != 1) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "SymmetricBlockCipher::create: The random source failed; no session key was made\n");
        return nullptr;
    }
    OV_LOGF(Logging::Level::Trace, nullptr, "SymmetricBlockCipher::Impl::Impl: Random key generation took %.03fms\n",
            static_cast<double>(finished - started) * millisecondsPerStamp());
    if (!impl->schedule())
        return nullptr;
    return SmartPointer<SymmetricBlockCipher>(new SymmetricBlockCipher(std::move(impl)));
}

SmartPointer<SymmetricBlockCipher> SymmetricBlockCipher::create(const std::string& key)
{
    if (key.size() - kMinKeySize > kMaxKeySize - kMinKeySize) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "SymmetricBlockCipher::create: Requested invalid known key of invalid size: %zu\n", key.size());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(key);
    if (!impl->schedule())
        return nullptr;
    return SmartPointer<SymmetricBlockCipher>(new SymmetricBlockCipher(std::move(impl)));
}

bool SymmetricBlockCipher::encryptBlock(const uint8_t* in, uint8_t* out) const
{
    return impl_->run(impl_->encryptContext, in, out);
}

bool SymmetricBlockCipher::decryptBlock(const uint8_t* in, uint8_t* out) const
{
    return impl_->run(impl_->decryptContext, in, out);
}

const std::string& SymmetricBlockCipher::key() const
{
    return impl_->key;
}

} // namespace OV::Mercury
