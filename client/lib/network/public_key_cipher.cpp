#include "network/public_key_cipher.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cstdmf/binary_istream.h"
#include "cstdmf/binary_ostream.h"
#include "cstdmf/log.h"

namespace OV::Mercury {

namespace {

// SHA-1 OAEP adds 42 bytes to every chunk.
constexpr int kOaepOverhead = 42;

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Context = std::unique_ptr<EVP_PKEY_CTX, ContextDeleter>;
using Bio = std::unique_ptr<BIO, BioDeleter>;

std::string lastOpenSslError()
{
    char text[256];
    ERR_error_string_n(ERR_peek_last_error(), text, sizeof text);
    ERR_clear_error();
    return text;
}

Context oaepContext(EVP_PKEY* key, bool encrypt)
{
    Context context(EVP_PKEY_CTX_new(key, nullptr));
    if (!context)
        return nullptr;
    const int ready = encrypt ? EVP_PKEY_encrypt_init(context.get()) : EVP_PKEY_decrypt_init(context.get());
    if (ready <= 0 || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0)
        return nullptr;
    return context;
}

// A "PUBLIC KEY" block only: the library's own reader would also take the
// PKCS#1 "RSA PUBLIC KEY" form, which the log-on key never is.
EVP_PKEY* readSubjectPublicKeyInfo(BIO* input)
{
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    EVP_PKEY* key = nullptr;
    if (PEM_read_bio(input, &name, &header, &data, &length) == 1) {
        if (std::strcmp(name, PEM_STRING_PUBLIC) == 0) {
            const unsigned char* cursor = data;
            key = d2i_PUBKEY(nullptr, &cursor, length);
        } else {
            ERR_raise_data(ERR_LIB_PEM, PEM_R_NO_START_LINE, "expected \"%s\", got \"%s\"", PEM_STRING_PUBLIC, name);
        }
    }
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(data);
    return key;
}

class PublicKeyCipherImpl final : public PublicKeyCipher {
public:
    explicit PublicKeyCipherImpl(bool isPrivate) : PublicKeyCipher(isPrivate) {}

    bool readKey(const std::string& pemText) override
    {
        key_.reset();
        hasKey_ = false;
        // The text ends at its first zero byte, as a C string would.
        const size_t length = std::min(pemText.size(), std::strlen(pemText.c_str()));
        Bio input(BIO_new_mem_buf(pemText.data(), static_cast<int>(length)));
        Key key(isPrivate_ ? PEM_read_bio_PrivateKey(input.get(), nullptr, nullptr, nullptr)
                           : readSubjectPublicKeyInfo(input.get()));
        if (!key || !EVP_PKEY_is_a(key.get(), "RSA")) {
            const std::string reason = key ? "not an RSA key" : lastOpenSslError();
            OV_LOGF(Logging::Level::Error, nullptr, "PublicKeyCipherImpl::readKey: Failed to read %s key: %s\n",
                    isPrivate_ ? "private" : "public", reason.c_str());
            return false;
        }
        key_ = std::move(key);
        hasKey_ = true;

        keyText_.clear();
        Bio output(BIO_new(BIO_s_mem()));
        PEM_write_bio_PUBKEY(output.get(), key_.get());
        char line[1024];
        while (BIO_gets(output.get(), line, 1023) > 0)
            keyText_ += line;
        return true;
    }

    int encryptStream(BinaryIStream& in, BinaryOStream& out) override
    {
        if (!key_)
            return -1;
        const int k = EVP_PKEY_get_size(key_.get());
        if (in.remainingLength() <= 0)
            return 0;
        const Context context = oaepContext(key_.get(), true);
        int written = 0;
        while (in.remainingLength() > 0) {
            const int n = std::min(in.remainingLength(), k - kOaepOverhead);
            const auto* plain = static_cast<const unsigned char*>(in.retrieve(n));
            auto* block = static_cast<unsigned char*>(out.reserve(k));
            size_t blockLength = static_cast<size_t>(k);
            if (!context || EVP_PKEY_encrypt(context.get(), block, &blockLength, plain, static_cast<size_t>(n)) <= 0) {
                OV_LOGF(Logging::Level::Error, nullptr,
                        "PublicKeyCipherImpl::encryptStream: RSA error during encryption: %s\n",
                        lastOpenSslError().c_str());
                return -1;
            }
            written += k;
        }
        return written;
    }

    int decrypt(BinaryIStream& in, BinaryOStream& out) override
    {
        const auto fail = [&in] {
            if (in.error()) {
                OV_LOGF(Logging::Level::Error, nullptr,
                        "PublicKeyCipher::decrypt: Not enough data on stream for encrypted data chunk\n");
            } else {
                in.finish();
                OV_LOGF(Logging::Level::Trace, nullptr,
                        "PublicKeyCipher::decrypt: Error encountered while decrypting stream.\n");
            }
            return -1;
        };
        if (!key_ || !isPrivate_)
            return fail();
        const int k = EVP_PKEY_get_size(key_.get());
        if (in.remainingLength() % k != 0)
            return fail();
        const Context context = oaepContext(key_.get(), false);
        if (!context)
            return fail();
        std::vector<unsigned char> plain(static_cast<size_t>(k));
        while (in.remainingLength() > 0) {
            const auto* block = static_cast<const unsigned char*>(in.retrieve(k));
            if (in.error())
                return fail();
            size_t plainLength = plain.size();
            if (EVP_PKEY_decrypt(context.get(), plain.data(), &plainLength, block, static_cast<size_t>(k)) <= 0) {
                ERR_clear_error();
                return fail();
            }
            out.addBlob(plain.data(), static_cast<int32_t>(plainLength));
        }
        const int size = out.size();
        return size == 0 ? -1 : size;
    }

private:
    Key key_;
};

} // namespace

std::unique_ptr<PublicKeyCipher> PublicKeyCipher::create(bool isPrivate)
{
    return std::make_unique<PublicKeyCipherImpl>(isPrivate);
}

} // namespace OV::Mercury
