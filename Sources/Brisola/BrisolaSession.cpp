/*
 * Runs one library session on a worker thread with a 64 MiB stack; serve starts the worker, waits
 * for it and returns its status. The worker wraps the descriptor in a link, sends its hello with
 * the confinement list and requires the application's broker hello. It then hands each well-formed
 * call to a BrisolaHost until the link yields no more messages. A malformed message, an unknown
 * selector or a link error ends the loop with status 1. After the loop, the host is reset and the
 * link shut down.
 */
#include "BrisolaSession.hpp"

#include <cstdio>

#include <pthread.h>

#include "BrisolaHost.hpp"
#include "Packages/HostLink/BasicHostLink.hpp"

namespace BrisolaSession {

namespace {

// Provider calls run on one worker with a large stack, as the interpreter's do.
constexpr std::size_t workerStackBytes = 64u * 1024 * 1024;

void log(const std::string& line) { std::fprintf(stderr, "io.orvanta.orvanta Brisola: %s\n", line.c_str()); }

struct Work {
    int fd;
    const std::vector<std::string>* confinement;
    std::string packageRoot;
    // Starts at 1 and is overwritten only by the worker's run.
    int status = 1;
};

int run(int fd, const std::vector<std::string>& confinement, const std::string& packageRoot)
{
    BasicHostLink link(fd);
    try {
        link.send(BasicHostLinkFrame::hello(BasicHostLinkFrame::hostInterface, confinement));
    } catch (const BasicHostLinkError& error) {
        log(error.what());
        return 1;
    }
    const auto peerHello = link.nextMessage();
    // No message before the hello means the peer closed: 0 when the link closed cleanly, 1 when it
    // broke.
    if (!peerHello) return link.broken() ? 1 : 0;
    if (!BasicHostLinkFrame::isHello(*peerHello, BasicHostLinkFrame::brokerInterface)) {
        log("the application did not expose the broker interface; closing the link.");
        return 1;
    }
    BrisolaHost host(link, packageRoot);
    int status = 0;
    while (const auto message = link.nextMessage()) {
        const auto type = message->find("t");
        const auto id = message->find("id");
        // A call needs "t" equal to "call", an integer "id" and a string "m"; anything else is
        // treated as a protocol breach.
        if (type == message->end() || *type != "call" || id == message->end() || !id->is_number_integer() ||
            !message->contains("m") || !(*message)["m"].is_string()) {
            log("a malformed message arrived; closing the link.");
            status = 1;
            break;
        }
        try {
            if (!host.serve(*message)) {
                log("an unknown selector arrived; closing the link.");
                status = 1;
                break;
            }
        } catch (const BasicHostLinkError& error) {
            log(error.what());
            status = 1;
            break;
        }
    }
    // A link that breaks mid-read also ends the loop with an empty message, so this turns that
    // quiet exit into status 1.
    if (link.broken()) status = 1;
    host.reset(); // releases the providers and deletes the session's package folders
    link.shutdown();
    return status;
}

} // namespace

int serve(int fd, const std::vector<std::string>& confinement, const std::string& packageRoot)
{
    // Work lives on this frame, which outlives the worker because serve joins it before returning.
    Work work{fd, &confinement, packageRoot};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, workerStackBytes);
    pthread_t worker;
    // A lambda without captures converts to the plain function pointer that pthread_create takes.
    const auto body = [](void* argument) -> void* {
        auto* job = static_cast<Work*>(argument);
        job->status = run(job->fd, *job->confinement, job->packageRoot);
        return nullptr;
    };
    if (pthread_create(&worker, &attributes, body, &work) != 0) {
        pthread_attr_destroy(&attributes);
        log("the worker could not be started.");
        return 1;
    }
    pthread_attr_destroy(&attributes);
    // The worker's status is read only after the join, so no other synchronisation is needed.
    pthread_join(worker, nullptr);
    return work.status;
}

} // namespace BrisolaSession
