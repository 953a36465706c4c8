#pragma once
// The one way broker work that touches the user interface reaches the GUI thread: run at once when
// already there (so it never waits on itself), else run there while the calling thread waits.
// The work's result is returned and its error rethrown unchanged.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>
#include <optional>
#include <type_traits>

namespace ORVCapabilityBrokerMainThread {
template <class Work> auto onMain(Work work) -> decltype(work())
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        return work();
    }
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
    if (failure) {
        std::rethrow_exception(failure);
    }
    if constexpr (!std::is_void_v<Result>) {
        return std::move(*result);
    }
}
} // namespace ORVCapabilityBrokerMainThread
