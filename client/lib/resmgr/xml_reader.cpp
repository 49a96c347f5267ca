// The XML text reader: parses a buffer in place. Names and element values
// are NUL-terminated where they lie and nodes point at them, so a parse
// copies no text except attribute values.

#include <istream>
#include <string>
#include <vector>

#include "cstdmf/log.h"
#include "resmgr/win_file_system.h"
#include "resmgr/xml_escapes.h"
#include "resmgr/xml_section.h"

struct XMLSection::Cursor {
    char* text;
    uint32_t length;
    uint32_t pos;

    char at(uint64_t index) const { return index < length ? text[index] : '\0'; }
    char peek() const { return at(pos); }
    bool atEnd() const { return pos >= length; }
    void advance(uint32_t count = 1) { pos = count >= length - std::min(pos, length) ? length : pos + count; }
};

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Stacks of one parse, kept per thread and reused, so that steady-state
// parsing allocates nothing but the nodes and their child vectors.
struct ParseStacks {
    // Nodes made but not yet attached to their element, which takes the top
    // `pendingChildren` entries when its end tag is read. They own the nodes.
    std::vector<XMLSectionPtr> pending;
    // The elements enclosing the current one, outermost first.
    std::vector<XMLSection*> open;

    void reset()
    {
        pending.clear();
        open.clear();
    }
};

thread_local ParseStacks parseStacks;

} // namespace

XMLSectionPtr XMLSection::createFromBinary(std::string tag, BinaryPtr block)
{
    if (!block || block->data() == nullptr)
        return nullptr;
    parseStacks.reset();
    XMLSectionPtr root = createRootNode(block);
    parseStacks.reset();
    if (root && !tag.empty())
        root->rename(std::move(tag));
    return root;
}

XMLSectionPtr XMLSection::createFromStream(std::string tag, std::istream& stream)
{
    const std::streampos start = stream.tellg();
    stream.seekg(0, std::ios::end);
    const std::streampos end = stream.tellg();
    stream.seekg(start);
    const std::streamoff remaining = (start >= 0 && end >= start) ? end - start : 0;
    return createFromBinary(std::move(tag), BinaryPtr(new BinaryBlock(stream, remaining)));
}

XMLSectionPtr XMLSection::createFromFile(std::string_view path)
{
    static const IFileSystemPtr nativeFileSystem = WinFileSystem::create("", false);
    if (BinaryPtr block = nativeFileSystem->readFile(path))
        return createFromBinary("root", std::move(block));
    return XMLSectionPtr(new XMLSection(std::string("root")));
}

XMLSectionPtr XMLSection::createRootNode(const BinaryPtr& block)
{
    Cursor cursor{block->data(), static_cast<uint32_t>(block->length()), 0};
    ParseStacks& stacks = parseStacks;
    XMLSection* current = nullptr;
    XMLSectionPtr root;
    bool failed = false;
    // Set when a text value ended at a '<' that its terminator overwrote.
    bool atOverwrittenLt = false;

    while (true) {
        if (!atOverwrittenLt) {
            while (isBlank(cursor.peek()))
                cursor.advance();
            if (cursor.atEnd()) {
                OV_LOGF(Logging::Level::Error, "ResMgr", "XMLSection::createFromStream: Unterminated tag %s\n",
                        current != nullptr ? current->sectionName().c_str() : "NULL");
                failed = true;
                break;
            }
        }

        if (atOverwrittenLt || cursor.peek() == '<') {
            atOverwrittenLt = false;
            const char next = cursor.at(uint64_t{cursor.pos} + 1);
            if (next == '!' || next == '?') {
                cursor.advance();
                const bool more = next == '!' ? processBang(cursor, current) : processQuestionMark(cursor);
                if (!more)
                    failed = true;
            } else {
                const bool isEndTag = next == '/';
                cursor.advance(isEndTag ? 2 : 1);
                const uint32_t start = cursor.pos;
                uint32_t close = start;
                while (close < cursor.length && cursor.text[close] != '>')
                    ++close;
                if (close >= cursor.length) {
                    OV_LOGF(Logging::Level::Error, "ResMgr", "XMLSection::createFromStream: Unclosed tag\n");
                    failed = true;
                    break;
                }
                cursor.text[close] = '\0';
                uint32_t end = close;
                while (end > start && isBlank(cursor.text[end - 1]))
                    cursor.text[--end] = '\0';
                cursor.pos = close + 1;
                char* tagText = cursor.text + start;

                if (isEndTag) {
                    if (current == nullptr) {
                        OV_LOGF(Logging::Level::Error, "ResMgr",
                                "XMLSection::createFromStream: Cannot have an end tag at start of file\n");
                        failed = true;
                        break;
                    }
                    if (std::string_view(tagText, end - start) != current->nameView()) {
                        OV_LOGF(Logging::Level::Error, "ResMgr",
                                "XMLSection::createFromStream: Tags do not match\n\tStart tag = \"%s\"\n\tEnd tag   = "
                                "\"%s\"\n",
                                current->sectionName().c_str(), tagText);
                        failed = true;
                        break;
                    }
                    const size_t taken = current->pendingChildren_;
                    auto first = stacks.pending.end() - static_cast<ptrdiff_t>(taken);
                    current->children_.assign(std::make_move_iterator(first),
                                              std::make_move_iterator(stacks.pending.end()));
                    stacks.pending.erase(first, stacks.pending.end());
                    current->pendingChildren_ = 0;
                    current->block_ = block;
                    if (stacks.open.empty()) {
                        current = nullptr;
                    } else {
                        current = stacks.open.back();
                        stacks.open.pop_back();
                    }
                } else {
                    const bool selfClosing = end > start && tagText[end - start - 1] == '/';
                    uint32_t nameEnd = start;
                    while (nameEnd < end && !isBlank(cursor.text[nameEnd]) && cursor.text[nameEnd] != '/')
                        ++nameEnd;
                    cursor.text[nameEnd] = '\0';

                    XMLSectionPtr node(new XMLSection(static_cast<const char*>(tagText)));
                    XMLSection* element = node.get();
                    if (current != nullptr) {
                        stacks.pending.push_back(std::move(node));
                        ++current->pendingChildren_;
                    } else {
                        root = std::move(node);
                    }
                    if (selfClosing) {
                        element->block_ = block;
                    } else {
                        if (current != nullptr)
                            stacks.open.push_back(current);
                        current = element;
                    }

                    // Attributes; an error here drops the rest of this tag's
                    // attributes only.
                    uint32_t p = nameEnd + 1;
                    while (p < end) {
                        while (p < end && isBlank(cursor.text[p]))
                            ++p;
                        if (p >= end)
                            break;
                        const uint32_t attrStart = p;
                        while (p < end && !isBlank(cursor.text[p]) && cursor.text[p] != '=')
                            ++p;
                        if (p >= end)
                            break;
                        const bool endedByBlank = cursor.text[p] != '=';
                        cursor.text[p] = '\0';
                        const char* attrName = cursor.text + attrStart;
                        ++p;
                        if (endedByBlank) {
                            while (p < end && isBlank(cursor.text[p]))
                                ++p;
                            if (p >= end || cursor.text[p] != '=') {
                                OV_LOGF(Logging::Level::Error, "ResMgr",
                                        "XMLSection::createFromStream: Attributes must have an equals sign please see "
                                        "tag %s\n",
                                        element->sectionName().c_str());
                                break;
                            }
                            ++p;
                        }
                        while (p < end && isBlank(cursor.text[p]))
                            ++p;
                        const char quote = p < end ? cursor.text[p] : '\0';
                        if (quote != '"' && quote != '\'') {
                            OV_LOGF(Logging::Level::Error, "ResMgr",
                                    "XMLSection::createFromStream: Missing quotes for attribute %s on tag %s\n",
                                    attrName, element->sectionName().c_str());
                            break;
                        }
                        const uint32_t valueStart = ++p;
                        while (p < end && cursor.text[p] != quote)
                            ++p;
                        if (p >= end) {
                            OV_LOGF(Logging::Level::Error, "ResMgr",
                                    "XMLSection::createFromStream: Unable to find end of attribute %s on tag %s\n",
                                    attrName, element->sectionName().c_str());
                            break;
                        }
                        cursor.text[p] = '\0';
                        char* value = cursor.text + valueStart;
                        ++p;

                        XMLSection* attribute;
                        if (selfClosing) {
                            attribute = addChild(*element, attrName, -1);
                        } else {
                            XMLSectionPtr made(new XMLSection(attrName));
                            attribute = made.get();
                            stacks.pending.push_back(std::move(made));
                            ++element->pendingChildren_;
                        }
                        attribute->block_ = block;
                        attribute->isAttribute_ = true;
                        XmlSpecialChars::reduce(value);
                        attribute->setString(value);
                    }
                }
            }
        } else {
            if (current == nullptr) {
                OV_LOGF(Logging::Level::Error, "ResMgr", "XMLSection::createFromStream: File must start with a tag\n");
                failed = true;
                break;
            }
            const uint32_t start = cursor.pos;
            uint32_t lt = start;
            while (lt < cursor.length && cursor.text[lt] != '<')
                ++lt;
            if (lt >= cursor.length) {
                OV_LOGF(Logging::Level::Error, "ResMgr", "XMLSection::createFromStream: Unterminated tag %s\n",
                        current->sectionName().c_str());
                failed = true;
                break;
            }
            uint32_t end = lt;
            while (end > start && isBlank(cursor.text[end - 1]))
                --end;
            cursor.text[end] = '\0';
            char* text = cursor.text + start;
            if (current->hasParsedValue()) {
                OV_LOGF(Logging::Level::Error, "ResMgr",
                        "XMLSection::createFromStream: Trying to set the value twice\nTag = \"%s\"\nOld value = "
                        "\"%s\"\nNew "
                        "value = \"%s\"\n",
                        current->sectionName().c_str(), current->valueText_, text);
                failed = true;
                break;
            }
            XmlSpecialChars::reduce(text);
            current->valueText_ = text;
            cursor.pos = lt;
            atOverwrittenLt = end == lt;
        }

        if (failed)
            break;
        if (current == nullptr && root)
            return root;
    }

    // Failure: everything made so far goes with the stacks and the root.
    stacks.reset();
    return nullptr;
}

bool XMLSection::processBang(Cursor& cursor, XMLSection* current)
{
    cursor.advance(); // '!'
    const char kind = cursor.peek();
    if (kind == '-') {
        cursor.advance();
        if (cursor.peek() != '-') {
            OV_LOG_TEXT(Logging::Level::Error, "ResMgr",
                        "XMLSection::createFromStream: Bad Comment: Expecting \"--\" following \"<!\"\n");
            return false;
        }
        cursor.advance();
        int depth = 1;
        bool reportedNesting = false;
        char last[4] = {};
        while (!cursor.atEnd()) {
            last[0] = last[1];
            last[1] = last[2];
            last[2] = last[3];
            last[3] = cursor.peek();
            cursor.advance();
            if (last[0] == '<' && last[1] == '!' && last[2] == '-' && last[3] == '-') {
                ++depth;
                if (!reportedNesting) {
                    reportedNesting = true;
                    OV_LOGF(Logging::Level::Info, "ResMgr", "XMLSection %s contains nested comments\n",
                            current != nullptr ? current->sectionName().c_str() : "NULL");
                }
            } else if (last[1] == '-' && last[2] == '-' && last[3] == '>') {
                if (--depth == 0)
                    return !cursor.atEnd();
            }
        }
        OV_LOG_TEXT(Logging::Level::Error, "ResMgr", "XMLSection::processBang: Comment not closed.\n");
        return false;
    }

    if (kind == '[') {
        cursor.advance();
        static constexpr std::string_view kCData = "CDATA[";
        for (char expected : kCData) {
            if (cursor.peek() != expected) {
                OV_LOG_TEXT(Logging::Level::Error, "ResMgr",
                            "XMLSection::createFromStream: Bad CDATA: Expecting \"CDATA[ following \"<[\"\n");
                return false;
            }
            cursor.advance();
        }
        const uint32_t start = cursor.pos;
        uint32_t close = start;
        while (close < cursor.length && !(cursor.text[close] == ']' && cursor.at(uint64_t{close} + 1) == ']' &&
                                          cursor.at(uint64_t{close} + 2) == '>')) {
            ++close;
        }
        if (close >= cursor.length) {
            OV_LOG_TEXT(Logging::Level::Error, "ResMgr", "XMLSection::processBang: CDATA section not closed.\n");
            return false;
        }
        cursor.text[close] = '\0';
        cursor.pos = close + 3;
        const char* content = cursor.text + start;
        if (current == nullptr) {
            OV_LOG_TEXT(Logging::Level::Error, "ResMgr", "XMLSection::processBang: CDATA outside section.\n");
            return false;
        }
        if (current->hasParsedValue()) {
            OV_LOGF(
                Logging::Level::Error, "ResMgr",
                "XMLSection::processBang: Trying to set the value twice\nTag = \"%s\"\nOld value = \"%s\"\nNew value "
                "= \"%s\"\n",
                current->sectionName().c_str(), current->valueText_, content);
            return false;
        }
        current->valueText_ = content;
        return true;
    }

    // Anything else (a document type, say) is read on as ordinary content.
    return !cursor.atEnd();
}

bool XMLSection::processQuestionMark(Cursor& cursor)
{
    cursor.advance(); // '?'
    while (!cursor.atEnd()) {
        if (cursor.peek() == '?' && cursor.at(uint64_t{cursor.pos} + 1) == '>') {
            cursor.advance(2);
            return !cursor.atEnd();
        }
        cursor.advance();
    }
    OV_LOG_TEXT(Logging::Level::Error, "ResMgr", "XMLSection::processQuestionMark: \"<?\" section not closed.\n");
    return false;
}
