#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

class BinaryIStream;
class MemoryOStream;
class TaskManager;
class IBackgroundFileWriter;
class BackgroundFileWriterTask;
class WriteRequest;

// The owner's callbacks, on the main thread.
class BackgroundFileWriterListener {
public:
    virtual ~BackgroundFileWriterListener() = default;
    // A batch failed; the writer has failed for good.
    virtual void onBackgroundFileWritingError(IBackgroundFileWriter& writer) = 0;
    // One request of a successful batch, with the file position at which it
    // started and the caller's tag.
    virtual void onBackgroundFileWritingComplete(IBackgroundFileWriter& writer, int32_t position, int32_t tag) = 0;
};

// Writes one file without blocking the main thread. Every operation becomes
// a request; the data is copied at once. Requests run in order, in batches,
// on a worker of a TaskManager; each batch ends with the data flushed to the
// disk, and the listener then hears of every request of the batch (or of
// its failure) on the main thread. At most one batch is in flight, so the
// requests and the buffer change hands but are never shared.
//
// The reference count is atomic: a batch in flight keeps the writer alive
// and may let go of it on a worker.
class IBackgroundFileWriter : public SafeReferenceCountBase<StandardDeleter> {
public:
    virtual const std::string& path() const = 0;
    virtual void close() = 0;
    virtual void addData(BinaryIStream& data, int32_t tag) = 0;
    virtual void seek(int32_t offset, int32_t whence, int32_t tag) = 0;
    virtual void chmod(int32_t mode, int32_t tag) = 0;
    virtual void setListener(BackgroundFileWriterListener* listener) = 0;
    virtual bool hasFailed() const = 0;
    virtual std::string errorString() const = 0;
};

// The path of the file, checked before the writer touches the file system.
class BackgroundFilePath : public SafeReferenceCountBase<StandardDeleter> {
public:
    explicit BackgroundFilePath(std::string path) : path_(std::move(path)) {}
    virtual bool isValid() const { return true; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class BackgroundFileWriter : public IBackgroundFileWriter {
public:
    // Batches run on the manager's workers; it must outlive the writer.
    explicit BackgroundFileWriter(TaskManager& taskManager);
    ~BackgroundFileWriter() override;

    // Creates the file, or truncates it when shouldOverwrite allows. An
    // existing file is never touched without shouldOverwrite, even one that
    // appears after the check. On false errorString() tells why.
    bool initWithPath(SmartPointer<BackgroundFilePath> path, bool shouldOverwrite);

    const std::string& path() const override { return path_; }
    // Closes the file; only when no batch is in flight, and no request
    // follows.
    void close() override;
    // Appends everything left in data; the stream is left fully read.
    void addData(BinaryIStream& data, int32_t tag) override;
    // fseek semantics for offset and whence.
    void seek(int32_t offset, int32_t whence, int32_t tag) override;
    // Not supported here: logged, and completed with its tag.
    void chmod(int32_t mode, int32_t tag) override;
    void setListener(BackgroundFileWriterListener* listener) override { listener_ = listener; }
    BackgroundFileWriterListener* listener() const { return listener_; }
    bool hasFailed() const override { return failed_; }
    std::string errorString() const override;

    // Main thread, from the batch's completion: takes the task back and
    // starts the next batch when requests wait. True when the task should
    // let go of the writer.
    bool onBgTaskComplete(SmartPointer<BackgroundFileWriterTask> task, bool failed, int32_t errorCode);
    // Any thread: the batch in flight will never complete (its manager
    // dropped it). The writer reports it as a failed batch (ECANCELED) at
    // its next call on the main thread, so later requests fail visibly
    // instead of waiting for good.
    void onBatchDropped() { batchDropped_.store(true, std::memory_order_release); }

private:
    // Main thread: reports a dropped batch, once.
    void reportDroppedBatch();
    void queueRequest(std::unique_ptr<WriteRequest> request);
    // Hands the pending requests and buffer to the idle task; false when
    // the manager refused the batch (it is then reported as failed).
    bool startTask();

    TaskManager* taskManager_;
    std::string path_;
    SmartPointer<BackgroundFilePath> pathObject_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<MemoryOStream> buffer_;
    std::vector<std::unique_ptr<WriteRequest>> pendingRequests_;
    BackgroundFileWriterListener* listener_ = nullptr;
    bool failed_ = false;
    int32_t errorCode_ = 0;
    SmartPointer<BackgroundFileWriterTask> idleTask_;
    std::atomic<bool> batchDropped_{false};
};
