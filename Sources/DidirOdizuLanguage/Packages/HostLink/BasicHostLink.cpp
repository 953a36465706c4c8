/*
 * Carries framed JSON messages over the link's socket from two sides. The reader thread started by
 * the constructor decodes frames and routes them: a reply fills the Pending box of the call with
 * the same id, and any other message is queued for `nextMessage`. All waiting happens on
 * `changed_` under `lock_`, while writes take the separate `writeLock_`, so a slow send never
 * stalls the reader. When reading stops, `end` marks the link ended, fails every waiting call and
 * wakes every waiter. The destructor shuts the socket down so the blocking read returns, joins the
 * reader, and only then closes the descriptor.
 */
#include "Packages/HostLink/BasicHostLink.hpp"

#include <sys/socket.h>
#include <unistd.h>

// `reader_` is declared after every other member, so the thread starts only once the maps, mutexes
// and `fd_` exist.
BasicHostLink::BasicHostLink(int fd) : fd_(fd), reader_([this] { readLoop(); }) { }

// The reader is blocked in read, and shutdown makes that read return end of file so join can
// finish. Closing waits until after the join so the descriptor number cannot be reused while the
// reader still uses it.
BasicHostLink::~BasicHostLink()
{
    shutdown();
    if (reader_.joinable()) reader_.join();
    ::close(fd_);
}

void BasicHostLink::shutdown() { ::shutdown(fd_, SHUT_RDWR); }

bool BasicHostLink::broken()
{
    std::lock_guard guard(lock_);
    return broken_;
}

// The lock keeps frames from different threads from interleaving on the socket; a failed write
// throws BasicHostLinkError to the caller.
void BasicHostLink::send(const nlohmann::json& message)
{
    std::lock_guard guard(writeLock_);
    BasicHostLinkFrame::write(fd_, message);
}

void BasicHostLink::reply(const nlohmann::json& id, nlohmann::json results)
{
    send({{"t", "reply"}, {"id", id}, {"r", std::move(results)}});
}

// The call is registered before it is sent because the reply can arrive before send returns. Ids
// start at 1 and only grow; a failed send removes the entry again.
std::optional<nlohmann::json> BasicHostLink::call(std::string_view selector, nlohmann::json arguments,
                                                  std::chrono::milliseconds wait)
{
    auto box = std::make_shared<Pending>();
    std::int64_t id = 0;
    {
        std::lock_guard guard(lock_);
        if (ended_) throw BasicHostLinkError("The host link has ended.");
        id = nextID_++;
        pending_.emplace(id, box);
    }
    try {
        send({{"t", "call"}, {"id", id}, {"m", selector}, {"a", std::move(arguments)}});
    } catch (...) {
        std::lock_guard guard(lock_);
        pending_.erase(id);
        throw;
    }
    std::unique_lock guard(lock_);
    // Results are checked before `ended`, so a reply that came just before the link ended is still
    // returned.
    changed_.wait_for(guard, wait, [&] { return box->results.has_value() || box->ended; });
    pending_.erase(id); // a later reply finds no one waiting and is dropped
    if (box->results) return std::move(box->results);
    if (box->ended) throw BasicHostLinkError("The host link has ended.");
    return std::nullopt;
}

// Messages already queued are still handed out after the link ends; none comes back only once the
// queue is empty and the link has ended.
std::optional<nlohmann::json> BasicHostLink::nextMessage()
{
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return !incoming_.empty() || ended_; });
    if (incoming_.empty()) return std::nullopt;
    auto message = std::move(incoming_.front());
    incoming_.pop_front();
    return message;
}

std::optional<nlohmann::json> BasicHostLink::nextMessage(std::chrono::milliseconds wait)
{
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, wait, [&] { return !incoming_.empty() || ended_; });
    if (incoming_.empty()) return std::nullopt;
    auto message = std::move(incoming_.front());
    incoming_.pop_front();
    return message;
}

// Sets `ended_`, so later calls throw at once instead of waiting out their time.
void BasicHostLink::end()
{
    std::lock_guard guard(lock_);
    ended_ = true;
    for (auto& [id, box] : pending_) box->ended = true;
    changed_.notify_all();
}

// A reply without an integer id or without "r" marks the link broken and stops reading. A reply
// for an id no one waits on, or one already answered, is dropped. Every other type, hello
// included, is queued. The shutdown afterwards lets the peer see end of file even when reading
// stopped on a broken frame.
void BasicHostLink::readLoop()
{
    try {
        while (auto message = BasicHostLinkFrame::read(fd_)) {
            const auto type = message->find("t");
            if (type != message->end() && *type == "reply") {
                const auto id = message->find("id");
                const auto results = message->find("r");
                if (id == message->end() || !id->is_number_integer() || results == message->end()) {
                    std::lock_guard guard(lock_);
                    broken_ = true;
                    break;
                }
                std::lock_guard guard(lock_);
                const auto found = pending_.find(id->get<std::int64_t>());
                if (found != pending_.end() && !found->second->results) {
                    found->second->results = std::move(*results);
                    changed_.notify_all();
                }
                continue;
            }
            std::lock_guard guard(lock_);
            incoming_.push_back(std::move(*message));
            changed_.notify_all();
        }
    } catch (const BasicHostLinkError&) {
        std::lock_guard guard(lock_);
        broken_ = true; // a broken frame ends the link like end of file
    }
    ::shutdown(fd_, SHUT_RDWR);
    end();
}
