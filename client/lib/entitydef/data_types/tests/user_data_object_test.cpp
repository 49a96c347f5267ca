#include "entitydef/user_data_object.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "definition_tree.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;
using EntityDefTest::eval;
using Logging::testing::ScopedCapture;

void bind(const char* name, const ScriptObject& value)
{
    PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name, value.get());
}

OV::UserDataObjectPlacement placement(const UniqueID& id, float x, const std::string& properties = {})
{
    OV::UserDataObjectPlacement result;
    result.guid = id;
    result.position = Vector3{x, 2.f, 3.f};
    result.yaw = 0.5f;
    if (!properties.empty()) {
        result.properties = TypeTest::xmlSection("<properties>" + properties + "</properties>");
    }
    return result;
}

class UserDataObjects : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PyType_Ready(&OV::UserDataObject::s_type_);
        PyObject* orvane = Script::getOrCreateModule("Orvane");
        PyObject_SetAttrString(orvane, "UserDataObject", reinterpret_cast<PyObject*>(&OV::UserDataObject::s_type_));
        Py_DECREF(orvane);
    }

    void writeTypes(const std::string& list) const
    {
        tree_.write("user_data_objects.xml", list);
        tree_.write("user_data_object_defs/Beacon.def",
                    "<root><Domain> CLIENT </Domain><Properties><range><Type> FLOAT32 <Default> 5 </Default></Type>"
                    "</range></Properties></root>");
        tree_.write("user_data_object_defs/Buoy.def", "<root><Domain> client </Domain></root>");
        tree_.write("user_data_object_defs/Reef.def", "<root/>");
        tree_.write("client_common/Beacon.py",
                    "import Orvane\n"
                    "inits = []\n"
                    "class Beacon(Orvane.UserDataObject):\n"
                    "    def __init__(self):\n"
                    "        inits.append(self.guid)\n");
    }

    TypeTest::DefinitionTree tree_;
};

TEST_F(UserDataObjects, TypesObjectsAndTheirCollection)
{
    {
        ScopedCapture capture;
        writeTypes("<root><Beacon/><Missing/></root>");
        EXPECT_FALSE(OV::UserDataObjectType::load());
        EXPECT_FALSE(OV::UserDataObjectType::find("Beacon")) << "no type after a failed list";
    }
    writeTypes("<root><Beacon/><Buoy/><Reef/></root>");
    ASSERT_TRUE(OV::UserDataObjectType::load());
    EXPECT_TRUE(OV::UserDataObjectType::isNonClientType("Reef"));
    const SmartPointer<OV::UserDataObjectType> beacon = OV::UserDataObjectType::find("Beacon");
    ASSERT_TRUE(beacon);

    const UniqueID id{1, 2, 255, 4096};
    ScriptObject object = OV::UserDataObject::findOrLoad(placement(id, 1.f, "<range> 7.5 </range>"), beacon);
    ASSERT_TRUE(object);
    bind("obj", object);
    EXPECT_EQ(eval("obj.guid"), "'00000001.00000002.000000FF.00001000'");
    EXPECT_EQ(eval("(obj.range, obj.yaw, type(obj).__name__)"), "(7.5, 0.5, 'Beacon')");
    EXPECT_EQ(eval("__import__('Orvane').userDataObjects['00000001.00000002.000000FF.00001000'] is obj"), "True");
    EXPECT_EQ(eval("__import__('Beacon').inits"), "['00000001.00000002.000000FF.00001000']");

    ScopedCapture capture;
    ScriptObject again = OV::UserDataObject::findOrLoad(placement(id, 9.f), beacon);
    EXPECT_EQ(again.get(), object.get());
    EXPECT_EQ(capture
                  .matching("UserDataObject::findOrLoad: Reusing UDO 00000001.00000002.000000FF.00001000 but "
                            "positions do not match. Old (1.00, 2.00, 3.00). New (9.00, 2.00, 3.00)\n")
                  .size(),
              1u);
    EXPECT_EQ(eval("obj.position.x"), "1.0");

    auto* udo = static_cast<OV::UserDataObject*>(object.get());
    udo->isLoaded = false;
    udo->removeFromCollection();
    EXPECT_EQ(eval("len(__import__('Orvane').userDataObjects)"), "0");
    EXPECT_EQ(OV::UserDataObject::findOrLoad(placement(id, 4.f), beacon).get(), object.get());
    EXPECT_EQ(eval("len(__import__('Beacon').inits)"), "2") << "loading again runs __init__ again";
    EXPECT_EQ(eval("obj.position.x"), "4.0");

    EXPECT_EQ(eval("setattr(obj, 'guid', 1)"), "TypeError: Sorry, the attribute guid in Beacon is read-only");
    EXPECT_EQ(eval("setattr(obj, 'range', 1)"),
              "AttributeError: UserDataObject.range is a persistent UserDataObject property and cannot be changed");
    const size_t before = capture.matching("Changing User Data Object attributes is not supported").size();
    EXPECT_EQ(eval("setattr(obj, '_cache', 1)"), "None");
    EXPECT_EQ(capture.matching("Changing User Data Object attributes is not supported").size(), before);
    EXPECT_EQ(eval("setattr(obj, 'note', 1)"), "None");
    EXPECT_EQ(capture
                  .matching("UserDataObject::pySetAttribute: Changing User Data Object attributes is not supported "
                            "(type: Beacon, guid: 00000001.00000002.000000FF.00001000, attribute: note)\n")
                  .size(),
              1u);

    // A type without a module of its own: the plain class, no __dict__.
    ScriptObject buoy =
        OV::UserDataObject::findOrLoad(placement({7, 0, 0, 0}, 1.f), OV::UserDataObjectType::find("Buoy"));
    ASSERT_TRUE(buoy);
    EXPECT_EQ(std::string(Py_TYPE(buoy.get())->tp_name), "UserDataObject");
    EXPECT_EQ(
        capture.matching("UserDataObject::init: Could not get __dict__ for user data object guid:00000007").size(), 1u);

    static_cast<OV::UserDataObject*>(buoy.get())->removeFromCollection();
    udo->removeFromCollection();
    PyRun_SimpleString("del obj\n");
    again.reset();
    object.reset();
    EXPECT_EQ(OV::UserDataObject::find(id), nullptr) << "the last reference takes the object out of the table";
}

TEST_F(UserDataObjects, LinksStreamAsTheirIds)
{
    writeTypes("<root><Beacon/></root>");
    ASSERT_TRUE(OV::UserDataObjectType::load());
    const OV::DataTypePtr link = TypeTest::build("UDO_REF");
    ScriptObject object = OV::UserDataObjectType::find("Beacon")->newUserDataObject({1, 2, 3, 4});
    ASSERT_TRUE(object);
    EXPECT_EQ(TypeTest::written(*link, object), "\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00\x04\x00\x00\x00"s);
    EXPECT_EQ(TypeTest::written(*link, "None"), std::string(16, '\0'));
    EXPECT_EQ(EntityDefTest::repr(TypeTest::read(*link, std::string(16, '\0'))), "None");
    EXPECT_EQ(
        EntityDefTest::repr(TypeTest::read(*link, "\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00\x04\x00\x00\x00"s)),
        "'00000001.00000002.00000003.00000004'");

    DataSectionPtr section = TypeTest::xmlSection("<value/>");
    OV::ScriptDataSource source(object);
    ASSERT_TRUE(link->addToSection(source, section));
    EXPECT_EQ(section->readString("guid"), "00000001.00000002.00000003.00000004");
    OV::ScriptDataSink fromBad;
    ASSERT_TRUE(link->createFromSection(TypeTest::xmlSection("<value><guid> nonsense </guid></value>"), fromBad));
    EXPECT_EQ(EntityDefTest::repr(fromBad.result()), "None");

    EXPECT_TRUE(link->isSameType(EntityDefTest::value("'bytes'")));
    EXPECT_FALSE(link->isSameType(EntityDefTest::value("5")));
    bool ok = true;
    EXPECT_EQ(TypeTest::written(*link, "'bytes'", &ok), std::string(16, '\0'));
    EXPECT_FALSE(ok);

    ScopedCapture capture;
    EXPECT_EQ(EntityDefTest::repr(TypeTest::read(*link, "\x01\x00\x00"s)), "<empty>") << "a short stream fails";
    EXPECT_EQ(capture.matching("UDORefStreamElement").size(), 1u);
}

} // namespace
