// The XML text writer: tab-indented elements, attributes on their own
// lines, values framed by tabs on the line of their tags, line feeds only.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cstdmf/log.h"
#include "resmgr/xml_section.h"
#include "resmgr/xml_escapes.h"

bool XMLSection::writeToStream(std::ostream& stream, int level) {
  std::string text;
  writeTree(text, level);
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  stream.flush();
  return true;
}

// Elements still open are kept on a heap stack rather than the call stack,
// so a tree of any depth can be written.
void XMLSection::writeTree(std::string& out, int level) {
  const bool attributesAsXML = writeXMLAttributes;

  struct Open {
    XMLSection* element;
    int level;
    size_t nextChild;
    std::string_view name;
  };
  std::vector<Open> open;
  std::vector<std::string_view> attributeNames;

  auto begin = [&](XMLSection& element, int elementLevel) {
    out.append(static_cast<size_t>(std::max(elementLevel, 0)), '\t');
    const std::string_view name =
        elementLevel == 0 && !element.isValidSectionName() ? std::string_view("root") : element.nameView();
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
          OV_LOGF(Logging::Level::Error, "ResMgr",
                  "XMLSection::writeToStream: The attribute \"%s\" can not be saved as an attribute because an "
                  "attribute already exists with its name.\n",
                  child->sectionName().c_str());
          child->isAttribute_ = false;
          hasContent = true;
          continue;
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
    const size_t beforeValue = out.size() + 2;  // after '>' and the tab
    out += ">\t";
    if (element.noXMLEscape_) {
      out += value;
    } else {
      XmlSpecialChars::appendExpanded(out, value, true);
    }
    const bool hasValue = out.size() > beforeValue;
    if (!hasContent && !hasValue) {
      out.resize(beforeValue - 2);
      out += " />\n";
      return;
    }
    if (!hasValue) out.pop_back();  // no tab before an absent value
    if (element.children_.empty()) {
      out += "\t</";
      out += name;
      out += ">\n";
      return;
    }
    out += '\n';
    open.push_back({&element, elementLevel, 0, name});
  };

  begin(*this, level);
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
      begin(*next, top.level + 1);
      continue;
    }
    out.append(static_cast<size_t>(std::max(top.level, 0)), '\t');
    out += "</";
    out += top.name;
    out += ">\n";
    open.pop_back();
  }
}
