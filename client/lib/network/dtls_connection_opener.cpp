#include "network/dtls_connection_opener.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <mutex>

#include "cstdmf/log.h"
#include "network/channel_map.h"
#include "network/dtls_channel.h"
#include "network/event_dispatcher.h"
#include "network/event_poller.h"
#include "network/network_interface.h"

namespace OV::Mercury {

namespace {

bool unverifiedPeersAllowed = false;

SslSessionOwner* ownerOf(const SSL* session)
{
    return session != nullptr ? static_cast<SslSessionOwner*>(SSL_get_ex_data(session, 0)) : nullptr;
}

std::string oneLine(X509_NAME* name)
{
    char text[256] = "";
    if (name != nullptr)
        X509_NAME_oneline(name, text, sizeof text);
    return text;
}

void loadSslLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OV_LOGF(Logging::Level::Debug, nullptr, "SecureConnectionBase::loadSslLibrary\n");
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS |
                             OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS | OPENSSL_INIT_LOAD_CONFIG,
                         nullptr);
        ERR_clear_error();
    });
}

int verifyPeer(int verdict, X509_STORE_CTX* store)
{
    auto* session = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    SslSessionOwner* owner = ownerOf(session);
    if (owner == nullptr)
        return 0;
    X509* certificate = X509_STORE_CTX_get_current_cert(store);
    int error = X509_STORE_CTX_get_error(store);
    const int depth = X509_STORE_CTX_get_error_depth(store);
    const std::string subject = oneLine(certificate != nullptr ? X509_get_subject_name(certificate) : nullptr);
    const std::string issuer = oneLine(certificate != nullptr ? X509_get_issuer_name(certificate) : nullptr);
    if (owner->verbosityLevel() > 0) {
        OV_LOGF(Logging::Level::Debug, nullptr, "SecureConnectionBase::verifyPeer: Certificate depth: %d\n", depth);
        OV_LOGF(Logging::Level::Debug, nullptr, "SecureConnectionBase::verifyPeer: Certificate subject: %s\n",
                subject.c_str());
        OV_LOGF(Logging::Level::Debug, nullptr, "SecureConnectionBase::verifyPeer: Certificate issuer : %s\n",
                issuer.c_str());
    }
    if (depth > owner->maxDepth()) {
        error = X509_V_ERR_CERT_CHAIN_TOO_LONG;
        X509_STORE_CTX_set_error(store, error);
    } else if (verdict > 0) {
        return verdict;
    }
    const char* text = X509_verify_cert_error_string(error);
    OV_LOGF(Logging::Level::Error, nullptr,
            "SecureConnectionBase::verifyPeer: Verification error %d at depth %d %s from certificate %s\n", error,
            depth, text != nullptr ? text : "", subject.c_str());
    if (error == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT)
        OV_LOGF(Logging::Level::Error, nullptr, "SecureConnectionBase::verifyPeer: Verification error issuer: %s\n",
                issuer.c_str());
    return 0;
}

void sessionInfo(const SSL* session, int, int)
{
    SslSessionOwner* owner = ownerOf(session);
    if (owner != nullptr && owner->verbosityLevel() <= 0)
        return;
    const char* state = SSL_state_string_long(session);
    if (state != nullptr)
        OV_LOGF(Logging::Level::Trace, nullptr, "SecureConnectionBase::sslInfoCallback: Ssl info state: %s\n", state);
}

void contextInfo(const SSL*, int, int) {}

} // namespace

SecureConnectionBase::SecureConnectionBase(NetworkInterface& networkInterface, int trustMode,
                                           std::vector<std::string> trustStrings, int maxDepth)
    : networkInterface_(networkInterface), trustMode_(trustMode), trustStrings_(std::move(trustStrings)),
      maxDepth_(maxDepth)
{
}

SecureConnectionBase::~SecureConnectionBase()
{
    freeSession();
    if (context_ != nullptr)
        SSL_CTX_free(context_);
    context_ = nullptr;
    needsInit_ = true;
}

void SecureConnectionBase::allowUnverifiedPeers(bool allow)
{
    unverifiedPeersAllowed = allow;
}

int32_t SecureConnectionBase::verbosityLevel() const
{
    return networkInterface_.verbosityLevel();
}

bool SecureConnectionBase::isConnected() const
{
    return session_ != nullptr && SSL_is_init_finished(session_);
}

void SecureConnectionBase::freeSession()
{
    if (session_ != nullptr)
        SSL_free(session_); // frees the datagram stream too
    session_ = nullptr;
    datagram_ = nullptr;
}

void SecureConnectionBase::printSslError()
{
    char text[256];
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    OV_LOGF(Logging::Level::Info, nullptr, "SecureEndpointListner::printSslError: %s\n", text);
    ERR_clear_error();
}

int SecureConnectionBase::initLocalAddress(const Address& local)
{
    if (!needsInit_)
        return initStatus_;
    initStatus_ = READY;
    endpoint_.socket(SOCK_DGRAM, IPV4);
    if (!endpoint_.good() || endpoint_.bind(local) != 0) {
        initStatus_ = BIND_FAILED;
        return initStatus_;
    }
    loadSslLibrary();
    context_ = createContext();
    if (context_ == nullptr) {
        initStatus_ = CONTEXT_FAILED;
        return initStatus_;
    }
    SSL_CTX_set_quiet_shutdown(context_, 1);
    SSL_CTX_set_options(context_, SSL_OP_NO_QUERY_MTU);
    if (SSL_CTX_set_cipher_list(context_, kCipherList) != 1) {
        initStatus_ = CIPHER_LIST_REFUSED;
        return initStatus_;
    }
    if (!completeSecureContext())
        initStatus_ = CONTEXT_FAILED;
    return initStatus_;
}

bool SecureConnectionBase::setTrust()
{
    switch (trustMode_) {
    case TRUST_FILE:
        if (trustStrings_.empty())
            return false;
        if (trustStrings_[0].empty()) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "SecureConnectionBase::SetTrustedCertificatesFromFile: Invalid trusted certificates file\n");
            return false;
        }
        if (SSL_CTX_load_verify_locations(context_, trustStrings_[0].c_str(), nullptr) != 1) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "SecureConnectionBase::SetTrustedCertificatesFromFile: Failed to load trusted certificates from "
                    "file: %s\n",
                    trustStrings_[0].c_str());
            return false;
        }
        return true;
    case TRUST_DATA: {
        int added = 0;
        for (const std::string& pem : trustStrings_) {
            X509_STORE* store = SSL_CTX_get_cert_store(context_);
            if (store == nullptr) {
                OV_LOGF(Logging::Level::Error, nullptr,
                        "SecureConnectionBase::AddTrustedCertificateFromData: Failed to get certificate store\n");
                continue;
            }
            BIO* bio = BIO_new_mem_buf(pem.c_str(), -1);
            if (bio == nullptr) {
                OV_LOGF(Logging::Level::Error, nullptr,
                        "SecureConnectionBase::AddTrustedCertificateFromData: Failed to create bio for certificate "
                        "data\n");
                continue;
            }
            X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
            BIO_free(bio);
            if (certificate == nullptr) {
                OV_LOGF(Logging::Level::Error, nullptr,
                        "SecureConnectionBase::AddTrustedCertificateFromData: Failed to read certificate data\n");
                continue;
            }
            if (X509_STORE_add_cert(store, certificate) != 1)
                OV_LOGF(Logging::Level::Error, nullptr,
                        "SecureConnectionBase::AddTrustedCertificateFromData: Failed to add certificate to store\n");
            else
                ++added;
            X509_free(certificate);
        }
        ERR_clear_error();
        return added > 0;
    }
    case TRUST_NONE:
        if (!unverifiedPeersAllowed) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "SecureConnectionBase::completeSecureContext: Refusing to accept servers without checking their "
                    "certificates\n");
            return false;
        }
        return true;
    default:
        return false;
    }
}

bool SecureConnectionBase::completeSecureContext()
{
    setContextInfoCallback();
    bool ok = setTrust();
    if (ok && trustMode_ != TRUST_NONE) {
        SSL_CTX_set_verify(context_, verifyMode(), verifyPeer);
        SSL_CTX_set_verify_depth(context_, maxDepth_ + 1);
    }
    if (ok) {
        SSL_CTX_set_read_ahead(context_, 1);
        datagram_ = BIO_new_dgram(endpoint_.fileno(), BIO_NOCLOSE);
        session_ = datagram_ != nullptr ? SSL_new(context_) : nullptr;
        ok = session_ != nullptr;
        if (ok) {
            SSL_set_options(session_, SSL_OP_NO_QUERY_MTU);
            SSL_set_mtu(session_, 1300);
            SSL_set_bio(session_, datagram_, datagram_);
            SSL_set_info_callback(session_, sessionInfo);
            prepareSession();
            ok = registerForInput();
            needsInit_ = !ok;
        } else if (datagram_ != nullptr) {
            BIO_free(datagram_);
            datagram_ = nullptr;
        }
    }
    if (!ok) {
        freeSession();
        if (context_ != nullptr)
            SSL_CTX_free(context_);
        context_ = nullptr;
        needsInit_ = true;
    }
    OV_LOGF(Logging::Level::Debug, nullptr, "SecureEndpointListner::CreateNewCtx: %s\n",
            needsInit_ ? "Failed to created secure context" : "Secure context was created successfully");
    return !needsInit_;
}

DtlsConnectionOpener::DtlsConnectionOpener(NetworkInterface& networkInterface, DtlsConnectionOpenerListener& listener,
                                           int trustMode, std::vector<std::string> trustStrings, int maxDepth,
                                           float timeoutSeconds)
    : SecureConnectionBase(networkInterface, trustMode, std::move(trustStrings), maxDepth), listener_(listener),
      timeoutSeconds_(timeoutSeconds)
{
}

DtlsConnectionOpener::~DtlsConnectionOpener()
{
    retransmitTimer_.cancel();
    connectionTimer_.cancel();
    if (isRegistered_ && endpoint_.good()) {
        OV_LOGF(Logging::Level::Info, nullptr,
                "DtlsConnectionOpener::~DtlsConnectionOpener: deregistering from dispatcher for endpoint %s\n",
                endpoint_.getLocalAddress().c_str());
        networkInterface_.dispatcher().poller().deregisterForRead(endpoint_.fileno());
    }
    if (session_ != nullptr)
        SSL_shutdown(session_);
}

bool DtlsConnectionOpener::registerForInput()
{
    isRegistered_ =
        networkInterface_.dispatcher().poller().registerForRead(endpoint_.fileno(), this, "DtlsConnectionOpener");
    return isRegistered_;
}

SSL_CTX* DtlsConnectionOpener::createContext()
{
    return SSL_CTX_new(DTLS_method());
}

void DtlsConnectionOpener::setContextInfoCallback()
{
    SSL_CTX_set_info_callback(context_, contextInfo);
}

void DtlsConnectionOpener::prepareSession()
{
    SSL_set_connect_state(session_);
    SSL_set_ex_data(session_, 0, static_cast<SslSessionOwner*>(this));
}

bool DtlsConnectionOpener::isConnected() const
{
    if (secureEndpoint_ != nullptr)
        return secureEndpoint_->session() != nullptr && SSL_is_init_finished(secureEndpoint_->session());
    return SecureConnectionBase::isConnected();
}

int DtlsConnectionOpener::connect(const Address& server)
{
    if (isConnected())
        return DONE;
    if (session_ == nullptr || endpoint_.setNonBlocking() != 0 || endpoint_.connect(server) != 0)
        return FAILED;
    const auto micros = static_cast<int64_t>(timeoutSeconds_ * 1000000.0f);
    connectionTimer_ = networkInterface_.dispatcher().addOnceOffTimer(micros, this, nullptr, "DTLSConnectionTimeout");
    server_ = server;
    BIO_ctrl(datagram_, BIO_CTRL_DGRAM_SET_CONNECTED, 0, const_cast<sockaddr*>(server.sockAddr()));
    SSL_set_bio(session_, datagram_, datagram_);
    return completeHandshake();
}

int DtlsConnectionOpener::handleInputNotification(int)
{
    completeHandshake();
    return 0;
}

int DtlsConnectionOpener::completeHandshake()
{
    retransmitTimer_.cancel();
    if (session_ == nullptr)
        return FAILED;
    const int result = SSL_connect(session_);
    if (result != 1) {
        const int error = SSL_get_error(session_, result);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
            const unsigned long last = ERR_peek_last_error();
            printSslError();
            connectionTimer_.cancel();
            listener_.onConnectionFailed(ERR_GET_REASON(last) == SSL_R_CERTIFICATE_VERIFY_FAILED
                                             ? REASON_BAD_CERTIFICATE
                                             : REASON_GENERAL_NETWORK);
            return FAILED;
        }
        timeval timeout{};
        if (DTLSv1_get_timeout(session_, &timeout) != 1 || (timeout.tv_sec == 0 && timeout.tv_usec == 0))
            return IN_PROGRESS;
        retransmitTimer_ = networkInterface_.dispatcher().addOnceOffTimer(
            int64_t(timeout.tv_sec) * 1000000 + timeout.tv_usec, this, nullptr, "DTLSRetransmitTimeout");
        return IN_PROGRESS;
    }

    OV_LOGF(Logging::Level::Info, nullptr, "DtlsConnectionOpener::completeHandshake: stopping listener on %s\n",
            endpoint_.getLocalAddress().c_str());
    networkInterface_.dispatcher().poller().deregisterForRead(endpoint_.fileno());
    isRegistered_ = false;
    // The attempt is over: its time limit no longer applies.
    connectionTimer_.cancel();
    if (networkInterface_.channelMap().find(server_) != nullptr) {
        OV_LOGF(Logging::Level::Info, nullptr,
                "DtlsConnectionOpener::completeHandshake: A channel to %s already exists!\n", server_.c_str());
        endpoint_.close();
        freeSession();
        listener_.onConnectionFailed(REASON_GENERAL_NETWORK);
        return IN_PROGRESS;
    }
    const int fd = endpoint_.detach();
    SSL* session = session_;
    session_ = nullptr;
    datagram_ = nullptr;
    auto secure = std::make_unique<SecureEndpoint>(fd, IPV4, session, server_, networkInterface_, maxDepth_);
    secureEndpoint_ = secure.get();
    DtlsChannel* channel = new DtlsChannel(networkInterface_, std::move(secure));
    listener_.onConnectionOpened(*channel);
    return DONE;
}

void DtlsConnectionOpener::handleTimeout(TimerHandle handle, void*)
{
    if (handle.node() == connectionTimer_.node()) {
        connectionTimer_ = TimerHandle();
        retransmitTimer_.cancel();
        listener_.onConnectionFailed(REASON_TIMER_EXPIRED);
        return;
    }
    retransmitTimer_ = TimerHandle();
    if (session_ == nullptr)
        return;
    if (DTLSv1_handle_timeout(session_) < 0) {
        printSslError();
        connectionTimer_.cancel();
        listener_.onConnectionFailed(REASON_GENERAL_NETWORK);
        return;
    }
    completeHandshake();
}

} // namespace OV::Mercury
