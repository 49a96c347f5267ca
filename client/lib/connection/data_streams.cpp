#include "connection/data_streams.h"

#include "connection/interface_tables.h"
#include "connection/internal/wire.h"
#include "cstdmf/log.h"
#include "entitydef/packed_length.h"
#include "network/bundle.h"

namespace OV {
namespace {

uint16_t s_nextStreamID = 1;

} // namespace

StreamLimits& streamLimits()
{
    static StreamLimits limits;
    return limits;
}

StringDataOStream::StringDataOStream(uint16_t id, std::string data, std::string description)
    : id_(id), data_(std::move(data)), description_(std::move(description)),
      reader_(data_.data(), static_cast<int32_t>(data_.size()))
{
}

int32_t StringDataOStream::sendStep(Mercury::Bundle& bundle, int32_t& budget)
{
    const MessageInterface baseApp = BaseAppExtInterface::table();
    if (!headerSent_) {
        const Mercury::InterfaceElement& header = baseApp[BaseAppExtInterface::streamDataHeader];
        budget -= static_cast<int32_t>(description_.size()) + 3 + header.headerSize();
        bundle.startMessage(header, Mercury::RELIABLE_DRIVER);
        wire::put(bundle, id_);
        writePackedString(bundle, description_);
        headerSent_ = true;
        if (budget <= 0)
            return 0;
    }
    if (isFinished())
        return 0;
    const Mercury::InterfaceElement& fragment = baseApp[BaseAppExtInterface::streamDataFragment];
    budget -= fragment.headerSize() + 8;
    if (budget <= 0)
        return 0;
    const int32_t n = std::min(reader_.remainingLength(), budget);
    budget -= n;
    bundle.startMessage(fragment, Mercury::RELIABLE_DRIVER);
    wire::put(bundle, id_);
    wire::put(bundle, sequence_++);
    const void* bytes = reader_.retrieve(n);
    wire::put(bundle, static_cast<uint8_t>(isFinished() ? 1 : 0));
    bundle.addBlob(bytes, n);
    return n;
}

void SendingCallbacks::trigger(SendingStreamHandler* handler) const
{
    if (handler == nullptr) {
        OV_LOGF(Logging::Level::Error, "Connection",
                "SendingCallbacks::triggerCallbacks ServerConnection::pSendingStreamHandler is not set\n");
        return;
    }
    for (uint16_t id : started)
        handler->onSendingStreamStart(id);
    for (const auto& [id, completed] : ended) {
        if (completed)
            handler->onSendingStreamComplete(id);
        else
            handler->onSendingStreamAbort(id);
    }
}

uint16_t DataStreamScheduler::takeStreamID()
{
    const uint16_t id = s_nextStreamID == 0xFFFF || s_nextStreamID == 0 ? 1 : s_nextStreamID;
    s_nextStreamID = static_cast<uint16_t>(id + 1);
    return id;
}

void DataStreamScheduler::nextStreamID(uint16_t id)
{
    s_nextStreamID = id;
}

StringDataOStream* DataStreamScheduler::createStringStream(uint32_t sizeLimit, std::string data,
                                                           std::string description, std::string& error)
{
    if (data.empty()) {
        error = "Stream must not be empty";
        return nullptr;
    }
    if (data.size() + description.size() > sizeLimit) {
        error = "Stream size is too big. must not exceed " + std::to_string(sizeLimit);
        return nullptr;
    }
    if (description.size() >= 255) {
        error = "Description must be 254 chars or less";
        return nullptr;
    }
    const uint16_t id = takeStreamID();
    auto stream = std::make_unique<StringDataOStream>(id, std::move(data), std::move(description));
    StringDataOStream* result = stream.get();
    if (!push_back(std::move(stream))) {
        error = "Failed to schedule stream with ID " + std::to_string(id);
        return nullptr;
    }
    return result;
}

bool DataStreamScheduler::push_back(std::unique_ptr<StringDataOStream> stream)
{
    if (streams_.size() >= kMaxStreams) {
        OV_LOGF(Logging::Level::Error, "Other",
                "DataStreamScheduler::push_back: Limit of concurrent streams reached (%d)\n",
                static_cast<int>(kMaxStreams));
        return false;
    }
    streams_.push_back(std::move(stream));
    return true;
}

int32_t DataStreamScheduler::sendData(Mercury::Bundle& bundle, int32_t& budget, SendingCallbacks& events)
{
    int32_t total = 0;
    for (auto at = streams_.begin(); at != streams_.end() && budget > 0;) {
        StringDataOStream& stream = **at;
        const bool hadHeader = stream.headerSent();
        total += stream.sendStep(bundle, budget);
        if (!hadHeader && stream.headerSent())
            events.started.push_back(stream.id());
        if (stream.isFinished()) {
            events.ended.emplace_back(stream.id(), true);
            at = streams_.erase(at);
        } else {
            ++at;
        }
    }
    totalBytesSent_ += static_cast<uint64_t>(total);
    return total;
}

void DataStreamScheduler::abortAll(SendingCallbacks& events)
{
    for (auto& stream : streams_) {
        events.ended.emplace_back(stream->id(), false);
        stream->close();
    }
    streams_.clear();
}

void Downloads::onHeader(BinaryIStream& data)
{
    const auto id = wire::get<uint16_t>(data);
    auto [at, inserted] = downloads_.try_emplace(id);
    if (!inserted) {
        OV_LOGF(Logging::Level::Error, "Connection",
                "ServerConnection::resourceHeader: Collision between new and existing download IDs (%hu), download "
                "will be corrupted\n",
                id);
        data.finish();
        return;
    }
    std::string_view description;
    readPackedString(data, description);
    at->second.description = std::string(description);
    data.finish();
}

std::optional<Downloads::Completed> Downloads::onFragment(BinaryIStream& data)
{
    const auto id = wire::get<uint16_t>(data);
    wire::get<uint8_t>(data); // the sequence byte: pieces join in arrival order
    const auto flag = wire::get<uint8_t>(data);
    const int32_t n = std::max(0, data.remainingLength());
    const auto* bytes = static_cast<const char*>(data.retrieve(n));
    data.finish();
    Download& download = downloads_[id];
    // An endless download would hold memory without bound: dropped.
    if (download.data.size() + static_cast<size_t>(n) > cap_ || held_ + static_cast<size_t>(n) > cap_) {
        OV_LOGF(Logging::Level::Error, "Connection",
                "ServerConnection::resourceFragment: Dropping download %hu: more than %zu bytes\n", id, cap_);
        held_ -= download.data.size();
        downloads_.erase(id);
        return std::nullopt;
    }
    if (bytes != nullptr)
        download.data.append(bytes, static_cast<size_t>(n));
    held_ += static_cast<size_t>(n);
    if (flag == 1)
        download.final = true;
    if (!download.final || !download.description)
        return std::nullopt;
    Completed completed{id, std::move(*download.description), std::move(download.data)};
    held_ -= completed.data.size();
    downloads_.erase(id);
    return completed;
}

void Downloads::clear()
{
    downloads_.clear();
    held_ = 0;
}

} // namespace OV
