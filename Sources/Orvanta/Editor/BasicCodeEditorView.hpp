#pragma once
// The code editor the main window shows: the text view with its gutter, colouring, guides,
// completion list, carets and find bar, kept in step with the window's inputs.
#include "Editor/BasicCodeEditor.hpp"
#include "Editor/BasicFilePathPicker.hpp"

class BasicCodeEditorCoordinator;
class BasicCodeTextView;
class BasicEditorFindBar;
class BasicSyntaxHighlighter;

class BasicCodeEditorView : public BasicCodeEditor {
    Q_OBJECT
public:
    BasicCodeEditorView(BasicCodeEditorInputs inputs, QWidget* parent);
    ~BasicCodeEditorView() override;

    void inputsChanged() override;

    BasicCodeTextView* textView() const { return textView_; }
    BasicCodeEditorCoordinator* coordinator() const { return coordinator_; }
    BasicSyntaxHighlighter* highlighter() const { return highlighter_; }
    BasicEditorFindBar* findBar() const { return findBar_; }
    // Replaces the file dialog of the path picker (tests).
    void setPathChooser(BasicFilePathPicker::Chooser chooser);

    // CR LF and lone CR become LF, as the editor keeps its text.
    static QString withLineFeeds(const QString& text);

private:
    void textDidChange();
    void selectionDidChange();
    void copyBreakpoints();
    void copyCompletionEntries();
    void insertPendingSnippet();

    BasicCodeTextView* textView_;
    BasicCodeEditorCoordinator* coordinator_;
    BasicSyntaxHighlighter* highlighter_;
    BasicEditorFindBar* findBar_;
    bool applyingInput_ = false;
};
