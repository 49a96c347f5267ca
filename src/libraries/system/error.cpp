#include "system/error.h"

#include "system/text.h"
#include "winerror/win_error.h"

namespace Err {

namespace details {

const char* ErrCategory::name() const noexcept
{
    return "Error.Error.Category";
}

std::string ErrCategory::message(int code) const
{
    if (code > 15999) {
        switch (code) {
        case 16000:
            return "unknown error";
        case 16001:
            return "";
        case 16002:
            return "access denied";
        case 16003:
            return "no space on device";
        case 16004:
            return "no such file or directory";
        case 16005:
            return "invalid argument";
        case 16006:
            return "not enough space";
        case 16007:
            return "missing library";
        case 16009:
            return "unable prepare update dir";
        case 16010:
            return "input-output error";
        case 16011:
            return "wrong protocol";
        case 16012:
            return "XML parsing failed";
        case 16013:
            return "JSON parsing failed";
        case 16014:
            return "already running";
        default:
            return "unknown core error";
        }
    }
    return Text::trim(WinError::message(static_cast<uint32_t>(code)));
}

namespace {

int conditionOf(int code)
{
    switch (code) {
    case 16002:
    case 5:
    case 33:
    case 65:
    case 83:
    case 108:
    case 132:
    case 158:
    case 167:
        return 1;
    case 16003:
    case 112:
        return 2;
    case 16010:
    case 16011:
    case 16012:
    case 16013:
        return 4;
    case 16004:
    case 2:
    case 3:
    case 15:
    case 53:
    case 67:
    case 161:
    case 206:
        return 5;
    case 16005:
    case 6:
    case 13:
    case 87:
        return 6;
    case 16006:
    case 8:
        return 7;
    default:
        return 0;
    }
}

} // namespace

std::error_condition ErrCategory::default_error_condition(int code) const noexcept
{
    const int condition = conditionOf(code);
    if (condition != 0) {
        return {condition, *this};
    }
    return {code, std::system_category()};
}

bool ErrCategory::equivalent(const std::error_code& code, int condition) const noexcept
{
    return code.category() == *this && conditionOf(code.value()) == condition && condition != 0;
}

const ErrCategory& errCategory()
{
    static const ErrCategory category;
    return category;
}

} // namespace details

Error::Error(const char* message, int code, const std::error_category& category)
    : std::system_error(code, category), m_message(message ? message : "")
{
    const std::string categoryText = category.message(code);
    m_standardText = m_message.empty() ? categoryText : m_message + ": " + categoryText;
}

Error::~Error() = default;

const char* Error::what() const noexcept
{
    return m_standardText.empty() ? "Unknown exception" : m_standardText.c_str();
}

void Error::raise() const
{
    throw *this;
}

const std::string& Error::staticName()
{
    static const std::string name = "Error";
    return name;
}

const std::string& Error::name() const
{
    return staticName();
}

const std::string& Error::fullName() const
{
    return name();
}

std::shared_ptr<Error> Error::clone() const
{
    return std::make_shared<Error>(*this);
}

Error2::Error2(const std::string& message) : Error(message.c_str(), details::kCoreEmpty, details::errCategory()) {}

Error2::Error2(const std::exception& inner, const std::string& message)
    : Error(message.c_str(), details::kCoreEmpty, details::errCategory()),
      m_nestedText(std::string("\r\n+ [std::exception] ") + inner.what()), m_nestedTypeName("std::exception")
{
}

Error2::Error2(const Error& inner, const std::string& message)
    : Error(message.c_str(), details::kCoreEmpty, details::errCategory()),
      m_nestedText(std::string("\r\n+ ") + inner.what()), m_nestedTypeName(inner.fullName())
{
}

Error2::Error2(std::shared_ptr<Error> inner, const std::string& message)
    : Error(message.c_str(), details::kCoreEmpty, details::errCategory())
{
    if (inner) {
        m_nestedText = std::string("\r\n+ ") + inner->what();
        m_nestedTypeName = inner->fullName();
    }
}

std::string Error2::baseText() const
{
    std::string text = "[" + name() + "]";
    if (!standardText().empty()) {
        text += " " + standardText();
    }
    return text + m_nestedText;
}

const char* Error2::what() const noexcept
{
    try {
        if (m_what.empty()) {
            m_what = baseText();
        }
        return m_what.c_str();
    } catch (...) {
        return "Unknown exception";
    }
}

void Error2::raise() const
{
    throw *this;
}

const std::string& Error2::staticName()
{
    return Error::staticName();
}

const std::string& Error2::name() const
{
    return staticName();
}

const std::string& Error2::fullName() const
{
    if (m_fullName.empty()) {
        m_fullName = m_nestedTypeName.empty() ? name() : name() + "+" + m_nestedTypeName;
    }
    return m_fullName;
}

std::shared_ptr<Error> Error2::clone() const
{
    return std::make_shared<Error2>(*this);
}

const std::string& CodeBasedError<SystemError_t>::staticName()
{
    static const std::string name = Error2::staticName() + ".System";
    return name;
}

const char* CodeBasedError<SystemError_t>::what() const noexcept
{
    try {
        if (m_codeWhat.empty()) {
            std::string text = baseText();
            const std::string system = details::errCategory().message(static_cast<int>(m_code));
            if (!system.empty()) {
                text += " " + system;
            }
            m_codeWhat = text + " (" + std::to_string(static_cast<int32_t>(m_code)) + ")";
        }
        return m_codeWhat.c_str();
    } catch (...) {
        return "Unknown exception";
    }
}

std::shared_ptr<Error> makeSystemError(uint32_t code, const std::string& message)
{
    switch (code) {
    case 5:
    case 32:
    case 33:
    case 65:
    case 83:
    case 108:
    case 132:
    case 158:
    case 167:
    case 1392:
    case 1393:
        return std::make_shared<SpecificSystemError<System::AccessDenied_t>>(code, message);
    case 2:
    case 3:
        return std::make_shared<SpecificSystemError<System::FileNotFound_t>>(code, message);
    case 112:
        return std::make_shared<SpecificSystemError<System::OutOfDiskSpace_t>>(code, message);
    case 1223:
        return std::make_shared<SpecificSystemError<System::Cancelled_t>>(code, message);
    case 740:
        return std::make_shared<SpecificSystemError<System::ElevationRequired_t>>(code, message);
    default:
        return std::make_shared<CodeBasedError<SystemError_t>>(code, message);
    }
}

std::shared_ptr<Error> makeLastSystemError()
{
    return makeSystemError(WinError::lastError(), {});
}

std::string toUtf8(std::u16string_view text)
{
    return Text::utf16ToUtf8(text).value_or("(invalid string)");
}

} // namespace Err
