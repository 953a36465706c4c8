#pragma once
// Runs work on the GUI thread for callers on other threads (runtime threads, the capability
// broker): directly when already there, so it never waits on itself, else through a blocking hop
// while the caller waits (the GUI thread never waits on the caller). The result is returned and
// an error thrown by the work is rethrown in the caller.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>
#include <optional>
#include <type_traits>

template <class Work> auto onGuiThread(Work work) -> decltype(work())
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) return work();
    using Result = decltype(work());
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        application,
        [&] {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                    result = true;
                } else {
                    result = work();
                }
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<Result>) return std::move(*result);
}

// The same for services that answer `fallback` when there is no application at all.
template <typename Result, typename Body> Result callOnGuiThread(Result fallback, Body body)
{
    if (!QCoreApplication::instance()) return fallback;
    return onGuiThread(body);
}
