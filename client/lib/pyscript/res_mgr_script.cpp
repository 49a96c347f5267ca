// The ResMgr script module: the scripts' view of the resource manager.
// Whether a path names a directory or a file, opening resources as data
// sections, saving and purging loaded sections, removing and renaming files,
// and resolving resource paths to native ones. Its `root` attribute and the
// DataSection type are registered with the type (py_data_section.cpp).

#include <optional>
#include <string>

#include "cstdmf/path_utils.h"
#include "pyscript/py_data_section.h"
#include "pyscript/py_wrapper.h"
#include "resmgr/bin_section.h"
#include "resmgr/binary_block.h"
#include "resmgr/ov_resource.h"

namespace {

IFileSystem* combinedFileSystem()
{
    OVResource* resource = OVResource::instance();
    return resource != nullptr ? resource->rootFileSystem.get() : nullptr;
}

FileType fileType(const std::string& path)
{
    IFileSystem* fileSystem = combinedFileSystem();
    return fileSystem != nullptr ? fileSystem->getFileType(path) : FileType::NotFound;
}

int32_t isDir(std::string path)
{
    return fileType(path) == FileType::Directory ? 1 : 0;
}

int32_t isFile(std::string path)
{
    return fileType(path) == FileType::File ? 1 : 0;
}

PyObject* openSection(std::string path, std::optional<bool> makeNewSection)
{
    const bool create = makeNewSection.value_or(false);
    const DataSectionPtr section = OVResource::openSection(path, create);
    if (!section && create) {
        PyErr_Format(PyExc_ValueError, "ResMgr.openSection(): Could not make new section '%s'", path.c_str());
        return nullptr;
    }
    return Script::wrapSection(section);
}

PyObject* openBinarySection(std::string path)
{
    DataSectionPtr section = OVResource::openSection(path);
    if (!section) {
        section = DataSectionPtr(new BinSection(path, BinaryPtr(new BinaryBlock(nullptr, 0))));
    }
    return Script::wrapSection(section);
}

PyObject* save(std::string path)
{
    if (!OVResource::saveSection(path)) {
        PyErr_Format(PyExc_IOError, "Save of %s failed", path.c_str());
        return nullptr;
    }
    Py_RETURN_NONE;
}

void purge(std::string path, std::optional<bool> recursive)
{
    OVResource::purge(path, recursive.value_or(false));
}

void purgeAll()
{
    OVResource::purgeAll();
}

bool isUnsignedFilesystemsAllowed()
{
    OVResource* resource = OVResource::instance();
    return resource == nullptr || !resource->fileSystemsManager ||
           resource->fileSystemsManager->unsignedFilesystemsAllowed();
}

// A failed removal or rename raises IOError to the script.
PyObject* remove(std::string path)
{
    IFileSystem* fileSystem = combinedFileSystem();
    if (fileSystem == nullptr || !fileSystem->eraseFileOrDirectory(path)) {
        PyErr_Format(PyExc_IOError, "Removing of %s failed", path.c_str());
        return nullptr;
    }
    Py_RETURN_TRUE;
}

PyObject* rename(std::string oldPath, std::string newPath)
{
    IFileSystem* fileSystem = combinedFileSystem();
    if (fileSystem == nullptr || !fileSystem->moveFileOrDirectory(oldPath, newPath)) {
        PyErr_Format(PyExc_IOError, "Renaming of %s to %s failed", oldPath.c_str(), newPath.c_str());
        return nullptr;
    }
    Py_RETURN_TRUE;
}

PyObject* resolveToAbsolutePath(std::string path)
{
    std::string resolved = path;
    if (OVResource::resolveToAbsolutePath(resolved) == FileType::NotFound && !IFileSystem::isAbsolutePath(path)) {
        IFileSystem* fileSystem = combinedFileSystem();
        resolved = fileSystem != nullptr ? fileSystem->resolveToAbsolutePath(path) : path;
    }
    // A path that leaves the resource tree has no place in it.
    const std::string normalised = resolved.empty() ? std::string() : OVUtil::normalisePath(resolved);
    return PyUnicode_DecodeUTF8(normalised.data(), Py_ssize_t(normalised.size()), "replace");
}

const Script::ModuleFunction<&isDir, "isDir"> isDirLink("ResMgr");
const Script::ModuleFunction<&isFile, "isFile"> isFileLink("ResMgr");
const Script::ModuleFunction<&openSection, "openSection"> openSectionLink("ResMgr");
const Script::ModuleFunction<&openBinarySection, "openBinarySection"> openBinarySectionLink("ResMgr");
const Script::ModuleFunction<&save, "save"> saveLink("ResMgr");
const Script::ModuleFunction<&purge, "purge"> purgeLink("ResMgr");
const Script::ModuleFunction<&purgeAll, "purgeAll"> purgeAllLink("ResMgr");
const Script::ModuleFunction<&isUnsignedFilesystemsAllowed, "isUnsignedFilesystemsAllowed"> unsignedLink("ResMgr");
const Script::ModuleFunction<&remove, "remove"> removeLink("ResMgr");
const Script::ModuleFunction<&rename, "rename"> renameLink("ResMgr");
const Script::ModuleFunction<&resolveToAbsolutePath, "resolveToAbsolutePath"> resolveLink("ResMgr");

} // namespace
