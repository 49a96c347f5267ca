#include "pyscript/py_stl_sequence.h"

#include <gtest/gtest.h>

#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

using ScriptTest::Case;
using ScriptTest::expectAll;

using IntHolder = PySTLSequenceHolder<std::vector<int32_t>>;

// Views of a writable and a read-only holder of one vector go to __main__
// as `v` and `fixed`.
class PySTLSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        values_ = {1, 2, 3, 4};
        PyObject* main = PyImport_AddModule("__main__");
        PyModule_AddObject(main, "v", new PySTLSequence(writable_));
        PyModule_AddObject(main, "fixed", new PySTLSequence(readOnly_));
    }
    void TearDown() override { ASSERT_EQ(run("del v, fixed"), ""); }

    std::vector<int32_t> values_;
    IntHolder writable_{values_, nullptr, true};
    IntHolder readOnly_{values_, nullptr, false};
};

TEST_F(PySTLSequenceTest, Reads)
{
    expectAll({
        {"len(v), v.length, type(v.length)", "(4, 4L, <type 'long'>)"},
        {"v[0], v[-1]", "(1, 4)"},
        {"v[4]", "IndexError: PySTLSequence index out of range"},
        {"v[1:3], v[5:2], v[-2:], v[:100]", "([2, 3], [], [3, 4], [1, 2, 3, 4])"},
        {"v + [5], fixed + (5,)", "([1, 2, 3, 4, 5], [1, 2, 3, 4, 5])"},
        {"v + 5", "TypeError: PySTLSequence: Argument to + must be a sequence"},
        {"v * 2, v * 0, v * -1", "([1, 2, 3, 4, 1, 2, 3, 4], [], [])"},
        {"3 in v, 7 in v, 'a' in v", "(True, False, False)"},
        {"repr(v), str(fixed)", "('[1, 2, 3, 4]', '[1, 2, 3, 4]')"},
        {"setattr(v, 'length', 3)", "TypeError: Sorry, the attribute length in PySTLSequence is read-only"},
        {"v.length", "4L"},
        {"list(v), type(v)()", "TypeError: PySTLSequence() Cannot directly construct objects of this type"},
    });
}

TEST_F(PySTLSequenceTest, ChangesAreAllOrNothing)
{
    ASSERT_EQ(run("v[0:2] = [10, 20, 30]"), "");
    EXPECT_EQ(values_, (std::vector<int32_t>{10, 20, 30, 3, 4}));
    expectAll({
        {"v.__setslice__(0, 2, [7, 8, 'x'])", "TypeError: An item of a PySTLSequence of int must be set to an int"},
        {"v.__setitem__(1, 'x')", "TypeError: An item of a PySTLSequence of int must be set to an int"},
        {"v.__iadd__([1, None])", "TypeError: An item of a PySTLSequence of int must be set to an int"},
        {"v.__setitem__(5, 1)", "IndexError: PySTLSequence assignment index out of range"},
        {"v.__setslice__(0, 1, 5)", "TypeError: PySTLSequence slices can only be assigned to a sequence"},
        {"v.__delslice__(0, 1)", "TypeError: PySTLSequence slices can only be assigned to a sequence"},
        {"v.__iadd__(5)", "TypeError: PySTLSequence: Argument to += must be a sequence"},
    });
    EXPECT_EQ(values_, (std::vector<int32_t>{10, 20, 30, 3, 4}));

    ASSERT_EQ(run("v[1] = 21\n"
                  "del v[0]\n"
                  "v += (5, 6)\n"
                  "v[-1:] = v"),
              "");
    EXPECT_EQ(values_, (std::vector<int32_t>{21, 30, 3, 4, 5, 21, 30, 3, 4, 5, 6}));
    ASSERT_EQ(run("v[2:] = []\nv *= 2"), "");
    EXPECT_EQ(values_, (std::vector<int32_t>{21, 30, 21, 30}));
    ASSERT_EQ(run("v *= 1"), "");
    EXPECT_EQ(values_.size(), 4u);
    ASSERT_EQ(run("v *= 0"), "");
    EXPECT_TRUE(values_.empty());
}

TEST_F(PySTLSequenceTest, ReadOnlyViewsRefuseChanges)
{
    expectAll({
        {"fixed.__setitem__(0, 1)", "TypeError: Cannot assign an item in a read-only PySTLSequence"},
        {"fixed.__setslice__(0, 1, [1])", "TypeError: Cannot assign a slice in a read-only PySTLSequence"},
        {"fixed.__iadd__([1])", "TypeError: Cannot do += on a read-only PySTLSequence"},
        {"fixed.__imul__(2)", "TypeError: Cannot do *= on a read-only PySTLSequence"},
    });
    EXPECT_EQ(values_.size(), 4u);
}

TEST_F(PySTLSequenceTest, OversizedRepetitionsRaiseInsteadOfAllocating)
{
    expectAll({
        {"v * (2 ** 30)", "OverflowError: PySTLSequence repetition is too large"},
        {"v.__imul__(2 ** 30)", "OverflowError: PySTLSequence repetition is too large"},
        {"v.__imul__(2 ** 62)", "OverflowError: PySTLSequence repetition is too large"},
    });
    EXPECT_EQ(values_.size(), 4u);
}

TEST_F(PySTLSequenceTest, WholeAssignment)
{
    PyObject* list = Py_BuildValue("[iii]", 7, 8, 9);
    EXPECT_EQ(setData(list, writable_, "values"), 0);
    EXPECT_EQ(values_, (std::vector<int32_t>{7, 8, 9}));
    PyObject* view = new PySTLSequence(writable_);
    EXPECT_EQ(setData(view, writable_, "values"), 0);
    EXPECT_EQ(values_, (std::vector<int32_t>{7, 8, 9}));
    Py_DECREF(view);

    PyObject* bad = Py_BuildValue("(is)", 1, "x");
    EXPECT_EQ(setData(bad, writable_, "values"), -1);
    EXPECT_EQ(ScriptTest::takeError(), "TypeError: An item of a PySTLSequence of int must be set to an int");
    EXPECT_EQ(values_, (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(setData(list, readOnly_, "values"), -1);
    EXPECT_EQ(ScriptTest::takeError(), "TypeError: values is a read-only sequence");
    PyObject* dictionary = PyDict_New();
    EXPECT_EQ(setData(dictionary, writable_, "values"), -1);
    EXPECT_EQ(ScriptTest::takeError(), "TypeError: values must be set to a sequence");
    EXPECT_EQ(setData(nullptr, writable_, "values"), -1);
    EXPECT_EQ(ScriptTest::takeError(), "TypeError: values must be set to a sequence");
    Py_DECREF(dictionary);
    Py_DECREF(bad);
    Py_DECREF(list);
}

TEST(PySTLSequenceOwner, AViewKeepsItsOwnerAlive)
{
    std::vector<int32_t> values{1};
    PyObject* owner = PyList_New(0);
    IntHolder holder(values, owner, true);
    PyObject* view = new PySTLSequence(holder);
    EXPECT_EQ(owner->ob_refcnt, 2);
    Py_DECREF(owner);
    EXPECT_EQ(owner->ob_refcnt, 1);
    EXPECT_EQ(PySequence_Size(view), 1);
    Py_DECREF(view);
}

} // namespace
