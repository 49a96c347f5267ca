#include "quenlo/gamelogic/py_sector.h"

#include <gtest/gtest.h>

#include "pyscript/tests/script_harness.h"

namespace {

using ScriptHarness::eval;
using ScriptHarness::run;

TEST(PySector, ReadOnlyCopyOfASector)
{
    Ballistics::SectorAngles sector;
    sector.minNodesYaw = -1.f;
    sector.maxNodesYaw = 1.f;
    sector.minYaw = -1.25f;
    sector.maxYaw = 1.25f;
    sector.minAimYaw = -1.5f;
    sector.maxAimYaw = 1.5f;
    sector.withAdditionalSector = true;
    sector.limitedRotation = true;
    PyObject* object = new PySector(sector);
    ASSERT_EQ(PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), "s", object), 0);
    Py_DECREF(object);

    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"(s.minNodesYaw, s.maxNodesYaw, s.minYaw, s.maxYaw, s.minAimYaw, s.maxAimYaw)",
         "(-1.0, 1.0, -1.25, 1.25, -1.5, 1.5)"},
        {"(s.withAdditionalSector, s.withAimSector, s.limitedRotation)", "(True, False, True)"},
        {"s.minAimYaw == s.minAimYaw", "True"},
        {"type(s).__name__", "'PySector'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression), c.value) << c.expression;

    EXPECT_EQ(run("s.minAimYaw = 0"), "TypeError: Sorry, the attribute minAimYaw in PySector is read-only");
    EXPECT_EQ(run("s.limitedRotation = False"),
              "TypeError: Sorry, the attribute limitedRotation in PySector is read-only");
    EXPECT_EQ(run("type(s)()"), "TypeError: PySector() Cannot directly construct objects of this type");
    EXPECT_EQ(run("del s"), "");
}

} // namespace
