#pragma once

// What scripts write to sys.stdout and sys.stderr reaches the log a line at
// a time: both streams are replaced at interpreter start by stream objects
// that pass their text to one writer, which collects it per stream.
//
// A complete line on standard output is logged at DEBUG in the category
// "Print"; on standard error (tracebacks, warnings) at ERROR in "Script".
// A flush logs whatever is collected, one record per line, in "Script".

#include <cstdint>
#include <string>
#include <string_view>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

class PyOutputWriter : public ReferenceCountBase<StandardDeleter> {
public:
    enum Stream : uint8_t { StandardOutput = 0, StandardError = 1 };

    void write(std::string_view text, uint8_t stream);
    void sendToLogs(uint8_t stream);

    // Makes the two streams over `writer` and installs them as sys.stdout
    // and sys.stderr; the streams keep the writer alive.
    static void installStreams(const SmartPointer<PyOutputWriter>& writer);

private:
    std::string buffers_[2];
};
