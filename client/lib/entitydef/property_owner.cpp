#include "entitydef/property_owner.h"

#include "entitydef/data_type.h"
#include "entitydef/script_data_sink.h"
#include "pyscript/init_time_job.h"
#include "pyscript/script.h"

namespace OV {

namespace {

// Releases the list the shared list owner holds before the interpreter
// stops.
class FiniListOwner final : public Script::FiniTimeJob {
public:
    FiniListOwner() : FiniTimeJob(1) {}
    void fini() override { ScriptListPropertyOwner::shared().release(); }
};
const FiniListOwner finiListOwner;

} // namespace

bool PropertyOwner::replaceOwnedValue(ScriptObject& slot, ScriptObject newValue, const DataType& dataType, int index)
{
    if (newValue.get() == slot.get() && dataType.isImmutable()) {
        return true;
    }
    if (dataType.hasChanged(slot, newValue)) {
        SinglePropertyChange change(dataType, index, ownedPropertyCount());
        TopLevelPropertyOwner* topLevelOwner = nullptr;
        // Reporting it is the top-level owner's: on the client the walk
        // reaches none.
        if (findTopLevelOwner(change, topLevelOwner) && topLevelOwner != nullptr) {
            topLevelOwner->reportOwnedChange(change);
        }
    }
    ScriptObject attached = dataType.attach(std::move(newValue), this, index);
    if (!attached) {
        return false;
    }
    dataType.detach(std::move(slot));
    slot = std::move(attached);
    return true;
}

bool IntermediatePropertyOwner::findTopLevelOwner(PropertyChange& change, TopLevelPropertyOwner*& topLevelOwner)
{
    if (owner_ == nullptr || !Script::isInitialised() || Script::isFinalised()) {
        return true;
    }
    change.setNested();
    const bool found = owner_->findTopLevelOwner(change, topLevelOwner);
    if (static_cast<PropertyOwnerBase*>(topLevelOwner) == owner_) {
        change.setRootIndex(ownerRef_);
    } else {
        change.path().emplace_back(ownerRef_, owner_->ownedPropertyCount());
    }
    return found;
}

ScriptListPropertyOwner& ScriptListPropertyOwner::shared()
{
    static ScriptListPropertyOwner* owner = new ScriptListPropertyOwner;
    return *owner;
}

void ScriptListPropertyOwner::rebind(ScriptObject list, const DataType& elementType)
{
    list_ = std::move(list);
    elementType_ = &elementType;
}

void ScriptListPropertyOwner::release()
{
    list_.reset();
    elementType_ = nullptr;
}

int ScriptListPropertyOwner::ownedPropertyCount() const
{
    return list_ ? int(PyList_GET_SIZE(list_.get())) : 0;
}

PropertyOwnerBase* ScriptListPropertyOwner::getChildPropertyOwner(int index) const
{
    if (index < 0 || index >= ownedPropertyCount()) {
        return nullptr;
    }
    PyObject* element = PyList_GET_ITEM(list_.get(), index);
    return element != nullptr ? elementType_->asOwner(ScriptObject::borrow(element)) : nullptr;
}

ScriptObject ScriptListPropertyOwner::setOwnedProperty(int index, BinaryIStream& data)
{
    // Only places of the list, and only a value read whole, are stored.
    if (index < 0 || index >= ownedPropertyCount()) {
        return {};
    }
    ScriptDataSink sink;
    if (!elementType_->createFromStream(data, sink, false)) {
        return {};
    }
    ScriptObject old = ScriptObject::borrow(PyList_GET_ITEM(list_.get(), index));
    PyList_SetItem(list_.get(), index, sink.result().release());
    return old;
}

ScriptObject ScriptListPropertyOwner::childScriptKey(int index) const
{
    return ScriptObject::steal(PyInt_FromLong(index));
}

} // namespace OV
