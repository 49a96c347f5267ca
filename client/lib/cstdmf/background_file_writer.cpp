#include "cstdmf/background_file_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cstdmf/background_task.h"
#include "cstdmf/file_utils.h"
#include "cstdmf/log.h"
#include "cstdmf/memory_ostream.h"
#include "cstdmf/task_manager.h"

namespace {

std::string systemText(int32_t error)
{
    char text[64];
    return strerror_r(error, text, sizeof text);
}

// A new 64-byte buffer that drops what has been read as it grows.
std::unique_ptr<MemoryOStream> makeBuffer()
{
    auto buffer = std::make_unique<MemoryOStream>(64);
    buffer->keepReadData(false);
    return buffer;
}

} // namespace

// Runs one batch of requests on a worker and completes it on the main thread.
class BackgroundFileWriterTask : public BackgroundTask {
public:
    BackgroundFileWriterTask(SmartPointer<BackgroundFilePath> path, std::FILE* file)
        : BackgroundTask("BackgroundFileWriterTask"), pathObject(std::move(path)), file(file)
    {
    }
    ~BackgroundFileWriterTask() override;

    void doBackgroundTask(TaskManager& manager) override;
    void doMainThreadTask(TaskManager& manager) override;
    // The manager drops the batch before it runs (stopAll).
    void discard(TaskManager& manager) override;
    // The batch will never be completed on the main thread: the writer
    // hears of it as a failure.
    void dropped();
    void doBackgroundChmod();
    void fail(int32_t error)
    {
        failed = true;
        errorCode = error;
    }

    SmartPointer<BackgroundFileWriter> writer;
    SmartPointer<BackgroundFilePath> pathObject;
    std::FILE* file;
    std::unique_ptr<MemoryOStream> data;
    std::vector<std::unique_ptr<WriteRequest>> requests;
    bool failed = false;
    int32_t errorCode = 0;
};

class WriteRequest {
public:
    explicit WriteRequest(int32_t tag) : tag(tag) {}
    virtual ~WriteRequest() = default;
    // On failure the errno is in the task.
    virtual bool execute(BackgroundFileWriterTask& task) = 0;

    int32_t position = -1;
    int32_t tag;
};

namespace {

class WriteDataWriteRequest : public WriteRequest {
public:
    WriteDataWriteRequest(int64_t size, int32_t tag) : WriteRequest(tag), size_(size) {}
    bool execute(BackgroundFileWriterTask& task) override
    {
        const auto* bytes = static_cast<const uint8_t*>(task.data->retrieve(int32_t(size_)));
        for (int64_t written = 0; written < size_;) {
            errno = 0;
            const size_t count = std::fwrite(bytes + written, 1, size_t(size_ - written), task.file);
            if (count == 0) {
                task.fail(errno != 0 ? errno : EIO);
                return false;
            }
            written += int64_t(count);
        }
        return true;
    }

private:
    int64_t size_;
};

class SeekWriteRequest : public WriteRequest {
public:
    SeekWriteRequest(int32_t offset, int32_t whence, int32_t tag) : WriteRequest(tag), offset_(offset), whence_(whence)
    {
    }
    bool execute(BackgroundFileWriterTask& task) override
    {
        if (std::fseek(task.file, offset_, whence_) != 0) {
            task.fail(errno);
            return false;
        }
        return true;
    }

private:
    int32_t offset_;
    int32_t whence_;
};

class ChmodRequest : public WriteRequest {
public:
    ChmodRequest(int32_t mode, int32_t tag) : WriteRequest(tag), mode_(mode) {}
    bool execute(BackgroundFileWriterTask& task) override
    {
        task.doBackgroundChmod();
        return true;
    }

private:
    [[maybe_unused]] int32_t mode_;
};

} // namespace

BackgroundFileWriterTask::~BackgroundFileWriterTask()
{
    if (!failed && data && data->remainingLength() > 0)
        OV_LOGF(Logging::Level::Error, nullptr,
                "BackgroundFileWriterTask::~BackgroundFileWriterTask: Still have %d bytes of buffered write data for "
                "\"%s\"\n",
                data->remainingLength(), pathObject ? pathObject->path().c_str() : "");
}

void BackgroundFileWriterTask::doBackgroundChmod()
{
    OV_LOGF(Logging::Level::Info, nullptr,
            "BackgroundFileWriterTask::doBackgroundChmod: Not supported (path = \"%s\")\n", pathObject->path().c_str());
}

void BackgroundFileWriterTask::doBackgroundTask(TaskManager& manager)
{
    if (!failed) {
        for (auto& request : requests) {
            request->position = int32_t(std::ftell(file));
            if (!request->execute(*this)) {
                failed = true;
                break;
            }
        }
    }
    // Every successful batch ends on the disk.
    if (!failed && std::fflush(file) != 0)
        fail(errno);
    if (!failed && ::fsync(::fileno(file)) != 0)
        fail(errno);
    // A stopping manager refuses the main-thread half.
    if (!manager.addMainThreadTask(this))
        dropped();
}

void BackgroundFileWriterTask::discard(TaskManager&)
{
    dropped();
}

void BackgroundFileWriterTask::dropped()
{
    fail(ECANCELED);
    if (writer)
        writer->onBatchDropped();
}

void BackgroundFileWriterTask::doMainThreadTask(TaskManager&)
{
    for (auto& request : requests) {
        // A failed batch reports none of its requests.
        if (!failed && writer && writer->listener())
            writer->listener()->onBackgroundFileWritingComplete(*writer, request->position, request->tag);
    }
    requests.clear();
    data.reset();
    // The writer may go with the last reference; keep it until the call ends.
    SmartPointer<BackgroundFileWriter> owner = writer;
    if (owner && owner->onBgTaskComplete(this, failed, errorCode))
        writer.reset();
}

BackgroundFileWriter::BackgroundFileWriter(TaskManager& taskManager) : taskManager_(&taskManager), buffer_(makeBuffer())
{
}

BackgroundFileWriter::~BackgroundFileWriter()
{
    if (!failed_ && buffer_->remainingLength() > 0)
        OV_LOGF(Logging::Level::Error, nullptr,
                "BackgroundFileWriter::~BackgroundFileWriter: Still have %d bytes of buffered write data for \"%s\"\n",
                buffer_->remainingLength(), path_.c_str());
    if (file_)
        std::fclose(file_);
}

bool BackgroundFileWriter::initWithPath(SmartPointer<BackgroundFilePath> pathObject, bool shouldOverwrite)
{
    pathObject_ = std::move(pathObject);
    path_ = pathObject_ ? pathObject_->path() : std::string();

    const auto openFile = [&]() -> bool {
        struct stat status {};
        const bool exists = ::stat(path_.c_str(), &status) == 0;
        if (!exists && errno != ENOENT) {
            const int error = errno;
            OV_LOGF(Logging::Level::Error, nullptr, "BackgroundFileWriter::openFile: Failed to stat \"%s\"\n",
                    path_.c_str());
            errno = error;
            return false;
        }
        if (exists && !shouldOverwrite) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "BackgroundFileWriter::openFile: Failed to write \"%s\", file already exists.\n", path_.c_str());
            errno = EEXIST;
            return false;
        }
        // Without leave to overwrite, create exclusively: a file that
        // appeared since the check is refused rather than truncated.
        file_ = ov_fopen(path_.c_str(), shouldOverwrite ? "w+b" : "w+bx");
        return file_ != nullptr;
    };

    if (pathObject_ && pathObject_->isValid() && openFile()) {
        idleTask_ = new BackgroundFileWriterTask(pathObject_, file_);
        return true;
    }
    const int error = errno;
    file_ = nullptr;
    OV_LOGF(Logging::Level::Error, nullptr,
            "BackgroundFileWriter::initWithPath: Failed to open file for writing: %s (shouldOverwrite: %s, "
            "shouldTruncate: %s)\n",
            path_.c_str(), shouldOverwrite ? "TRUE" : "FALSE", "TRUE");
    errorCode_ = error;
    return false;
}

void BackgroundFileWriter::reportDroppedBatch()
{
    if (batchDropped_.exchange(false, std::memory_order_acquire))
        onBgTaskComplete(nullptr, true, ECANCELED);
}

void BackgroundFileWriter::close()
{
    reportDroppedBatch();
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

std::string BackgroundFileWriter::errorString() const
{
    return systemText(errorCode_);
}

void BackgroundFileWriter::queueRequest(std::unique_ptr<WriteRequest> request)
{
    pendingRequests_.push_back(std::move(request));
    if (idleTask_)
        startTask();
}

void BackgroundFileWriter::addData(BinaryIStream& data, int32_t tag)
{
    reportDroppedBatch();
    if (failed_) {
        data.finish();
        return;
    }
    const int32_t size = data.remainingLength();
    buffer_->addBlob(data.retrieve(size), size);
    queueRequest(std::make_unique<WriteDataWriteRequest>(size, tag));
}

void BackgroundFileWriter::seek(int32_t offset, int32_t whence, int32_t tag)
{
    reportDroppedBatch();
    if (!failed_)
        queueRequest(std::make_unique<SeekWriteRequest>(offset, whence, tag));
}

void BackgroundFileWriter::chmod(int32_t mode, int32_t tag)
{
    reportDroppedBatch();
    if (!failed_)
        queueRequest(std::make_unique<ChmodRequest>(mode, tag));
}

bool BackgroundFileWriter::startTask()
{
    SmartPointer<BackgroundFileWriterTask> task = std::move(idleTask_);
    task->writer = this;
    task->requests.swap(pendingRequests_);
    task->data = std::move(buffer_);
    buffer_ = makeBuffer();
    if (taskManager_->addBackgroundTask(task, TaskManager::kDefaultPriority))
        return true;

    // A manager that is stopping would drop the batch without a word; the
    // requests in it are lost, so the writer reports itself failed.
    task->fail(ECANCELED);
    task->writer.reset();
    onBgTaskComplete(nullptr, true, ECANCELED);
    return false;
}

bool BackgroundFileWriter::onBgTaskComplete(SmartPointer<BackgroundFileWriterTask> task, bool failed, int32_t errorCode)
{
    if (failed) {
        OV_LOGF(Logging::Level::Error, nullptr, "BackgroundFileWriter::onBgTaskComplete: Got failure: %s\n",
                systemText(errorCode).c_str());
        failed_ = true;
        errorCode_ = errorCode;
        if (listener_)
            listener_->onBackgroundFileWritingError(*this);
        return true;
    }
    idleTask_ = std::move(task);
    if (pendingRequests_.empty())
        return true;
    return !startTask();
}
