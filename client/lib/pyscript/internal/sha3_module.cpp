// The module _sha3 over OpenSSL's SHA-3: sha3_224, sha3_256, sha3_384 and
// sha3_512 (digest() and hexdigest()), shake_128 and shake_256
// (digest(length) and hexdigest(length)); each object also has update(),
// copy(), name, digest_size and block_size.

#include <Python.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "pyscript/internal/builtin_modules.h"

namespace {

struct Hash {
    PyObject_HEAD EVP_MD_CTX* context;
    const char* name;
    bool extendable;
};

PyTypeObject hashType = [] {
    PyTypeObject type{};
    type.ob_refcnt = 1;
    type.ob_type = &PyType_Type;
    type.tp_name = "_sha3.SHA3";
    type.tp_basicsize = sizeof(Hash);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    return type;
}();

Hash* newHash(const EVP_MD* algorithm, const char* name)
{
    Hash* hash = PyObject_New(Hash, &hashType);
    if (hash == nullptr) {
        return nullptr;
    }
    hash->context = EVP_MD_CTX_new();
    hash->name = name;
    hash->extendable = (EVP_MD_get_flags(algorithm) & EVP_MD_FLAG_XOF) != 0;
    if (hash->context == nullptr || EVP_DigestInit_ex(hash->context, algorithm, nullptr) != 1) {
        Py_DECREF(hash);
        PyErr_SetString(PyExc_ValueError, "SHA-3 is not available");
        return nullptr;
    }
    return hash;
}

void hashDealloc(PyObject* self)
{
    EVP_MD_CTX_free(reinterpret_cast<Hash*>(self)->context);
    PyObject_Del(self);
}

bool update(Hash* hash, PyObject* args)
{
    Py_buffer data;
    if (!PyArg_ParseTuple(args, "s*:update", &data)) {
        return false;
    }
    EVP_DigestUpdate(hash->context, data.buf, size_t(data.len));
    PyBuffer_Release(&data);
    return true;
}

PyObject* hashUpdate(PyObject* self, PyObject* args)
{
    if (!update(reinterpret_cast<Hash*>(self), args)) {
        return nullptr;
    }
    Py_RETURN_NONE;
}

// The digest of a copy, so that the object can go on taking data.
bool finish(Hash* hash, PyObject* args, std::vector<unsigned char>& digest)
{
    Py_ssize_t length = EVP_MD_CTX_get_size(hash->context);
    if (hash->extendable) {
        if (!PyArg_ParseTuple(args, "n:digest", &length)) {
            return false;
        }
        if (length < 0) {
            PyErr_SetString(PyExc_ValueError, "length must be positive");
            return false;
        }
    } else if (!PyArg_ParseTuple(args, ":digest")) {
        return false;
    }
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    digest.resize(size_t(length));
    bool ok = copy != nullptr && EVP_MD_CTX_copy_ex(copy, hash->context) == 1;
    if (ok && hash->extendable) {
        ok = length == 0 || EVP_DigestFinalXOF(copy, digest.data(), size_t(length)) == 1;
    } else if (ok) {
        ok = EVP_DigestFinal_ex(copy, digest.data(), nullptr) == 1;
    }
    EVP_MD_CTX_free(copy);
    if (!ok) {
        PyErr_SetString(PyExc_ValueError, "SHA-3 digest failed");
    }
    return ok;
}

PyObject* hashDigest(PyObject* self, PyObject* args)
{
    std::vector<unsigned char> digest;
    if (!finish(reinterpret_cast<Hash*>(self), args, digest)) {
        return nullptr;
    }
    return PyString_FromStringAndSize(reinterpret_cast<const char*>(digest.data()), Py_ssize_t(digest.size()));
}

PyObject* hashHexDigest(PyObject* self, PyObject* args)
{
    std::vector<unsigned char> digest;
    if (!finish(reinterpret_cast<Hash*>(self), args, digest)) {
        return nullptr;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : digest) {
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return PyString_FromStringAndSize(text.data(), Py_ssize_t(text.size()));
}

PyObject* hashCopy(PyObject* self, PyObject*)
{
    const Hash* source = reinterpret_cast<Hash*>(self);
    Hash* copy = newHash(EVP_MD_CTX_get0_md(source->context), source->name);
    if (copy != nullptr && EVP_MD_CTX_copy_ex(copy->context, source->context) != 1) {
        Py_DECREF(copy);
        PyErr_SetString(PyExc_ValueError, "SHA-3 copy failed");
        return nullptr;
    }
    return reinterpret_cast<PyObject*>(copy);
}

PyObject* hashName(PyObject* self, void*)
{
    return PyString_FromString(reinterpret_cast<Hash*>(self)->name);
}

PyObject* hashDigestSize(PyObject* self, void*)
{
    const Hash* hash = reinterpret_cast<Hash*>(self);
    return PyInt_FromLong(hash->extendable ? 0 : EVP_MD_CTX_get_size(hash->context));
}

PyObject* hashBlockSize(PyObject* self, void*)
{
    return PyInt_FromLong(EVP_MD_CTX_get_block_size(reinterpret_cast<Hash*>(self)->context));
}

PyMethodDef hashMethods[] = {
    {"update", &hashUpdate, METH_VARARGS, nullptr},
    {"digest", &hashDigest, METH_VARARGS, nullptr},
    {"hexdigest", &hashHexDigest, METH_VARARGS, nullptr},
    {"copy", &hashCopy, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

char nameName[] = "name";
char digestSizeName[] = "digest_size";
char blockSizeName[] = "block_size";
PyGetSetDef hashAttributes[] = {
    {nameName, &hashName, nullptr, nullptr, nullptr},
    {digestSizeName, &hashDigestSize, nullptr, nullptr, nullptr},
    {blockSizeName, &hashBlockSize, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

template <const EVP_MD* (*Algorithm)(), const char* Name>
PyObject* construct(PyObject*, PyObject* args)
{
    Hash* hash = newHash(Algorithm(), Name);
    if (hash == nullptr) {
        return nullptr;
    }
    if (PyTuple_GET_SIZE(args) > 0 && !update(hash, args)) {
        Py_DECREF(hash);
        return nullptr;
    }
    return reinterpret_cast<PyObject*>(hash);
}

constexpr char sha3_224[] = "sha3_224";
constexpr char sha3_256[] = "sha3_256";
constexpr char sha3_384[] = "sha3_384";
constexpr char sha3_512[] = "sha3_512";
constexpr char shake_128[] = "shake_128";
constexpr char shake_256[] = "shake_256";

PyMethodDef moduleMethods[] = {
    {sha3_224, &construct<&EVP_sha3_224, sha3_224>, METH_VARARGS, nullptr},
    {sha3_256, &construct<&EVP_sha3_256, sha3_256>, METH_VARARGS, nullptr},
    {sha3_384, &construct<&EVP_sha3_384, sha3_384>, METH_VARARGS, nullptr},
    {sha3_512, &construct<&EVP_sha3_512, sha3_512>, METH_VARARGS, nullptr},
    {shake_128, &construct<&EVP_shake128, shake_128>, METH_VARARGS, nullptr},
    {shake_256, &construct<&EVP_shake256, shake_256>, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

namespace Script::internal {

void initSha3Module()
{
    hashType.tp_dealloc = &hashDealloc;
    hashType.tp_methods = hashMethods;
    hashType.tp_getset = hashAttributes;
    if (PyType_Ready(&hashType) < 0 || Py_InitModule("_sha3", moduleMethods) == nullptr) {
        PyErr_PrintEx(0);
    }
}

} // namespace Script::internal
