/*
 * Starts a detached pthread with a chosen stack size. The name and the body travel on the heap to
 * a start routine that names the thread and then runs the body.
 */
#include "Foundation/BasicDetachedThread.hpp"

#include <pthread.h>

#include <memory>

namespace {

struct ThreadStart {
    std::string kernelName;
    std::function<void()> body;
};

void* runThread(void* argument)
{
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    // The kernel accepts at most 15 bytes of name, so longer names are cut to their first 15
    // bytes.
    pthread_setname_np(pthread_self(), start->kernelName.substr(0, 15).c_str());
    start->body();
    return nullptr;
}

} // namespace

bool BasicDetachedThread::start(const std::string& kernelName, std::size_t stackSize, std::function<void()> body)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool started = false;
    if (pthread_attr_setstacksize(&attributes, stackSize) == 0 &&
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0) {
        auto start = std::make_unique<ThreadStart>(ThreadStart{kernelName, std::move(body)});
        pthread_t thread;
        if (pthread_create(&thread, &attributes, runThread, start.get()) == 0) {
            // The new thread now owns the start record and frees it in runThread; when creation
            // fails, the unique_ptr frees it here instead.
            start.release();
            started = true;
        }
    }
    pthread_attr_destroy(&attributes);
    return started;
}
