#include "kpz_api/commands/cmd_verify_docs_login.h"
#include "kpz_api/archive.h"

namespace Ipc::Commands {

int32_t VerifyLogin::upgradedVerificationType(int32_t type, std::uint32_t classVersion)
{
    if (classVersion <= 1 && type == 3) {
        return 1;
    }
    if (classVersion <= 2 && (type == 1 || type == 2)) {
        return type - 1;
    }
    return type;
}

} // namespace Ipc::Commands

CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::VerifyLegalDocsAccepted, "Ipc::Commands::VerifyLegalDocsAccepted")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::VerifyLegalDocsAccepted)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::VerifyLogin, "Ipc::Commands::VerifyLogin")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::VerifyLogin)
