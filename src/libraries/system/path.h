#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace System {

// A path value for folder arithmetic. Both '\' and '/' separate (texts from
// data may carry backslashes); results use '/'.
class Path {
public:
    explicit Path(std::u16string text = {});
    // Narrow text is UTF-8.
    explicit Path(std::string_view text);
    Path(const Path& other);
    Path& operator=(const Path& other);
    Path(Path&&) noexcept;
    Path& operator=(Path&&) noexcept;
    ~Path();

    // "/" (one separator), "X:/" and "\\?\X:/".
    bool isRoot() const;
    void removeTrailingSeparators();
    Path append(const Path& right) const;
    Path append(std::u16string_view right) const { return append(Path(std::u16string(right))); }
    Path append(std::string_view right) const { return append(Path(right)); }
    // Absolute against the current folder and lexically normal. Throws the
    // file-system error when the current folder cannot be read.
    Path normalized() const;
    // A root gives itself; otherwise the parent of the normalised path.
    Path parent() const;
    std::u16string fileName() const;
    // The text, a leading drive letter in upper case.
    std::u16string text() const;

private:
    struct Body;
    std::unique_ptr<Body> m_body;
};

} // namespace System
