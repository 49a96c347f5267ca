// The XML text writer: tab-indented elements, attributes on their own
// lines, values framed by tabs on the line of their tags, line feeds only.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cstdmf/log.h"
#include "resmgr/xml_section.h"
#include "resmgr/xml_special_chars.h"

namespace {

void writeTabs(std::ostream& stream, int count) {
  for (int i = 0; i < count; ++i) stream.put('\t');
}

}  // namespace

// Elements still open are kept on a heap stack rather than the call stack,
// so a tree of any depth can be written.
bool XMLSection::writeToStream(std::ostream& stream, int level) {
  const bool attributesAsXML = writeXMLAttributes;

  struct Open {
    XMLSection* element;
    int level;
    size_t nextChild;
    std::string name;
  };
  std::vector<Open> open;

  auto writesAsElement = [attributesAsXML](const XMLSection& child) {
    return !attributesAsXML || !child.isAttribute_;
  };

  auto begin = [&](XMLSection& element, int elementLevel) {
    writeTabs(stream, elementLevel);
    std::string name = elementLevel == 0 && !element.isValidSectionName() ? std::string("root")
                                                                            : element.sectionName();
    stream << '<' << name;

    bool hasContent;
    if (attributesAsXML) {
      std::vector<std::string_view> written;
      for (const XMLSectionPtr& child : element.children_) {
        if (!child->isAttribute_) continue;
        const std::string_view childName = child->nameView();
        if (std::find(written.begin(), written.end(), childName) != written.end()) {
          OV_LOGF(Logging::Level::Error, "ResMgr",
                  "XMLSection::writeToStream: The attribute \"%s\" can not be saved as an attribute because an "
                  "attribute already exists with its name.\n",
                  child->sectionName().c_str());
          child->isAttribute_ = false;
          continue;
        }
        written.push_back(childName);
        stream << '\n';
        writeTabs(stream, elementLevel + 2);
        stream << childName << "=\"";
        if (element.noXMLEscape_) {
          stream << child->valueView();
        } else {
          stream << XmlSpecialChars::expand(child->valueView());
        }
        stream << '"';
      }
      hasContent = std::any_of(element.children_.begin(), element.children_.end(),
                               [](const XMLSectionPtr& child) { return !child->isAttribute_; });
    } else {
      hasContent = !element.children_.empty();
    }

    std::string value;
    if (element.noXMLEscape_) {
      value.assign(element.valueView());
    } else {
      value = XmlSpecialChars::expand(element.valueView());
      value.erase(std::remove(value.begin(), value.end(), '\r'), value.end());
    }

    if (!hasContent && value.empty()) {
      stream << " />\n";
      return;
    }
    stream << '>';
    if (!value.empty()) stream << '\t' << value;
    if (element.children_.empty()) {
      stream << "\t</" << name << ">\n";
      return;
    }
    stream << '\n';
    open.push_back({&element, elementLevel, 0, std::move(name)});
  };

  begin(*this, level);
  while (!open.empty()) {
    Open& top = open.back();
    XMLSection* next = nullptr;
    while (top.nextChild < top.element->children_.size()) {
      XMLSection* child = top.element->children_[top.nextChild++].get();
      if (writesAsElement(*child)) {
        next = child;
        break;
      }
    }
    if (next != nullptr) {
      begin(*next, top.level + 1);
      continue;
    }
    writeTabs(stream, top.level);
    stream << "</" << top.name << ">\n";
    open.pop_back();
  }
  stream.flush();
  return true;
}
