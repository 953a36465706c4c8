/*
 * Keeps a running program's console as a grid of coloured character cells, and passes text and
 * input lines between the interpreter's thread and the GUI thread. handle() queues events under
 * eventQueueLock_ from any thread and schedules one coalesced flush. flushQueuedEvents() then
 * applies the batch on the GUI thread through apply(), which writes, reconfigures, clears, shows
 * or hides, and afterwards emits one signal per kind of change. read() makes two blocking hops to
 * the GUI thread and parks the calling thread on a semaphore between them, which submitInput() or
 * cancelPendingInput() releases. rows_ always holds at least one row, and every run's style
 * indexes styles_.
 */
#include "Run/TextWindowSession.hpp"

#include "Foundation/BasicUnicode.hpp"
#include "Run/ProgramColor.hpp"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>

// A cell's bytes lie between the previous cell's end (0 for the first cell) and its own end; with
// cellEnds {1, 3, 4}, cell 1 is bytes 1 up to 3 of text. index must be below cellCount().
std::string_view TextWindowSession::Row::cell(std::size_t index) const
{
    const std::uint32_t start = index == 0 ? 0 : cellEnds[index - 1];
    return std::string_view(text).substr(start, cellEnds[index] - start);
}

TextWindowSession::TextWindowSession(QObject* parent) : QObject(parent) { resetGrid(); }

TextWindowSession::~TextWindowSession()
{
    // A reader still waiting must not sleep forever on a semaphore that is going away.
    if (inputSemaphore_) inputSemaphore_->release();
}

QColor TextWindowSession::color(std::string_view text) { return ProgramColor::parse(text, QColor(255, 255, 255)); }

void TextWindowSession::handle(const BasicTextWindowEvent& event)
{
    {
        std::lock_guard lock(eventQueueLock_);
        queuedEvents_.push_back(event);
        // Only the event that finds no flush pending schedules one; later events join the queue
        // and are applied by that same flush.
        if (flushScheduled_) return;
        flushScheduled_ = true;
    }
    scheduleFlush();
}

void TextWindowSession::scheduleFlush()
{
    // Timers belong to the GUI thread: hop there first, then wait out the frame.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Events arriving during these 16 ms land in queuedEvents_ and are applied together by
            // this single flush.
            QTimer::singleShot(frameCoalescingMilliseconds, Qt::PreciseTimer, this, [this] { flushQueuedEvents(); });
        },
        Qt::QueuedConnection);
}

// read(), submitInput() and clearOutput() also call this directly so pending output lands first;
// the timer's later call then finds an empty batch and returns.
void TextWindowSession::flushQueuedEvents()
{
    std::vector<BasicTextWindowEvent> batch;
    {
        std::lock_guard lock(eventQueueLock_);
        batch.swap(queuedEvents_);
        // flushScheduled_ is cleared under the same lock as the swap, so an event arriving during
        // apply() schedules a fresh flush rather than waiting in the queue.
        flushScheduled_ = false;
    }
    if (batch.empty()) return;
    // The snapshots let a batch of many events emit configurationChanged and visibilityChanged at
    // most once, and only when the end state differs; outputChanged fires for any non-empty batch.
    const BasicTextWindowConfiguration before = configuration_;
    const bool wasVisible = isVisible_;
    for (const BasicTextWindowEvent& event : batch) apply(event);
    emit outputChanged();
    if (!(before == configuration_)) emit configurationChanged();
    if (wasVisible != isVisible_) emit visibilityChanged();
}

void TextWindowSession::apply(const BasicTextWindowEvent& event)
{
    if (const auto* write = std::get_if<BasicTextWindowEvent::Write>(&event.value)) {
        writeToBuffer(write->text);
    } else if (const auto* configure = std::get_if<BasicTextWindowEvent::Configure>(&event.value)) {
        // The interpreter's stored cursor only changes when the program places it; any other
        // change would pull the cursor back over text written since.
        const std::int64_t left = configuration_.cursorLeft;
        const std::int64_t top = configuration_.cursorTop;
        configuration_ = configure->configuration;
        if (!configure->movesCursor) {
            configuration_.cursorLeft = left;
            configuration_.cursorTop = top;
        }
        // A configured cursor may lie outside 0..maximumCursor; clamping it also grows rows_ so
        // the cursor's row exists.
        ensureCursorPosition();
    } else if (std::holds_alternative<BasicTextWindowEvent::Clear>(event.value)) {
        resetGrid();
        configuration_.cursorLeft = 0;
        configuration_.cursorTop = 0;
    } else if (std::holds_alternative<BasicTextWindowEvent::Show>(event.value)) {
        isVisible_ = true;
    } else if (std::holds_alternative<BasicTextWindowEvent::Hide>(event.value)) {
        isVisible_ = false;
    }
}

// Steps through text with the grapheme cursor's characterEnd(), and each piece fills one cell. A
// line feed moves to column 0 of the next row, a carriage return to column 0 of the same row, and
// a tab pads with blanks.
void TextWindowSession::writeToBuffer(std::string_view text)
{
    ensureCursorPosition();
    BasicUnicode::GraphemeCursor cursor(text);
    std::size_t offset = 0;
    while (offset < text.size()) {
        const std::size_t end = cursor.characterEnd(offset);
        const std::string_view character = text.substr(offset, end - offset);
        offset = end;
        if (character == "\n") {
            configuration_.cursorTop += 1;
            configuration_.cursorLeft = 0;
            ensureCursorPosition();
        } else if (character == "\r") {
            configuration_.cursorLeft = 0;
        } else if (character == "\t") {
            // Column 5 gives target 8, so three blanks are written; column 8 gives target 12.
            const std::int64_t column = configuration_.cursorLeft;
            // The last column has no stop after it: a tab there writes one blank.
            const std::int64_t target = std::min(column / 4 * 4 + 4, maximumCursor + 1);
            while (configuration_.cursorLeft < target) writeCharacter(" ");
        } else {
            writeCharacter(character);
        }
    }
}

// Interns the current pair of colour texts: the first use appends a CellStyle with both colours
// parsed once, and later uses return the same index. For example, the first pair gets 0, a new
// pair gets 1, and the first pair again gets 0.
std::uint32_t TextWindowSession::currentStyle()
{
    auto key = std::make_pair(configuration_.foregroundColor, configuration_.backgroundColor);
    const auto found = styleIndex_.find(key);
    if (found != styleIndex_.end()) return found->second;
    const auto index = static_cast<std::uint32_t>(styles_.size());
    styles_.push_back({key.first, key.second, color(key.first), color(key.second)});
    styleIndex_.emplace(std::move(key), index);
    return index;
}

// Needs cell < row.cellCount() and a non-empty runs whose first run starts at cell 0, which
// writeCharacter's append guarantees; upper_bound minus one then finds the run holding cell.
void TextWindowSession::setCellStyle(Row& row, std::uint32_t cell, std::uint32_t style)
{
    auto runs = row.runs;
    // Expand to one style per cell around `cell`, then merge equal neighbours.
    auto it = std::upper_bound(runs.begin(), runs.end(), cell,
                               [](std::uint32_t value, const Run& run) { return value < run.firstCell; });
    const std::size_t index = static_cast<std::size_t>(it - runs.begin()) - 1;
    if (runs[index].style == style) return;
    const std::uint32_t runEnd =
        index + 1 < runs.size() ? runs[index + 1].firstCell : static_cast<std::uint32_t>(row.cellCount());
    // Example: runs {0:A, 5:B} over 8 cells with cell 2 set to C gives index 0 and runEnd 5. The
    // replacement is {0:A, 2:C, 3:A}, so runs becomes {0:A, 2:C, 3:A, 5:B}.
    std::vector<Run> replacement;
    if (runs[index].firstCell < cell) replacement.push_back({runs[index].firstCell, runs[index].style});
    replacement.push_back({cell, style});
    if (cell + 1 < runEnd) replacement.push_back({cell + 1, runs[index].style});
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(index));
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(index), replacement.begin(), replacement.end());
    std::vector<Run> merged;
    merged.reserve(runs.size());
    // Keeps the first of adjacent runs sharing a style: setting cell 4 to B in {0:A, 5:B} yields
    // {0:A, 4:B, 5:B}, which merges to {0:A, 4:B}.
    for (const Run& run : runs) {
        if (!merged.empty() && merged.back().style == run.style) continue;
        merged.push_back(run);
    }
    row.runs = std::move(merged);
}

// Advances cursorLeft by one after each cell, so it can reach maximumCursor + 1; the next
// ensureCursorPosition() clamps it back, and later writes overwrite the last column.
void TextWindowSession::writeCharacter(std::string_view character)
{
    ensureCursorPosition();
    Row& row = rows_[static_cast<std::size_t>(configuration_.cursorTop)];
    const auto column = static_cast<std::uint32_t>(configuration_.cursorLeft);
    const std::uint32_t style = currentStyle();
    // Extends the last run when it already has the current style, otherwise starts a new run at
    // the appended cell.
    const auto append = [&](std::string_view text) {
        if (row.runs.empty() || row.runs.back().style != style)
            row.runs.push_back({static_cast<std::uint32_t>(row.cellCount()), style});
        row.text.append(text);
        row.cellEnds.push_back(static_cast<std::uint32_t>(row.text.size()));
    };
    while (row.cellCount() < column) append(" ");
    // Cells before the column are padded with blanks in the current style: writing at column 5 of
    // a 2-cell row adds 3 blanks, then the character.
    if (row.cellCount() == column) {
        append(character);
    } else {
        const std::uint32_t start = column == 0 ? 0 : row.cellEnds[column - 1];
        const std::uint32_t end = row.cellEnds[column];
        row.text.replace(start, end - start, character);
        // The new character may take a different number of bytes; every cell end from column on
        // shifts by the difference, for example +1 when a one-byte cell becomes two bytes.
        const auto delta = static_cast<std::int64_t>(character.size()) - static_cast<std::int64_t>(end - start);
        if (delta != 0) {
            for (std::size_t i = column; i < row.cellEnds.size(); ++i)
                row.cellEnds[i] = static_cast<std::uint32_t>(static_cast<std::int64_t>(row.cellEnds[i]) + delta);
        }
        // Only an overwrite needs a run split; append already styled new cells.
        setCellStyle(row, column, style);
    }
    configuration_.cursorLeft += 1;
}

void TextWindowSession::ensureCursorPosition()
{
    // Columns are not padded here; writeCharacter fills them when text reaches the column.
    configuration_.cursorTop = std::clamp<std::int64_t>(configuration_.cursorTop, 0, maximumCursor);
    configuration_.cursorLeft = std::clamp<std::int64_t>(configuration_.cursorLeft, 0, maximumCursor);
    if (rows_.size() <= static_cast<std::size_t>(configuration_.cursorTop))
        rows_.resize(static_cast<std::size_t>(configuration_.cursorTop) + 1);
}

void TextWindowSession::resetGrid()
{
    // Leaves exactly one empty row, which hasOutput() (via front()) and outputLineCount() rely on;
    // shrink_to_fit frees the old rows' storage.
    rows_.clear();
    rows_.shrink_to_fit();
    rows_.emplace_back();
}

QString TextWindowSession::output() const
{
    std::string text;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (i) text += '\n';
        text += rows_[i].text;
    }
    return QString::fromStdString(text);
}

std::optional<std::string> TextWindowSession::read(const std::string& prompt,
                                                   std::shared_ptr<BasicExecutionCancellation> cancellation)
{
    if (QThread::currentThread() == thread()) return std::nullopt; // the GUI thread never waits on itself
    if (cancellation && cancellation->isCancelled()) return std::nullopt;
    // This local holds the semaphore as well as inputSemaphore_, so acquire() below keeps it alive
    // whatever happens to the member.
    auto semaphore = std::make_shared<std::binary_semaphore>(0);
    bool waiting = false;
    // Because the connection is blocking, this thread waits until the GUI thread has run the
    // lambda, which lets it capture locals by reference.
    QMetaObject::invokeMethod(
        this,
        [&] {
            flushQueuedEvents();
            // A Stop that came before this hop could not see a wait to cancel.
            if (cancellation && cancellation->isCancelled()) return;
            if (!prompt.empty()) {
                writeToBuffer(prompt);
                emit outputChanged();
            }
            inputDraft_.clear();
            inputSemaphore_ = semaphore;
            submittedInput_.reset();
            isWaitingForInput_ = true;
            waiting = true;
            emit inputStateChanged();
        },
        Qt::BlockingQueuedConnection);
    // waiting stays false when the GUI thread saw cancellation, so no wait was set up.
    if (!waiting) return std::nullopt;
    // submitInput() releases this with a line stored, cancelPendingInput() with submittedInput_
    // empty, which is returned as nothing.
    semaphore->acquire();
    std::optional<std::string> result;
    QMetaObject::invokeMethod(
        this,
        [&] {
            // The second hop reads the answer and clears the waiting state on the GUI thread,
            // where these members are used.
            result = submittedInput_;
            submittedInput_.reset();
            inputSemaphore_.reset();
            isWaitingForInput_ = false;
            inputDraft_.clear();
            emit inputStateChanged();
        },
        Qt::BlockingQueuedConnection);
    return result;
}

void TextWindowSession::submitInput()
{
    flushQueuedEvents();
    const std::string line = inputDraft_.toStdString();
    // Echoes the typed line and a line feed after any pending output, then stores the line for
    // read() and wakes it.
    writeToBuffer(line + "\n");
    emit outputChanged();
    submittedInput_ = line;
    isWaitingForInput_ = false;
    if (inputSemaphore_) inputSemaphore_->release();
    emit inputStateChanged();
}

void TextWindowSession::cancelPendingInput()
{
    // Does nothing unless a read is waiting.
    if (!isWaitingForInput_) return;
    submittedInput_.reset();
    isWaitingForInput_ = false;
    if (inputSemaphore_) inputSemaphore_->release();
    emit inputStateChanged();
}

void TextWindowSession::setInputDraft(const QString& draft) { inputDraft_ = draft; }

void TextWindowSession::beginProgram()
{
    // Queued events from the previous run are discarded, not flushed. Styles are cleared together
    // with the rows that referred to them, and all four signals fire so views resync.
    const auto reset = [this] {
        {
            std::lock_guard lock(eventQueueLock_);
            queuedEvents_.clear();
            flushScheduled_ = false;
        }
        resetGrid();
        styles_.clear();
        styleIndex_.clear();
        configuration_ = BasicTextWindowConfiguration();
        isVisible_ = true;
        inputDraft_.clear();
        isWaitingForInput_ = false;
        inputSemaphore_.reset();
        submittedInput_.reset();
        emit outputChanged();
        emit configurationChanged();
        emit visibilityChanged();
        emit inputStateChanged();
    };
    // A caller on another thread blocks until the reset is done.
    if (QThread::currentThread() == thread())
        reset();
    else
        QMetaObject::invokeMethod(this, reset, Qt::BlockingQueuedConnection);
}

void TextWindowSession::clearOutput()
{
    // Pending writes are applied before clearing, so text queued earlier does not reappear after
    // the clear.
    flushQueuedEvents();
    resetGrid();
    configuration_.cursorLeft = 0;
    configuration_.cursorTop = 0;
    emit outputChanged();
}
