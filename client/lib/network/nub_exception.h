#pragma once

#include "network/address.h"
#include "network/reason.h"

namespace OV::Mercury {

// Why a request got no reply.
struct NubException {
    Reason reason = REASON_SUCCESS;
    Address address;
};

} // namespace OV::Mercury
