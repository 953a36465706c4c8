#pragma once
// Runs a function on the GUI thread and returns its result, for services that runtime threads
// call: directly when already there, else through a blocking hop (the GUI thread never waits on
// the caller). Without an application the fallback is returned.
#include <QCoreApplication>
#include <QThread>

template <typename Result, typename Body> Result callOnGuiThread(Result fallback, Body body)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        return fallback;
    }
    if (QThread::currentThread() == application->thread()) {
        return body();
    }
    Result result = fallback;
    QMetaObject::invokeMethod(
        application, [&result, &body] { result = body(); }, Qt::BlockingQueuedConnection);
    return result;
}
