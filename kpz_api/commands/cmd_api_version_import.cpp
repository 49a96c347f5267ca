#include "kpz_api/commands/cmd_api_version_import.h"
#include "kpz_api/archive.h"

CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::CheckApiVersion, "Ipc::Commands::CheckApiVersion")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::CheckApiVersion)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::VerifyGameImported, "Ipc::Commands::VerifyGameImported")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::VerifyGameImported)
