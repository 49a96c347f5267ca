// The XML text writer: tab-indented elements, attributes on their own
// lines, values framed by tabs on the line of their tags, line feeds only.
// What it writes reads back as the same tree; a tree that cannot be written
// so is refused.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cstdmf/log.h"
#include "resmgr/xml_escapes.h"
#include "resmgr/xml_section.h"

namespace {

// The reader ends a name at these bytes, and a NUL ends every text.
bool endsReadName(char c)
{
    return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>';
}

// An element's name ends at '/' too, and "<!" and "<?" start other forms.
bool readsBackAsElementName(std::string_view name)
{
    if (name.empty() || name[0] == '!' || name[0] == '?')
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return endsReadName(c) || c == '/'; });
}

// An attribute's name ends at '=' too.
bool readsBackAsAttributeName(std::string_view name)
{
    return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) { return endsReadName(c) || c == '='; });
}

} // namespace

bool XMLSection::writeToStream(std::ostream& stream, int level)
{
    std::string text;
    if (!writeTree(text, level))
        return false;
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    stream.flush();
    return true;
}

// Elements still open are kept on a heap stack rather than the call stack,
// so a tree of any depth can be written.
bool XMLSection::writeTree(std::string& out, int level)
{
    const bool attributesAsXML = writeXMLAttributes;

    struct Open {
        XMLSection* element;
        int level;
        size_t nextChild;
        std::string_view name;
    };
    std::vector<Open> open;
    std::vector<std::string_view> attributeNames;

    // Names the section by its path from the top of the written tree.
    auto refuse = [&open](std::string_view name, const char* reason) {
        std::string path;
        for (const Open& element : open) {
            path += element.name;
            path += '/';
        }
        path += name;
        OV_LOGF(Logging::Level::Error, "ResMgr", "XMLSection::writeToStream: Can't write the section \"%s\": %s.\n",
                path.c_str(), reason);
        return false;
    };

    auto begin = [&](XMLSection& element, int elementLevel) {
        out.append(static_cast<size_t>(std::max(elementLevel, 0)), '\t');
        std::string_view name = element.nameView();
        if (elementLevel == 0 && (!element.isValidSectionName() || !readsBackAsElementName(name)))
            name = "root";
        if (!readsBackAsElementName(name))
            return refuse(name, "its name can't be read back as an element");
        if (!element.noXMLEscape_ && element.valueView().find('\0') != std::string_view::npos) {
            return refuse(name, "its value holds a NUL byte");
        }
        out += '<';
        out += name;

        bool hasContent;
        if (attributesAsXML) {
            attributeNames.clear();
            hasContent = false;
            for (const XMLSectionPtr& child : element.children_) {
                if (!child->isAttribute_) {
                    hasContent = true;
                    continue;
                }
                const std::string_view childName = child->nameView();
                if (std::find(attributeNames.begin(), attributeNames.end(), childName) != attributeNames.end()) {
                    OV_LOGF(
                        Logging::Level::Error, "ResMgr",
                        "XMLSection::writeToStream: The attribute \"%s\" can not be saved as an attribute because an "
                        "attribute already exists with its name.\n",
                        child->sectionName().c_str());
                    child->isAttribute_ = false;
                    hasContent = true;
                    continue;
                }
                const std::string attributePath = std::string(name) + '/' + std::string(childName);
                if (!readsBackAsAttributeName(childName)) {
                    return refuse(attributePath, "its name can't be read back as an attribute");
                }
                if (!element.noXMLEscape_ && child->valueView().find('\0') != std::string_view::npos) {
                    return refuse(attributePath, "its value holds a NUL byte");
                }
                attributeNames.push_back(childName);
                out += '\n';
                out.append(static_cast<size_t>(std::max(elementLevel + 2, 0)), '\t');
                out += childName;
                out += "=\"";
                if (element.noXMLEscape_) {
                    out += child->valueView();
                } else {
                    XmlSpecialChars::appendExpanded(out, child->valueView());
                }
                out += '"';
            }
        } else {
            hasContent = !element.children_.empty();
        }

        const std::string_view value = element.valueView();
        const size_t beforeValue = out.size() + 2; // after '>' and the tab
        out += ">\t";
        if (element.noXMLEscape_) {
            out += value;
        } else {
            XmlSpecialChars::appendElementText(out, value);
        }
        const bool hasValue = out.size() > beforeValue;
        if (!hasContent && !hasValue) {
            out.resize(beforeValue - 2);
            out += " />\n";
            return true;
        }
        if (!hasValue)
            out.pop_back(); // no tab before an absent value
        if (element.children_.empty()) {
            out += "\t</";
            out += name;
            out += ">\n";
            return true;
        }
        out += '\n';
        open.push_back({&element, elementLevel, 0, name});
        return true;
    };

    if (!begin(*this, level))
        return false;
    while (!open.empty()) {
        Open& top = open.back();
        XMLSection* next = nullptr;
        while (top.nextChild < top.element->children_.size()) {
            XMLSection* child = top.element->children_[top.nextChild++].get();
            if (!attributesAsXML || !child->isAttribute_) {
                next = child;
                break;
            }
        }
        if (next != nullptr) {
            if (!begin(*next, top.level + 1))
                return false;
            continue;
        }
        out.append(static_cast<size_t>(std::max(top.level, 0)), '\t');
        out += "</";
        out += top.name;
        out += ">\n";
        open.pop_back();
    }
    return true;
}
