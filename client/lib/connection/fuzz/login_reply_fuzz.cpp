// LoginApp and BaseApp answers to a log-on request: the first input byte
// picks the phase and whether the LoginApp's success body is enciphered;
// the rest is the reply body. Every path must end the request and leave
// the handler with a result, whatever the bytes. No attempt is ever sent:
// the connection allows none, so a success ends in exhaustion.

#include <cstddef>
#include <cstdint>

#include "connection/condemned_interfaces.h"
#include "connection/login_handler.h"
#include "connection/login_request.h"
#include "connection/server_connection.h"
#include "connection/stream_encoder.h"
#include "cstdmf/memory_istream.h"
#include "network/event_dispatcher.h"

namespace {

// Stands for a public key: only its presence matters to the reply path.
class PresentEncoder final : public OV::StreamEncoder {
public:
    bool encrypt(BinaryIStream&, BinaryOStream&) override { return true; }
    bool decrypt(BinaryIStream&, BinaryOStream&) override { return true; }
};

struct World {
    World() : condemned(dispatcher), connection(condemned, {})
    {
        OV::ServerConnectionParams params;
        params.mask = OV::ServerConnectionParams::LOGIN_REQUEST_ATTEMPTS;
        params.loginRequestAttempts = 0;
        connection.updateParams(params);
    }

    OV::Mercury::EventDispatcher dispatcher;
    OV::CondemnedInterfaces condemned;
    OV::ServerConnection connection;
    PresentEncoder encoder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const bool baseApp = (mode & 1) != 0;
    world.connection.setLogOnParamsEncoder((mode & 2) != 0 ? &world.encoder : nullptr);

    const SmartPointer<OV::LoginHandler> handler(new OV::LoginHandler(world.connection, false));
    OV::LoginRequestProtocolPtr protocol;
    if (baseApp)
        protocol = new OV::BaseAppLoginRequestProtocol(world.connection.params());
    else
        protocol = new OV::LoginAppLoginRequestProtocol(world.connection.params());
    const OV::LoginRequestPtr request(new OV::LoginRequest(*handler, {}, protocol, 1, 8.0f));
    MemoryIStream body(data + 1, static_cast<int32_t>(size - 1));
    protocol->onReply(*request, body);
    body.finish();
    if (!request->isFinished() || !handler->isDone())
        __builtin_trap();
    return 0;
}
