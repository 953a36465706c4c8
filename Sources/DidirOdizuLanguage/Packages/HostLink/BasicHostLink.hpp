#pragma once
// One end of the link between the application and a Brisola process, over a connected stream
// socket. A reader thread routes replies to the waiting calls by id and queues the peer's calls;
// writes go through one lock; end of file (or a broken frame) fails every pending call and ends
// the queue. A reply that comes after its call stopped waiting is dropped.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "Packages/HostLink/BasicHostLinkFrame.hpp"

class BasicHostLink {
public:
    // Takes ownership of the descriptor; the reader starts at once.
    explicit BasicHostLink(int fd);
    ~BasicHostLink();
    BasicHostLink(const BasicHostLink&) = delete;
    BasicHostLink& operator=(const BasicHostLink&) = delete;

    // Sends {"t":"call","id":…,"m":selector,"a":arguments} and waits for its reply's "r" list.
    // None when the wait ran out; throws BasicHostLinkError when the link ended first.
    std::optional<nlohmann::json> call(std::string_view selector, nlohmann::json arguments,
                                       std::chrono::milliseconds wait);
    // Answers a call of the peer.
    void reply(const nlohmann::json& id, nlohmann::json results);
    void send(const nlohmann::json& message);
    // The peer's next call or hello, waiting for it; none once the link has ended.
    std::optional<nlohmann::json> nextMessage();
    // The same, waiting at most `wait`; none when nothing came in time or the link has ended.
    std::optional<nlohmann::json> nextMessage(std::chrono::milliseconds wait);
    // Stops reading and writing (the peer sees end of file).
    void shutdown();
    // True once the link ended on a broken frame rather than at end of file.
    bool broken();

private:
    struct Pending {
        std::optional<nlohmann::json> results;
        bool ended = false;
    };

    void readLoop();
    void end();

    int fd_;
    std::mutex writeLock_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::map<std::int64_t, std::shared_ptr<Pending>> pending_;
    std::deque<nlohmann::json> incoming_;
    std::int64_t nextID_ = 1;
    bool ended_ = false;
    bool broken_ = false;
    std::thread reader_;
};
