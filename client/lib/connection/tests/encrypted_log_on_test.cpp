#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include "connection/login_handler.h"
#include "connection/server_connection.h"
#include "connection/stream_encoder.h"
#include "login_peer.h"
#include "network/encryption_filter.h"
#include "network/symmetric_block_cipher.h"
#include "network/tests/crypto_test_support.h"
#include "session_test_support.h"

namespace OV::testing {
namespace {

constexpr uint32_t kLoginAppKey = 0x0BADCAFE;

// Deciphers RSA-OAEP blocks with the LoginApp's private key.
Bytes decipher(EVP_PKEY* key, const Bytes& cipherText)
{
    Bytes clear;
    const size_t block = static_cast<size_t>(EVP_PKEY_get_size(key));
    for (size_t at = 0; at + block <= cipherText.size(); at += block) {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
        EVP_PKEY_decrypt_init(context);
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING);
        Bytes out(block);
        size_t length = out.size();
        const int ok = EVP_PKEY_decrypt(context, out.data(), &length, cipherText.data() + at, block);
        EVP_PKEY_CTX_free(context);
        if (ok <= 0)
            throw std::runtime_error("OAEP block does not decipher");
        clear.insert(clear.end(), out.begin(), out.begin() + static_cast<long>(length));
    }
    return clear;
}

class EncryptedLogOn : public ::testing::Test {
protected:
    EncryptedLogOn() : key_(EVP_RSA_gen(2048)) {}
    ~EncryptedLogOn() override { EVP_PKEY_free(key_); }

    std::function<void()> pumper()
    {
        return [this] { session_.connection.processInput(); };
    }

    SmartPointer<LoginHandler> begin()
    {
        return session_.connection.logOnBegin("127.0.0.1:" + std::to_string(loginApp_.address().hostPort()), "bob",
                                              "pw", "", 0);
    }

    EVP_PKEY* key_;
    SessionFixture session_;
    ServerPeer loginApp_{loginFixedLengths()};
    ServerPeer baseApp_{baseAppFixedLengthsForRequests()};
    RSAStreamEncoder encoder_;
};

TEST_F(EncryptedLogOn, ParametersTravelInOaepBlocksAndTheAnswerUnderTheSessionKey)
{
    ASSERT_TRUE(encoder_.initialise(Mercury::testing::publicKeyPem(key_)));
    session_.connection.setLogOnParamsEncoder(&encoder_);
    const SmartPointer<LoginHandler> handler = begin();
    auto login = loginApp_.next(pumper());
    ASSERT_TRUE(login);
    const RequestMessage* request = login->find(0);
    ASSERT_NE(request, nullptr);
    ASSERT_EQ(request->body.size(), 5u + 256u);
    EXPECT_EQ(Bytes(request->body.begin(), request->body.begin() + 5), Mercury::testing::bytesOf({4, 0, 1, 0x11, 1}));

    const Bytes clear = decipher(key_, Bytes(request->body.begin() + 5, request->body.end()));
    Bytes expected = Mercury::testing::bytesOf({1});
    append(expected, packedString("bob"));
    append(expected, packedString("pw"));
    const std::string sessionCipherKey = session_.connection.blockCipher()->key();
    append(expected, packedString(sessionCipherKey));
    append(expected, packedString(""));
    expected.resize(expected.size() + 16); // the digest, all zero here
    ASSERT_EQ(clear.size(), expected.size() + 4);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), clear.begin()));

    // The LoginApp answers under the key it was sent, in whole blocks.
    Bytes body = successBody(baseApp_.address(), kLoginAppKey);
    const uint8_t status = body[0];
    body.erase(body.begin());
    const auto cipher = Mercury::SymmetricBlockCipher::create(sessionCipherKey);
    body.resize((body.size() + cipher->blockSize() - 1) / cipher->blockSize() * cipher->blockSize());
    Bytes sealed(body.size());
    Mercury::EncryptionFilter::create(cipher)->encrypt(body.data(), sealed.data(), static_cast<int32_t>(body.size()));
    sealed.insert(sealed.begin(), status);
    loginApp_.replyOnceOff(*login, *request->replyId, sealed);

    auto baseLogin = baseApp_.next(pumper());
    ASSERT_TRUE(baseLogin);
    const RequestMessage* baseRequest = baseLogin->find(0);
    ASSERT_NE(baseRequest, nullptr);
    EXPECT_EQ(Bytes(baseRequest->body.begin(), baseRequest->body.begin() + 4), le32(kLoginAppKey));
    handler->finish();
}

TEST_F(EncryptedLogOn, AnEncoderWithoutAKeyFailsTheLogOn)
{
    session_.connection.setLogOnParamsEncoder(&encoder_);
    const SmartPointer<LoginHandler> handler = begin();
    ASSERT_TRUE(handler->isDone());
    EXPECT_EQ(handler->status(), LogOnStatus::PUBLIC_KEY_LOOKUP_FAILED);
    EXPECT_EQ(handler->message(), "Failed to encode log on parameters");
    EXPECT_FALSE(loginApp_.socket.receive(20)) << "nothing goes out in the clear";
}

} // namespace
} // namespace OV::testing
