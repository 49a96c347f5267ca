#pragma once

// The argument list of a remote method (or the return values of a two-way
// one): read from a definition section, checked against a script argument
// tuple before a call is sent, written to and read from streams, and the
// target of keyword arguments.

#include <cstdint>
#include <string>
#include <vector>

#include "entitydef/data_type.h"
#include "pyscript/script_object.h"

class BinaryIStream;
class BinaryOStream;

namespace OV {

class DataSink;
class DataSource;

class MethodArgs {
public:
    struct Arg {
        std::string name;
        DataTypePtr type;
    };

    // Named form: every child, its tag the name. Bare form (`argTagsOnly`):
    // the children tagged "Arg", unnamed.
    bool parse(DataSectionPtr section, bool argTagsOnly);
    // False with a script exception set when the tuple does not fit.
    bool checkValid(const ScriptObject& args, const std::string& methodName, int implicitCount) const;
    // One value per argument always reaches the stream (defaults for
    // missing or unreadable ones); false when any did not come from the
    // source.
    bool addToStream(DataSource& source, BinaryOStream& stream) const;
    // The argument tuple in the sink, with the source entity id first when
    // one is given; false (logged) at the first failure or when bytes
    // remain.
    bool createFromStream(BinaryIStream& stream, DataSink& sink, const std::string& methodName,
                          const uint32_t* sourceEntityId = nullptr) const;
    // The arguments in declared order from positions and keywords; empty
    // with a script exception set when they do not fit.
    ScriptObject mergeKeywordArgs(const ScriptObject& args, const ScriptObject& keywords) const;

    const std::vector<Arg>& args() const { return args_; }
    size_t size() const { return args_.size(); }
    int streamSize() const { return streamSize_; }

    friend bool operator==(const MethodArgs& a, const MethodArgs& b);

private:
    std::vector<Arg> args_;
    int streamSize_ = 0;
};

} // namespace OV
