// Parses arbitrary bytes as XML text; whatever parses is read through every
// conversion and written back, and the text written must parse again. The
// sanitizers catch any read or write outside the buffer.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "resmgr/xml_section.h"

namespace {

void readEverything(const XMLSectionPtr& root) {
  std::vector<DataSectionPtr> pending{root};
  while (!pending.empty()) {
    DataSectionPtr node = std::move(pending.back());
    pending.pop_back();
    node->asBool(false);
    node->asInt(0);
    node->asUInt(0);
    node->asLong(0);
    node->asInt64(0);
    node->asUInt64(0);
    node->asDouble(0);
    node->asVector2({});
    node->asVector3({});
    node->asVector4({});
    node->asMatrixRow(1, {});
    node->asWideString();
    node->asBlob();
    for (int i = 0, count = node->countChildren(); i < count; ++i) pending.push_back(node->openChild(i));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XMLSectionPtr root = XMLSection::createFromBinary("", BinaryPtr(new BinaryBlock(data, size)));
  if (!root) return 0;
  readEverything(root);
  BinaryPtr written = root->asBinary();
  if (!XMLSection::createFromBinary("", written)) std::abort();
  return 0;
}
