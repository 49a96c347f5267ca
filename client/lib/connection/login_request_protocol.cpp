#include "connection/login_request_protocol.h"

#include <cstring>

#include "connection/interface_tables.h"
#include "connection/internal/wire.h"
#include "connection/login_handler.h"
#include "connection/login_request.h"
#include "connection/server_connection.h"
#include "connection/server_connection_params.h"
#include "connection/stream_encoder.h"
#include "cstdmf/log.h"
#include "cstdmf/memory_ostream.h"
#include "entitydef/packed_length.h"
#include "network/deferred_bundle.h"
#include "network/encryption_filter.h"
#include "network/network_interface.h"
#include "network/packet_receiver.h"
#include "network/symmetric_block_cipher.h"

namespace OV {
namespace {

constexpr const char* kCategory = "Other";
constexpr int32_t kReplyRecordSize = 12;

int32_t micros(float seconds)
{
    return static_cast<int32_t>(seconds * 1000000.0f);
}

// Ends a request and fails its log-on; the handler outlives the call.
void finishAndFail(LoginRequest& request, LogOnStatus status, const std::string& message)
{
    const LoginRequestPtr keepRequest(&request);
    const SmartPointer<LoginHandler> handler(request.handler());
    request.finish();
    if (handler)
        handler->fail(status, message);
}

std::string readString(BinaryIStream& data)
{
    std::string_view bytes;
    readPackedString(data, bytes);
    return std::string(bytes);
}

} // namespace

LoginRequestProtocol::LoginRequestProtocol(const ServerConnectionParams& params)
    : numAttempts_(static_cast<uint32_t>(params.loginRequestAttempts)), timeoutInterval_(params.loginRequestTimeout),
      retryInterval_(params.loginRequestRetryInterval)
{
}

uint16_t LoginAppLoginRequestProtocol::probeMTU(uint32_t attempt)
{
    static constexpr uint16_t kProbes[] = {1500, 1492, 1280, 1006};
    return attempt >= 1 && attempt <= 4 ? kProbes[attempt - 1] : 576;
}

Mercury::Address LoginAppLoginRequestProtocol::serverAddress(const LoginHandler& handler) const
{
    return handler.currentLoginAppAddress();
}

Mercury::NetworkInterface* LoginAppLoginRequestProtocol::acquireNetworkInterface(LoginRequest& request)
{
    Mercury::NetworkInterface& networkInterface = request.handler()->connection().networkInterface();
    networkInterface.packetReceiver().setNoSuchPortHandler(request.handler());
    return &networkInterface;
}

void LoginAppLoginRequestProtocol::releaseNetworkInterface(LoginRequest&, Mercury::NetworkInterface& networkInterface)
{
    networkInterface.packetReceiver().setNoSuchPortHandler(nullptr);
}

void LoginAppLoginRequestProtocol::onAttemptsExhausted(LoginHandler& handler, bool connectionRefused)
{
    const std::string address = serverAddress(handler).c_str();
    std::string text = "No response from LoginApp " + address;
    if (connectionRefused) {
        text += " (connection refused)";
        OV_LOGF(Logging::Level::Error, kCategory,
                "LoginAppLoginRequestProtocol::onAttemptsExhausted: The LoginApp port %s is closed. Check that "
                "LoginApp is running.\n",
                address.c_str());
    }
    OV_LOGF(Logging::Level::Error, kCategory,
            "LoginAppLoginRequestProtocol::onAttemptsExhausted: There was no response from LoginApp %s.\nCheck that "
            "LoginApp is running and the firewall policy is not blocking its external port.\nIf not running behind "
            "a NAT, make sure that the LoginApp's external address is %s.\nIf running behind a NAT, make sure that "
            "packets to %s are correctly forwarded to the LoginApp's external port.\n",
            address.c_str(), address.c_str(), address.c_str());
    handler.fail(LogOnStatus::LOGIN_REJECTED_NO_LOGINAPP_RESPONSE, text);
}

bool LoginAppLoginRequestProtocol::addRequestDataToStream(LoginRequest& request, BinaryOStream& stream)
{
    static constexpr uint8_t kPrefix[] = {0x04, 0x00, 0x01, 0x11};
    stream.addBlob(kPrefix, sizeof kPrefix);
    LoginHandler& handler = *request.handler();
    StreamEncoder* encoder = handler.connection().logOnParamsEncoder();
    wire::put(stream, static_cast<uint8_t>(encoder != nullptr ? 1 : 0));
    if (encoder == nullptr) {
        handler.logOnParams()->addToStream(stream);
        return true;
    }
    MemoryOStream clear(64);
    handler.logOnParams()->addToStream(clear);
    return encoder->encrypt(clear, stream);
}

void LoginAppLoginRequestProtocol::sendRequest(LoginRequestTransport& transport, LoginRequest& request, float timeLeft)
{
    const LoginRequestPtr keepAlive(&request);
    ServerConnection& connection = request.handler()->connection();
    const bool probing = connection.dontFragment();
    const uint16_t targetMTU = probing ? probeMTU(request.attempt()) : connection.params().mtu;
    const MessageInterface login = LoginInterface::table();

    MemoryOStream payload(64);
    if (!addRequestDataToStream(request, payload)) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "LoginAppLoginRequestProtocol::addRequest: Failed to assemble login bundle\n");
        finishAndFail(request, LogOnStatus::PUBLIC_KEY_LOOKUP_FAILED, "Failed to encode log on parameters");
        return;
    }
    const int32_t payloadSize = payload.remainingLength();
    // While probing, the datagram is padded up to the probed size: the
    // payloads, both message headers and 40 bytes of packet overhead; the
    // padded bundle gets the room to stay one packet.
    const auto need = static_cast<uint16_t>(payloadSize + login[LoginInterface::mtuProbe].headerSize() +
                                            login[LoginInterface::login].headerSize() + 40);
    const int32_t padding = probing && targetMTU >= need ? targetMTU - need : 0;
    Mercury::DeferredBundle bundle(padding > 0 ? targetMTU + 37 : targetMTU);

    bundle.startRequest(login[LoginInterface::login], &request, nullptr, micros(timeLeft), Mercury::RELIABLE_DRIVER);
    bundle.addBlob(payload.retrieve(payloadSize), payloadSize);
    if (probing) {
        bundle.startMessage(login[LoginInterface::mtuProbe], Mercury::RELIABLE_NO);
        wire::put(bundle, targetMTU);
        if (targetMTU < need)
            OV_LOGF(Logging::Level::Info, kCategory,
                    "LoginAppLoginRequestProtocol::addMTUProbeToBundle : LoginRequest is already big enough, no need "
                    "to add MTU padding. ");
        std::memset(bundle.reserve(padding), 0, static_cast<size_t>(padding));
    }
    transport.sendBundle(bundle, false);
}

void LoginAppLoginRequestProtocol::onReply(LoginRequest& request, BinaryIStream& data)
{
    const LoginRequestPtr keepRequest(&request);
    const SmartPointer<LoginHandler> keepHandler(request.handler());
    const auto status = wire::get<uint8_t>(data);
    if (status == LogOnStatus::LOGIN_CHALLENGE_ISSUED) {
        handleChallengeFromStream(request, data);
        return;
    }
    if (status == LogOnStatus::LOGGED_ON || status == LogOnStatus::LOGGED_ON_ACCEPTED) {
        ServerConnection& connection = keepHandler->connection();
        if (connection.logOnParamsEncoder() == nullptr || !connection.blockCipher()) {
            readReplyRecordFromStream(request, data, status);
            return;
        }
        const int32_t length = data.remainingLength();
        const auto* cipherText = static_cast<const uint8_t*>(data.retrieve(length));
        MemoryOStream clear(64);
        const auto filter = Mercury::EncryptionFilter::create(connection.blockCipher());
        auto* out = static_cast<uint8_t*>(clear.reserve(length));
        const int decrypted = cipherText != nullptr ? filter->decrypt(cipherText, out, length, true) : -1;
        if (decrypted < 0) {
            OV_LOGF(Logging::Level::Error, kCategory, "LoginAppLoginRequestProtocol::handleMessage: Failed decrypt\n");
            finishAndFail(request, LogOnStatus::CONNECTION_FAILED, "Failed to decrypt response from LoginApp");
            return;
        }
        MemoryOStream record(64);
        record.addBlob(clear.retrieve(decrypted), decrypted);
        clear.finish();
        readReplyRecordFromStream(request, record, status);
        return;
    }
    std::string rejectData = data.remainingLength() > 0 ? readString(data) : std::string();
    data.finish();
    OV_LOGF(Logging::Level::Info, kCategory,
            "LoginAppLoginRequestProtocol::onReply: Attempt #%u: Server rejected our login. Reject status: %d, reject "
            "data (optional): %s\n",
            request.attempt(), status, rejectData.empty() ? "none" : rejectData.c_str());
    if (rejectData.empty())
        rejectData = status == LogOnStatus::LOGIN_CUSTOM_DEFINED_ERROR ? "Unspecified error" : "Unelaborated error";
    finishAndFail(request, LogOnStatus::fromByte(status), rejectData);
}

void LoginAppLoginRequestProtocol::readReplyRecordFromStream(LoginRequest& request, BinaryIStream& data, uint8_t status)
{
    if (data.remainingLength() < kReplyRecordSize) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "LoginAppLoginRequestProtocol::readReplyRecordFromStream: Attempt #%u: Length of received cleartext "
                "data insufficient for reply record: got %d bytes, needed %zu bytes\n",
                request.attempt(), data.remainingLength(), static_cast<size_t>(kReplyRecordSize));
        data.finish();
        finishAndFail(request, LogOnStatus::CONNECTION_FAILED, "Insufficient data received from server");
        return;
    }
    LoginReplyRecord record;
    record.baseAppIP = wire::get<uint32_t>(data);
    record.baseAppPort = wire::get<uint16_t>(data);
    record.salt = wire::get<uint16_t>(data);
    record.sessionKey = wire::get<uint32_t>(data);
    std::string serverMsg;
    if (data.remainingLength() > 0) {
        serverMsg = readString(data);
        if (!serverMsg.empty())
            OV_LOGF(Logging::Level::Info, kCategory,
                    "LoginAppLoginRequestProtocol::readReplyRecordFromStream: Attempt #%u: Got message with success "
                    "result from LoginApp: \"%s\"\n",
                    request.attempt(), serverMsg.c_str());
    }
    if (data.error()) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "LoginAppLoginRequestProtocol::readReplyRecordFromStream: Attempt #%u: Got streaming error while "
                "streaming reply\n",
                request.attempt());
        data.finish();
        finishAndFail(request, LogOnStatus::CONNECTION_FAILED, "Failed to parse response from server");
        return;
    }
    data.finish();
    const SmartPointer<LoginHandler> handler(request.handler());
    ServerConnection& connection = handler->connection();
    if (connection.dontFragment())
        connection.setProbedMTU(probeMTU(request.attempt()));
    OV_LOGF(Logging::Level::Debug, kCategory,
            "LoginAppLoginRequestProtocol::readReplyRecordFromStream: Attempt #%u: Got successful responce from "
            "LoginApp. Used mtu is %u\n",
            request.attempt(), static_cast<unsigned>(connection.params().mtu));
    request.finish();
    handler->onLoginAppLoginSuccess(record, LogOnStatus::fromByte(status), serverMsg);
}

void LoginAppLoginRequestProtocol::handleChallengeFromStream(LoginRequest& request, BinaryIStream& data)
{
    // No challenge kind is registered yet: every type is unrecognised.
    const std::string type = readString(data);
    OV_LOGF(Logging::Level::Error, kCategory,
            "LoginAppLoginRequestProtocol::onReply: Attempt #%u: Could not create challenge of type \"%s\"\n",
            request.attempt(), type.c_str());
    data.finish();
    finishAndFail(request, LogOnStatus::LOGIN_MALFORMED_REQUEST,
                  "Unrecognised challenge type received from the server");
}

Mercury::Address BaseAppLoginRequestProtocol::serverAddress(const LoginHandler& handler) const
{
    return handler.baseAppAddress();
}

Mercury::NetworkInterface* BaseAppLoginRequestProtocol::acquireNetworkInterface(LoginRequest& request)
{
    LoginHandler& handler = *request.handler();
    std::unique_ptr<Mercury::NetworkInterface> networkInterface = handler.connection().takeNetworkInterface();
    if (!networkInterface)
        networkInterface = handler.connection().makeNetworkInterface(handler.baseAppAddress().type());
    networkInterface->packetReceiver().setNoSuchPortHandler(&handler);
    Mercury::NetworkInterface* result = networkInterface.get();
    request.adoptNetworkInterface(std::move(networkInterface));
    return result;
}

void BaseAppLoginRequestProtocol::releaseNetworkInterface(LoginRequest& request,
                                                          Mercury::NetworkInterface& networkInterface)
{
    networkInterface.packetReceiver().setNoSuchPortHandler(nullptr);
    if (std::unique_ptr<Mercury::NetworkInterface> owned = request.takeOwnedNetworkInterface())
        request.handler()->connection().retireNetworkInterface(std::move(owned));
}

void BaseAppLoginRequestProtocol::onAttemptsExhausted(LoginHandler& handler, bool)
{
    handler.fail(LogOnStatus::LOGIN_REJECTED_NO_BASEAPP_RESPONSE,
                 "Exhausted available attempts (" + std::to_string(numAttempts()) + ") to login to BaseApp " +
                     serverAddress(handler).c_str());
}

void BaseAppLoginRequestProtocol::sendRequest(LoginRequestTransport& transport, LoginRequest& request, float timeLeft)
{
    const LoginRequestPtr keepAlive(&request);
    LoginHandler& handler = *request.handler();
    ServerConnection& connection = handler.connection();
    Mercury::DeferredBundle bundle(1500);
    bundle.startRequest(BaseAppExtInterface::table()[BaseAppExtInterface::baseAppLogin], &request, nullptr,
                        micros(timeLeft), Mercury::RELIABLE_DRIVER);
    wire::put(bundle, handler.sessionKey());
    wire::put(bundle, static_cast<uint8_t>(request.attempt()));
    wire::put(bundle, connection.params().mtu);
    transport.sendBundle(bundle, false);
    if (request.channel() == nullptr)
        transport.createChannel();
    Mercury::Channel* channel = request.channel();
    if (channel != nullptr && channel->channelType() != Mercury::Channel::DTLS &&
        connection.logOnParamsEncoder() != nullptr) {
        channel->packetSizeLimit(connection.params().mtu - 28);
        channel->setEncryption(connection.blockCipher());
    }
}

void BaseAppLoginRequestProtocol::onReply(LoginRequest& request, BinaryIStream& data)
{
    const LoginRequestPtr keepRequest(&request);
    const SmartPointer<LoginHandler> handler(request.handler());
    if (request.channel() == nullptr) {
        data.finish();
        finishAndFail(request, LogOnStatus::CONNECTION_FAILED, "Did not get channel from request");
        return;
    }
    const auto sessionKey = wire::get<uint32_t>(data);
    if (data.error()) {
        data.finish();
        finishAndFail(request, LogOnStatus::CONNECTION_FAILED, "Failed to de-stream response from BaseApp");
        return;
    }
    data.finish();
    const SmartPointer<Mercury::Channel> channel(request.channel());
    std::unique_ptr<Mercury::NetworkInterface> networkInterface = request.takeOwnedNetworkInterface();
    request.handOverChannel();
    request.finish();
    if (networkInterface)
        handler->connection().adoptNetworkInterface(std::move(networkInterface));
    handler->onBaseAppLoginSuccess(*channel, sessionKey);
}

} // namespace OV
