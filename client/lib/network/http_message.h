#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::Mercury {

// The head of one HTTP/1.1 message held in memory: its start line and its
// header fields, looked up without regard to case. Parsing only; there is no
// body. HTTP.md describes what is accepted.
class HTTPMessage {
public:
    struct CaseInsensitiveLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Headers = std::map<std::string, std::string, CaseInsensitiveLess>;

    HTTPMessage();
    virtual ~HTTPMessage();

    // Parses one message head from cursor (length bytes available); on
    // success moves cursor past the empty line that ends it.
    virtual bool parse(const char*& cursor, size_t length);

    const std::string& startLine() const { return startLine_; }
    const Headers& headers() const { return *headers_; }
    // The field's value, empty when absent.
    std::string getHeader(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    // Absent: true only for an empty expected value; else equal ignoring case.
    bool headerEquals(const std::string& name, const std::string& expected) const;
    // The text occurs in the value ignoring case (absent counts as empty).
    bool headerContains(const std::string& name, const std::string& text) const;

    // Splits line at spaces into outputs, the last taking the rest.
    static bool splitStartLine(const std::string& line, const std::vector<std::string*>& outputs);
    // "HTTP/major.minor", the prefix in any case.
    static bool parseHTTPVersion(const std::string& version, uint32_t& major, uint32_t& minor);

private:
    std::string startLine_;
    std::unique_ptr<Headers> headers_;
};

class HTTPRequest final : public HTTPMessage {
public:
    bool parse(const char*& cursor, size_t length) override;

    std::string method;
    std::string uri;
    std::string version;
};

class HTTPResponse final : public HTTPMessage {
public:
    bool parse(const char*& cursor, size_t length) override;

    std::string version;
    std::string statusCode;
    std::string reasonPhrase;
};

} // namespace OV::Mercury
