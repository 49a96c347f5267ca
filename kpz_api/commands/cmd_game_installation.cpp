#include "kpz_api/commands/cmd_game_installation.h"
#include "kpz_api/archive.h"

CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::GetGameInstallationState, "Ipc::Commands::GetGameInstallationState")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::GetGameInstallationState)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::NotifyGameRestart, "Ipc::Commands::NotifyGameRestart")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::NotifyGameRestart)
