/*
 * Lets tests block on results produced elsewhere without freezing Qt. waitFor pumps the event loop
 * in short slices until a predicate holds. onWorker builds on it, so a blocking call on another
 * thread can have its queued signals delivered to this thread while the test waits. The builders
 * return values with fixed fields that the tests compare against.
 */
#pragma once
// Helpers of the program window tests: waiting on the GUI thread, running a real program into
// the sessions on a worker thread, shapes and commands with the library's usual fields.
#include "Core/BasicExecutionDefaults.hpp"
#include "Core/BasicExecutionResult.hpp"
#include "Core/BasicGraphicsEvent.hpp"
#include "Core/BasicTextWindowEvent.hpp"
#include "Interpreter/BasicInterpreter.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <future>
#include <thread>

namespace RunTestSupport {

// Processes events until `done` holds or 20 s pass; false on time-out.
inline bool waitFor(const std::function<bool()>& done, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        // Each pass runs pending events for up to 10 ms, then qWait sleeps about 1 ms, so the
        // predicate is checked many times per second.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(1);
    }
    return true;
}

// Runs `body` on a worker thread while the GUI thread keeps processing events.
template <typename T> T onWorker(std::function<T()> body)
{
    // std::launch::async forces a new thread; the default policy could defer the body to get() and
    // run it here, with the event loop stalled.
    auto future = std::async(std::launch::async, std::move(body));
    // The boolean from waitFor is dropped: after 60 s, get() still blocks until the body returns.
    waitFor([&] { return future.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 60000);
    return future.get();
}

inline BasicRunParameters programParameters(std::string source)
{
    BasicRunParameters run;
    run.source = std::move(source);
    run.statementLimit = BasicExecutionDefaults::statementBudget;
    // Only the timeout is fixed, at 30 s; the budget and depth limit come from the interpreter
    // defaults, and each call gets its own cancellation token.
    run.executionTimeout = 30;
    run.subroutineDepthLimit = BasicExecutionDefaults::subroutineDepthLimit;
    run.sourceName = "Main.sb";
    run.cancellation = std::make_shared<BasicExecutionCancellation>();
    return run;
}

inline BasicGraphicsShape rectangleShape(std::string id, double x, double y, double width, double height)
{
    BasicGraphicsShape shape;
    shape.id = std::move(id);
    shape.kind = BasicGraphicsShape::Kind::rectangle;
    shape.x = x;
    shape.y = y;
    shape.width = width;
    shape.height = height;
    shape.fillColor = "SlateBlue";
    shape.strokeColor = "Black";
    shape.strokeWidth = 2;
    shape.fontName = "Arial";
    shape.fontSize = 12;
    return shape;
}

inline BasicGraphicsShape spriteShape(std::string id, std::string path, std::int64_t columns, std::int64_t rows,
                                      double intervalMilliseconds, bool repeats = true)
{
    // Starts from a 64 by 64 rectangle at the origin so the sprite keeps its colours and font,
    // then becomes an image.
    BasicGraphicsShape shape = rectangleShape(std::move(id), 0, 0, 64, 64);
    shape.kind = BasicGraphicsShape::Kind::image;
    shape.imagePath = std::move(path);
    shape.spriteColumns = columns;
    shape.spriteRows = rows;
    shape.spriteIntervalMilliseconds = intervalMilliseconds;
    shape.spriteRepeats = repeats;
    return shape;
}

inline BasicGraphicsCommand command(BasicGraphicsCommand::Kind kind, double x, double y, double width, double height,
                                    std::string pen, std::string brush, double penWidth = 1)
{
    BasicGraphicsCommand result;
    result.kind = kind;
    result.x = x;
    result.y = y;
    result.width = width;
    result.height = height;
    result.penColor = std::move(pen);
    result.brushColor = std::move(brush);
    result.penWidth = penWidth;
    result.fontName = "Arial";
    result.fontSize = 12;
    return result;
}

} // namespace RunTestSupport
