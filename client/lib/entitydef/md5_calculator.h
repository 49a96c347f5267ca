#pragma once

// What every data type, property and method description feeds into the
// protocol digest: typed values under keys, grouped into records and lists.
// MD5Calculator hashes the values only (keys and groups document the feed
// and are ignored), so the values and their order make the digest.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "cstdmf/md5.h"

namespace OV {

// An MD5 state (RFC 1321) that raw bytes are appended to.
class MD5State {
public:
    MD5State();
    ~MD5State();
    MD5State(const MD5State&) = delete;
    MD5State& operator=(const MD5State&) = delete;

    void append(const void* data, size_t length);
    // The digest of everything appended; the state starts again afterwards.
    MD5::Digest finish();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

class IMD5Calculator {
public:
    virtual ~IMD5Calculator() = default;

    // Opens a record, or a list when isList is set; `name` may be null.
    virtual void beginGroup(const char* name, bool isList) = 0;
    virtual void endGroup() = 0;
    virtual void addInt32(const char* key, int32_t value) = 0;
    virtual void addInt16(const char* key, int16_t value) = 0;
    virtual void addInt8(const char* key, int8_t value) = 0;
    virtual void addUInt32(const char* key, uint32_t value) = 0;
    virtual void addUInt16(const char* key, uint16_t value) = 0;
    virtual void addUInt8(const char* key, uint8_t value) = 0;
    virtual void addBool(const char* key, bool value) = 0;
    virtual void addString(const char* key, const char* text, size_t length) = 0;
    virtual void addCString(const char* key, const char* text) = 0;
    // The state itself, for raw appends.
    virtual MD5State& md5() = 0;
};

// Numbers go in least significant byte first; a bool as one byte 0 or 1; a
// string as its bytes alone, a C string with its terminating zero.
class MD5Calculator final : public IMD5Calculator {
public:
    void beginGroup(const char* name, bool isList) override;
    void endGroup() override;
    void addInt32(const char* key, int32_t value) override;
    void addInt16(const char* key, int16_t value) override;
    void addInt8(const char* key, int8_t value) override;
    void addUInt32(const char* key, uint32_t value) override;
    void addUInt16(const char* key, uint16_t value) override;
    void addUInt8(const char* key, uint8_t value) override;
    void addBool(const char* key, bool value) override;
    void addString(const char* key, const char* text, size_t length) override;
    void addCString(const char* key, const char* text) override;
    MD5State& md5() override { return state_; }

private:
    MD5State state_;
};

} // namespace OV
