#include "probe_command.h"
#include "kpz_api/archive.h"

CEREAL_REGISTER_TYPE_WITH_NAME(ProbeCommand, "Tests::Probe")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, ProbeCommand)
