// Reads arbitrary bytes as a packed binary section: every child is expanded
// and read, then the whole tree is repacked; the repacked bytes must read
// back as the same tree.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "resmgr/bin_section.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DataSectionPtr root(new BinSection("root", BinaryPtr(new BinaryBlock(data, size))));
  std::vector<DataSectionPtr> pending{root};
  while (!pending.empty()) {
    DataSectionPtr node = std::move(pending.back());
    pending.pop_back();
    node->sectionName();
    node->sizeInBytes();
    for (DataSectionPtr child : *node) pending.push_back(child);
  }

  BinaryPtr packed = root->asBinary();
  DataSectionPtr reread(new BinSection("root", packed));
  if (reread->compare(root) != 0) std::abort();
  return 0;
}
