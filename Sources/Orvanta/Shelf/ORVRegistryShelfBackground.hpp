#pragma once
// Blocking work (a registry request, a package parse) on a worker thread of its own, with its
// outcome handed back to the GUI thread.
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

// `done` or `failed` (with the error's description) runs on the GUI thread after `work`, unless
// `context` is gone by then.
template <typename Result>
void orvRunInBackground(QObject* context, std::function<Result()> work, std::function<void(Result)> done,
                        std::function<void(const std::string&)> failed)
{
    QPointer<QObject> guard(context);
    std::thread([guard, work = std::move(work), done = std::move(done), failed = std::move(failed)]() mutable {
        std::optional<Result> result;
        std::string error;
        try {
            result.emplace(work());
        } catch (const std::exception& thrown) {
            error = thrown.what();
        }
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
        QMetaObject::invokeMethod(
            application,
            [guard, result = std::move(result), error = std::move(error), done = std::move(done),
             failed = std::move(failed)]() mutable {
                if (!guard) return;
                if (result) {
                    done(std::move(*result));
                } else {
                    failed(error);
                }
            },
            Qt::QueuedConnection);
    }).detach();
}
