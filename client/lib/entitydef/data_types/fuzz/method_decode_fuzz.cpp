// Call arguments and two-way replies from the server decoded for a few
// methods: any bytes give values, an error object or a clean failure,
// never a crash. The first byte picks the method and whether the rest is
// an argument stream or a reply body.

#include <Python.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cstdmf/memory_ostream.h"
#include "entitydef/method_description.h"
#include "pyscript/script.h"
#include "resmgr/binary_block.h"
#include "resmgr/xml_section.h"

namespace {

constexpr const char* kMethods[] = {
    "<m><Arg> INT32 </Arg><Arg> STRING </Arg><ReturnValues><a> UINT8 </a><b> VECTOR3 </b></ReturnValues></m>",
    ("<m><Args><list> ARRAY <of> FIXED_DICT <Properties><x><Type> INT16 </Type></x></Properties></of></list></Args>"
     "<ReturnValues/><Exposed/></m>"),
    "<m><Arg> PYTHON </Arg><ReturnValues><t> TUPLE <of> UNICODE_STRING </of></t></ReturnValues></m>",
};
std::vector<OV::MethodDescription> methods;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/ov_fuzz_XXXXXX";
    const std::filesystem::path root = ::mkdtemp(pattern);
    std::ofstream(root / "ov_site.py") << "";
    std::ofstream(root / "OVTwoWay.py") << "def createError(name, args):\n    return ValueError(name, args)\n";
    if (!Script::init({root.string()}, "fuzz")) {
        std::abort();
    }
    for (const char* xml : kMethods) {
        const std::string text = xml;
        OV::MethodDescription method;
        if (!method.parse("Fuzz",
                          XMLSection::createFromBinary(std::string(), new BinaryBlock(text.data(), text.size())),
                          OV::MethodDescription::kCell, nullptr)) {
            std::fprintf(stderr, "cannot parse %s\n", xml);
            std::abort();
        }
        methods.push_back(std::move(method));
    }
    std::filesystem::remove_all(root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const OV::MethodDescription& method = methods[(data[0] >> 1) % methods.size()];
    MemoryOStream stream;
    stream.addBlob(data + 1, int32_t(size - 1));
    if ((data[0] & 1) != 0) {
        ScriptObject result;
        method.createResponseFromStream(stream, result);
    } else {
        method.createArgsFromStream(stream);
    }
    PyErr_Clear();
    return 0;
}
