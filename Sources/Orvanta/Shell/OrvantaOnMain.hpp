#pragma once
// Runs a body on the GUI thread, directly when already there, and hands back its result; an
// error thrown by the body reaches the caller. Waits while the GUI thread runs it.
#include <QCoreApplication>
#include <QThread>

#include <exception>
#include <optional>
#include <type_traits>

template <class Body> auto onMain(Body body) -> decltype(body())
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        return body();
    }
    using Result = decltype(body());
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        application,
        [&] {
            try {
                if constexpr (std::is_void_v<Result>) {
                    body();
                    result = true;
                } else {
                    result = body();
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
