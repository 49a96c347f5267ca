#pragma once

// One remote method of an entity type, component or space: the side that
// implements it, its arguments and return values, its exposure to clients,
// its numbering on the wire and a few dispatch hints.

#include <cfloat>
#include <cstdint>
#include <string>
#include <utility>

#include "entitydef/member_description.h"
#include "entitydef/method_args.h"

namespace OV {

class IMD5Calculator;

class MethodDescription final : public MemberDescription {
public:
    // The kind given to parse: the side, plus kEvent for events.
    enum Kind : int { kClient = 0, kCell = 1, kBase = 2, kEvent = 8 };
    // Bits of flags beside the side (bits 0-1).
    enum Flags : uint8_t { kExposedToAllClients = 4, kExposedToOwnClient = 8 };

    std::string toString() const override { return "Method " + ownerName() + "." + name() + "()"; }
    // Bytes a call's arguments take in its message, or minus the length
    // header size of a variable-length message.
    int streamSize() const override;
    int getVarLenHeaderSize() const override;

    bool parse(const std::string& ownerName, DataSectionPtr section, int kind, int* latestCounter);
    // Gives the exposed id and, with a message id range (first and last id,
    // both included), the message id and sub-index.
    void setExposedMsgID(int exposedID, int maxExposed, const std::pair<int, int>* range);

    // Whether the script object (or its component) has the method.
    bool isImplementedBy(const ScriptObject& object) const;
    // The argument tuple of an incoming call, or empty.
    ScriptObject createArgsFromStream(BinaryIStream& stream) const;
    // False, logged and the script error printed, when the tuple does not
    // fit the return values.
    bool areValidReturnValues(const ScriptObject& values) const;
    void addToMD5(IMD5Calculator& md5) const;

    // Decodes a two-way reply: true with the error object in `result` for a
    // failure, false with the return values (None for an empty
    // <ReturnValues>, empty when they cannot be read) for a success.
    bool createResponseFromStream(BinaryIStream& stream, ScriptObject& result) const;
    // The scripts' error object for an error name and its arguments; empty
    // (the script error printed) when it cannot be made.
    static ScriptObject createErrorObject(const std::string& errorName, const ScriptObject& args);

    // Whether replies of two-way methods can be decoded: the scripts'
    // "OVTwoWay" module and its createError, imported once; a failure is
    // not retried.
    static bool staticInitTwoWay();
    // The scripts' error factory, while held.
    static const ScriptObject& createError();
    // Drops it (before the interpreter stops).
    static void finiTwoWay();

    uint8_t flags() const { return flags_; }
    int side() const { return flags_ & 3; }
    bool isExposed() const { return (flags_ & (kExposedToAllClients | kExposedToOwnClient)) != 0; }
    int32_t scope() const { return scope_; }
    uint16_t version() const { return version_; }
    const MethodArgs& args() const { return args_; }
    const MethodArgs& returnValues() const { return returnValues_; }
    bool hasReturnValues() const { return hasReturnValues_; }
    int32_t internalIndex() const { return internalIndex_; }
    void setInternalIndex(int32_t index) { internalIndex_ = index; }
    void addFlags(uint8_t flags) { flags_ |= flags; }
    int32_t exposedID() const { return exposedID_; }
    int16_t exposedMsgID() const { return exposedMsgID_; }
    int16_t exposedSubMsgID() const { return exposedSubMsgID_; }
    float detailDistanceSq() const { return detailDistanceSq_; }
    int32_t replayExposureLevel() const { return replayExposureLevel_; }
    bool isImmediate() const { return isImmediate_; }
    const std::string& delegateName() const { return delegateName_; }
    const std::string& componentName() const { return componentName_; }
    void setComponentName(std::string name) { componentName_ = std::move(name); }
    bool isMulticast() const { return isMulticast_; }
    bool isAlwaysActive() const { return isAlwaysActive_; }

private:
    uint8_t flags_ = 0;
    int32_t scope_ = 0;
    uint16_t version_ = 0;
    MethodArgs args_;
    MethodArgs returnValues_;
    bool hasReturnValues_ = false;
    int32_t internalIndex_ = -1;
    int32_t exposedID_ = -1;
    int16_t exposedMsgID_ = -1;
    int16_t exposedSubMsgID_ = -1;
    float detailDistanceSq_ = FLT_MAX;
    int32_t replayExposureLevel_ = 1;
    bool isImmediate_ = false;
    std::string delegateName_;
    std::string componentName_;
    bool isMulticast_ = false;
    bool isAlwaysActive_ = false;
};

} // namespace OV
