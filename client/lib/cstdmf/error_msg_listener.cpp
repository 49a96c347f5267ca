#include "cstdmf/error_msg_listener.h"

#include "cstdmf/log.h"

void ErrorMsgListener::output() const
{
    for (const std::string& text : errors) {
        OV_LOG_TEXT(Logging::Level::Error, nullptr, text);
    }
}
