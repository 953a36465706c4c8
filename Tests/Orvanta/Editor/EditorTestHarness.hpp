/*
 * Sets up a real editor in a shown top-level window, with inputs bound to the harness's own
 * fields. A test changes a field and then calls editor->inputsChanged() so the editor reads it
 * again. Every write-back and callback is recorded in a counter or vector for the test to check.
 * The constructor shows the window, waits for it to be exposed and focuses the text view, so that
 * type() and key() send real key events to the view.
 */
#pragma once
// A real code editor in a shown top-level window, bound to plain values the way the main window
// binds it, with every callback recorded.
#include "Editor/BasicCodeEditorCoordinator.hpp"
#include "Editor/BasicCodeEditorHandle.hpp"
#include "Editor/BasicCodeEditorView.hpp"
#include "Editor/BasicCodeTextView.hpp"
#include "EditorServices/BasicStandardCompletionCatalogue.hpp"

#include "Editor/BasicCodeEditorCommandRouter.hpp"
#include "Editor/BasicEditorFindBar.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <vector>

struct EditorTestHarness {
    QString text;
    std::optional<QString> pendingSnippet;
    // The harness starts with the standard catalogue. Tests append entries and then call
    // inputsChanged.
    std::vector<BasicLibraryEntry> entries = BasicIntelliSense::standardEntries();
    std::set<int> breakpoints;
    std::vector<int> toggles;
    std::vector<std::pair<int, int>> cursorReports;
    std::vector<std::optional<BasicSignatureHelp>> signatureReports;
    // This counts writes back to `text`, so a test can prove the editor did not write.
    int textWrites = 0;
    // The editor is handed a pointer to this handle.
    BasicCodeEditorHandle handle;
    // Members are destroyed in reverse order, so the window, and with it the editor, goes before
    // the fields its lambdas capture.
    std::unique_ptr<QWidget> window;
    // The window owns this editor through the Qt parent it is given.
    BasicCodeEditorView* editor = nullptr;

    explicit EditorTestHarness(const QString& initialText = {}, QSize size = {900, 600}) : text(initialText)
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        BasicCodeEditorInputs inputs;
        inputs.text = {[this] { return text; },
                       [this](const QString& value) {
                           text = value;
                           ++textWrites;
                       }};
        inputs.pendingSnippet = {[this] { return pendingSnippet; },
                                 [this](const std::optional<QString>& value) { pendingSnippet = value; }};
        // The lambda returns a reference to `entries`, so entries pushed later are visible without
        // rebinding.
        inputs.completionEntries = [this]() -> const std::vector<BasicLibraryEntry>& { return entries; };
        inputs.editorHandle = &handle;
        inputs.breakpointLines = [this] { return breakpoints; };
        inputs.onBreakpointToggle = [this](int line) { toggles.push_back(line); };
        inputs.onCursorChange = [this](int line, int column) { cursorReports.emplace_back(line, column); };
        inputs.onSignatureHelpChange = [this](const std::optional<BasicSignatureHelp>& help) {
            signatureReports.push_back(help);
        };
        editor = new BasicCodeEditorView(std::move(inputs), window.get());
        layout->addWidget(editor);
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowExposed(window.get());
        // The view has to hold the focus for the router's focus tracking to work.
        view()->setFocus();
        QApplication::processEvents();
    }

    BasicCodeTextView* view() const { return editor->textView(); }
    BasicCodeEditorCoordinator* coordinator() const { return editor->coordinator(); }

    void setCaret(int offset)
    {
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(offset);
        view()->setTextCursor(cursor);
    }
    // Each character is sent to the view as its own press and release.
    void type(const QString& keys) { QTest::keyClicks(view(), keys); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view(), key, modifiers); }
};
