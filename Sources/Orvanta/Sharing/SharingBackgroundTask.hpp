#pragma once
// Blocking registry work off the GUI thread: `work` runs on the thread pool, `done` then runs on
// the GUI thread with its value or the exception it threw, unless `context` is gone by then.
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

#include <exception>
#include <optional>

template <typename Value> struct SharingOutcome {
    std::optional<Value> value;
    std::exception_ptr error;
};

template <typename Value, typename Work, typename Done> void runSharingTask(QObject* context, Work work, Done done)
{
    auto* watcher = new QFutureWatcher<SharingOutcome<Value>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        SharingOutcome<Value> outcome = watcher->result();
        watcher->deleteLater();
        done(std::move(outcome));
    });
    watcher->setFuture(QtConcurrent::run([work] {
        SharingOutcome<Value> outcome;
        try {
            outcome.value = work();
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    }));
}
