#pragma once
// The console of a running program: a grid of coloured character cells with a cursor, fed by the
// interpreter's TextWindow events and asked for input lines. One per application, reused by
// every run. Everything but handle() and read() runs on the GUI thread.
#include "Core/BasicExecutionCancellation.hpp"
#include "Core/BasicTextWindowConfiguration.hpp"
#include "Core/BasicTextWindowEvent.hpp"

#include <QColor>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <utility>
#include <vector>

class TextWindowSession : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t maximumCursor = 100000;
    static constexpr int frameCoalescingMilliseconds = 16; // one flush per 1/60 s window

    // The colours a cell was written with, as the program gave them.
    struct CellStyle {
        std::string foreground;
        std::string background;
        QColor foregroundColor;
        QColor backgroundColor;
    };
    // Cells from `firstCell` up to the next run share one style.
    struct Run {
        std::uint32_t firstCell = 0;
        std::uint32_t style = 0;
    };
    // One grid row: its characters one after another, where each cell ends, and its colour runs.
    struct Row {
        std::string text;
        std::vector<std::uint32_t> cellEnds;
        std::vector<Run> runs;
        std::size_t cellCount() const { return cellEnds.size(); }
        std::string_view cell(std::size_t index) const;
    };

    explicit TextWindowSession(QObject* parent = nullptr);
    ~TextWindowSession() override;

    // Runtime thread (any thread): queues the event; the first one after a flush schedules the
    // next flush 1/60 s later.
    void handle(const BasicTextWindowEvent& event);
    // Runtime thread, never the GUI thread: prints the prompt and waits until a line is
    // submitted (returned without its line feed) or the wait is cancelled (nothing). Returns
    // nothing at once when `cancellation` is already set, also when it is set before the wait.
    std::optional<std::string> read(const std::string& prompt,
                                    std::shared_ptr<BasicExecutionCancellation> cancellation = nullptr);

    // GUI thread.
    void beginProgram();
    void cancelPendingInput();
    void submitInput();
    void clearOutput();
    void setInputDraft(const QString& draft);

    const QString& inputDraft() const { return inputDraft_; }
    bool isWaitingForInput() const { return isWaitingForInput_; }
    const BasicTextWindowConfiguration& configuration() const { return configuration_; }
    bool isVisible() const { return isVisible_; }
    int outputLineCount() const { return rows_.size() < 2 ? 1 : static_cast<int>(rows_.size()); }
    bool hasOutput() const { return rows_.size() > 1 || !rows_.front().text.empty(); }
    // The grid as plain text, rows joined by line feeds (built on each call).
    QString output() const;
    const std::vector<Row>& rows() const { return rows_; }
    const CellStyle& style(std::uint32_t index) const { return styles_[index]; }
    // Turns a colour text into a colour: malformed hexadecimal texts give white.
    static QColor color(std::string_view text);

signals:
    void outputChanged();
    void configurationChanged();
    void visibilityChanged();
    void inputStateChanged();

private:
    void scheduleFlush();
    void flushQueuedEvents();
    void apply(const BasicTextWindowEvent& event);
    void writeToBuffer(std::string_view text);
    void writeCharacter(std::string_view character);
    void ensureCursorPosition();
    void resetGrid();
    std::uint32_t currentStyle();
    static void setCellStyle(Row& row, std::uint32_t cell, std::uint32_t style);

    std::mutex eventQueueLock_;
    std::vector<BasicTextWindowEvent> queuedEvents_;
    bool flushScheduled_ = false;

    std::shared_ptr<std::binary_semaphore> inputSemaphore_;
    std::optional<std::string> submittedInput_;
    QString inputDraft_;
    bool isWaitingForInput_ = false;
    BasicTextWindowConfiguration configuration_;
    bool isVisible_ = true;

    std::vector<Row> rows_;
    std::vector<CellStyle> styles_;
    std::map<std::pair<std::string, std::string>, std::uint32_t> styleIndex_;
};
