#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

// The library's error family: every failure raised inside is an Err::Error
// with a dotted class name, and an error may wrap the one that caused it.
namespace Err {

namespace details {

// "Error.Error.Category": codes above 15999 are the library's own, the others
// Windows error numbers.
class ErrCategory final : public std::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int code) const override;
    std::error_condition default_error_condition(int code) const noexcept override;
    bool equivalent(const std::error_code& code, int condition) const noexcept override;
    using std::error_category::equivalent;
};

const ErrCategory& errCategory();

// The code every error of the Error2 branch is built with.
inline constexpr int kCoreEmpty = 16001;

} // namespace details

class Error : public std::system_error {
public:
    // The standard text is message, ": " and the category's text for code
    // (only the category's text when message is empty).
    Error(const char* message, int code, const std::error_category& category);
    ~Error() override;

    const char* what() const noexcept override;
    [[noreturn]] virtual void raise() const;
    virtual const std::string& name() const;
    virtual const std::string& fullName() const;
    virtual std::shared_ptr<Error> clone() const;

    static const std::string& staticName();

protected:
    const std::string& standardText() const { return m_standardText; }

private:
    std::string m_message;
    std::string m_standardText;
};

class Error2 : public Error {
public:
    explicit Error2(const std::string& message);
    Error2(const std::exception& inner, const std::string& message);
    Error2(const Error& inner, const std::string& message);
    Error2(std::shared_ptr<Error> inner, const std::string& message);

    const char* what() const noexcept override;
    [[noreturn]] void raise() const override;
    const std::string& name() const override;
    const std::string& fullName() const override;
    std::shared_ptr<Error> clone() const override;

    static const std::string& staticName();

protected:
    // "[name]", the standard text after a blank, then the nested text.
    std::string baseText() const;

private:
    std::string m_nestedText;
    std::string m_nestedTypeName;
    mutable std::string m_what;
    mutable std::string m_fullName;
};

namespace details {
// The dotted name of a class with a parent and a word, built once.
template <class Parent, class Word>
const std::string& childName()
{
    static const std::string name = Parent::staticName() + "." + Word::word;
    return name;
}
} // namespace details

// A family member: Traits supplies `Parent` (Error2 or another GenericError)
// and `word`.
template <class Traits>
class GenericError : public Traits::Parent {
public:
    using Traits::Parent::Parent;

    [[noreturn]] void raise() const override { throw *this; }
    const std::string& name() const override { return staticName(); }
    std::shared_ptr<Error> clone() const override { return std::make_shared<GenericError>(*this); }

    static const std::string& staticName() { return details::childName<typename Traits::Parent, Traits>(); }
};

// A family member that carries one value for the code that catches it.
template <class Traits, class NamedArgumentsSet, class T>
class GenericErrorEx : public GenericError<Traits> {
public:
    GenericErrorEx(const std::string& message, T value) : GenericError<Traits>(message), m_value(value) {}
    GenericErrorEx(const std::exception& inner, const std::string& message, T value)
        : GenericError<Traits>(inner, message), m_value(value)
    {
    }
    GenericErrorEx(const Error& inner, const std::string& message, T value)
        : GenericError<Traits>(inner, message), m_value(value)
    {
    }
    GenericErrorEx(std::shared_ptr<Error> inner, const std::string& message, T value)
        : GenericError<Traits>(std::move(inner), message), m_value(value)
    {
    }

    [[noreturn]] void raise() const override { throw *this; }
    std::shared_ptr<Error> clone() const override { return std::make_shared<GenericErrorEx>(*this); }

    const T& value() const { return m_value; }

private:
    T m_value;
};

struct SystemError_t {};

template <class Kind>
class CodeBasedError;

// An error for a Windows error number: "[name] message (code)" with the
// system's English text before the code.
template <>
class CodeBasedError<SystemError_t> : public Error2 {
public:
    CodeBasedError(uint32_t code, const std::string& message) : Error2(message), m_code(code) {}

    const char* what() const noexcept override;
    [[noreturn]] void raise() const override { throw *this; }
    const std::string& name() const override { return staticName(); }
    std::shared_ptr<Error> clone() const override { return std::make_shared<CodeBasedError>(*this); }

    uint32_t code() const { return m_code; }
    static const std::string& staticName();

private:
    mutable std::string m_codeWhat;
    uint32_t m_code;
};

namespace System {
struct AccessDenied_t {
    static constexpr const char* word = "AccessDenied";
};
struct FileNotFound_t {
    static constexpr const char* word = "FileNotFound";
};
struct OutOfDiskSpace_t {
    static constexpr const char* word = "OutOfDiskSpace";
};
struct Cancelled_t {
    static constexpr const char* word = "Cancelled";
};
struct ElevationRequired_t {
    static constexpr const char* word = "ElevationRequired";
};
} // namespace System

template <class Kind>
class SpecificSystemError : public CodeBasedError<SystemError_t> {
public:
    using CodeBasedError<SystemError_t>::CodeBasedError;

    [[noreturn]] void raise() const override { throw *this; }
    const std::string& name() const override { return staticName(); }
    std::shared_ptr<Error> clone() const override { return std::make_shared<SpecificSystemError>(*this); }

    static const std::string& staticName() { return details::childName<CodeBasedError<SystemError_t>, Kind>(); }
};

// The error for a Windows error number: a specific kind for access denied,
// file not found, disk full, cancelled and elevation required.
std::shared_ptr<Error> makeSystemError(uint32_t code, const std::string& message);
// makeSystemError for the calling thread's last Windows error.
std::shared_ptr<Error> makeLastSystemError();

// UTF-16 to UTF-8, "(invalid string)" for text that is not valid UTF-16.
std::string toUtf8(std::u16string_view text);

} // namespace Err
