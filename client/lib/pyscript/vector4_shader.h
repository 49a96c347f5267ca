#pragma once

// Vector4Shader: a Vector4 provider computed by a small register program
// that scripts assemble instruction by instruction (addOp), so arithmetic
// over other providers runs natively as one provider.
//
// All shaders share one register file of 128 registers: 0 to 62 are
// temporaries that scripts name through Vector4Register objects
// (Math.getRegister), 0 also being the result; 63 takes every missing or
// refused operand; 64 + i holds input i of the shader being evaluated. The
// file is never cleared, so registers carry over between evaluations and
// between shaders.

#include <cstdint>
#include <vector>

#include "pyscript/vector4_provider.h"

class Vector4Shader final : public Vector4Provider {
public:
    static constexpr int kRegisterCount = 128;
    static constexpr uint8_t kTemporaryCount = 63;
    static constexpr uint8_t kSpareRegister = 63;
    static constexpr uint8_t kFirstInput = 64;
    static constexpr size_t kMaxInputs = 64;

    static Vector4Shader* New();

    // Appends the instruction (op, dst, src1, src2). The destination must be
    // a register object; every other provider becomes an input.
    void addOp(uint8_t op, const Vector4ProviderPtr& dst, const Vector4ProviderPtr& src1,
               const Vector4ProviderPtr& src2);
    // The register an operand stands for; problems are logged and give the
    // spare register.
    uint8_t addInputVector(const Vector4ProviderPtr& operand, bool mustBeTemporary);

    // Loads the inputs, runs the program, yields register 0.
    void output(Vector4& out) const override;

    // The register object of a temporary (0 to 62); all of them are made on
    // the first call and kept for the life of the program.
    static Vector4ProviderPtr getRegister(uint8_t index);

    static Vector4 s_registers[kRegisterCount];
    static PyTypeObject s_type_;

private:
    Vector4Shader();
    ~Vector4Shader() override;

    std::vector<uint8_t> program_;
    std::vector<Vector4ProviderPtr> inputs_;
};

// The value of one temporary register at the moment it is asked.
class Vector4Register final : public Vector4Provider {
public:
    explicit Vector4Register(uint8_t index);

    void output(Vector4& out) const override;
    uint8_t index() const { return index_; }

    static PyTypeObject s_type_;

private:
    const uint8_t index_;
    const Vector4* const pRegister_;
};

namespace Script {
template <>
struct TypeName<uint8_t> {
    static constexpr const char* value = "uint8_t";
};
} // namespace Script
