// The meta types of the simple data types, registered before main in this
// order. The first object's end clears the type tables after every meta
// type below it is gone.

#include "entitydef/data_types/fixed_dict_data_type.h"
#include "entitydef/data_types/numeric_data_types.h"
#include "entitydef/data_types/python_data_type.h"
#include "entitydef/data_types/sequence_data_types.h"
#include "entitydef/data_types/simple_meta_data_type.h"
#include "entitydef/data_types/string_data_types.h"
#include "entitydef/data_types/unicode_string_data_type.h"
#include "entitydef/data_types/unsupported_data_type.h"
#include "entitydef/data_types/user_data_object_data_type.h"
#include "entitydef/data_types/user_data_type.h"
#include "entitydef/data_types/vector_data_types.h"

namespace OV {

namespace {

struct DataTypeTablesAtExit {
    ~DataTypeTablesAtExit() { DataType::clearStaticsForReload(); }
};
const DataTypeTablesAtExit dataTypeTablesAtExit;

SimpleMetaDataType<UnsupportedDataType> mailboxMetaType("MAILBOX");
SimpleMetaDataType<FloatDataType<float>> float32MetaType("FLOAT32");
SimpleMetaDataType<FloatDataType<double>> float64MetaType("FLOAT64");
SimpleMetaDataType<IntegerDataType<uint8_t>> uint8MetaType("UINT8");
SimpleMetaDataType<IntegerDataType<uint16_t>> uint16MetaType("UINT16");
SimpleMetaDataType<IntegerDataType<int8_t>> int8MetaType("INT8");
SimpleMetaDataType<IntegerDataType<int16_t>> int16MetaType("INT16");
SimpleMetaDataType<IntegerDataType<int32_t>> int32MetaType("INT32");
SimpleMetaDataType<LongIntegerDataType<uint32_t>> uint32MetaType("UINT32");
SimpleMetaDataType<LongIntegerDataType<int64_t>> int64MetaType("INT64");
SimpleMetaDataType<LongIntegerDataType<uint64_t>> uint64MetaType("UINT64");
SimpleMetaDataType<StringDataType> stringMetaType("STRING");
SimpleMetaDataType<PathDataType> filePathMetaType("FILEPATH");
SimpleMetaDataType<BlobDataType> blobMetaType("BLOB");
SimpleMetaDataType<UnicodeStringDataType> unicodeStringMetaType("UNICODE_STRING");
SimpleMetaDataType<UserDataObjectDataType> udoRefMetaType("UDO_REF");
SimpleMetaDataType<VectorDataType<Vector2>> vector2MetaType("VECTOR2");
SimpleMetaDataType<VectorDataType<Vector3>> vector3MetaType("VECTOR3");
SimpleMetaDataType<VectorDataType<Vector4>> vector4MetaType("VECTOR4");
SequenceMetaDataType arrayMetaType("ARRAY",
                                   [](MetaDataType* metaDataType, DataTypePtr elementType, int size,
                                      int dbLen) -> DataTypePtr {
                                       return new ArrayDataType(metaDataType, std::move(elementType), size, dbLen);
                                   });
SequenceMetaDataType tupleMetaType("TUPLE",
                                   [](MetaDataType* metaDataType, DataTypePtr elementType, int size,
                                      int dbLen) -> DataTypePtr {
                                       return new TupleDataType(metaDataType, std::move(elementType), size, dbLen);
                                   });
FixedDictMetaDataType fixedDictMetaType;
SimpleMetaDataType<PythonDataType> pythonMetaType("PYTHON");
UserMetaDataType userMetaType;

} // namespace

} // namespace OV
