/*
 * The constructor binds a listening socket on a loopback port chosen by the kernel, then starts
 * one background thread that polls it and answers connections one at a time until the destructor
 * raises the stop flag. For each connection the request is read up to the blank line, and its
 * target is recorded under the mutex and passed to the handler. The reply is then written with
 * Content-Length and Connection: close. Silent replies leave their sockets in held_, where only
 * the destructor closes them, so the client sees an accepted request that never gets an answer.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests of the web members: one thread, one request
// per connection, replies made by a handler from the request target.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct LoopbackReply {
    // The defaulted arguments let handlers return brace lists such as {404, "not here"} or {302,
    // "", headers}.
    LoopbackReply(int status_ = 200, std::string body_ = {},
                  std::vector<std::pair<std::string, std::string>> headers_ = {}, bool silent_ = false)
        : status(status_), body(std::move(body_)), headers(std::move(headers_)), silent(silent_)
    {
    }

    int status = 200;
    std::string body;
    // Extra header lines, written in order after the fixed status, Content-Length and Connection
    // lines.
    std::vector<std::pair<std::string, std::string>> headers;
    // Accept the request and never answer it.
    bool silent = false;
};

class LoopbackHTTPServer {
public:
    using Handler = std::function<LoopbackReply(const std::string& target)>;

    explicit LoopbackHTTPServer(Handler handler) : handler_(std::move(handler))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick any free port, and getsockname below reads back the one it
        // assigned.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The thread starts last, after listener_ and port_ are set, because serve() uses them at
        // once.
        thread_ = std::thread([this] { serve(); });
    }

    ~LoopbackHTTPServer()
    {
        stopping_ = true;
        // serve() checks the flag at least once per 20 ms poll, so the join returns soon; held_ is
        // touched only by the server thread, so it is closed after the join.
        thread_.join();
        for (int held : held_) ::close(held);
        ::close(listener_);
    }

    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    // "http://127.0.0.1:<port><target>"
    std::string url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(port_) + target; }
    int port() const { return port_; }

    // The request targets received so far, in order.
    std::vector<std::string> requests() const
    {
        // Copies under the lock because the server thread may be appending at the same time.
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve()
    {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            // Polling with a 20 ms timeout instead of blocking in accept lets the loop notice
            // stopping_ promptly; a timeout or error just starts the next round.
            if (::poll(&waiting, 1, 20) <= 0) continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            answer(connection);
        }
    }

    // Runs on the server thread, so a client that sends slowly holds up later connections for as
    // long as 2 s per read.
    void answer(int connection)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd waiting{connection, POLLIN, 0};
            // A 2 s quiet spell or a closed connection ends reading with whatever has arrived, so
            // a partial request still gets a reply; any body after the headers is ignored.
            if (::poll(&waiting, 1, 2000) <= 0) break;
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const std::size_t firstSpace = request.find(' ');
        const std::size_t secondSpace = request.find(' ', firstSpace + 1);
        // The target is the text between the first two spaces: "GET /hello HTTP/1.1" gives /hello.
        // With fewer than two spaces it is empty, and the handler sees an empty target.
        const std::string target = firstSpace == std::string::npos || secondSpace == std::string::npos
            ? std::string()
            : request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        {
            std::lock_guard lock(mutex_);
            // Recorded before the handler runs, so silent and unknown targets are listed too.
            requests_.push_back(target);
        }
        const LoopbackReply reply = handler_(target);
        if (reply.silent) {
            // Kept open on purpose, because closing it would give the client an end of stream
            // instead of a wait with no answer.
            held_.push_back(connection);
            return;
        }
        // The reason phrase is always "Reply", whatever the status.
        std::string text = "HTTP/1.1 " + std::to_string(reply.status) +
            " Reply\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers) text += name + ": " + value + "\r\n";
        text += "\r\n" + reply.body;
        std::size_t sent = 0;
        while (sent < text.size()) {
            // send may write only part of the text, so the loop resumes from the offset.
            // MSG_NOSIGNAL stops a client that has hung up from raising SIGPIPE, and any error
            // simply ends sending.
            const ssize_t done = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (done <= 0) break;
            sent += static_cast<std::size_t>(done);
        }
        ::close(connection);
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor writes it on the test thread while serve() reads it on the
    // server thread.
    std::atomic<bool> stopping_{false};
    std::vector<int> held_;
    // Mutable so that the const requests() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
