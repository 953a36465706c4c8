#pragma once
// The behaviour behind one code editor view: the cursor and signature-help reports, the completion
// list, bracket pairing, the editor shortcuts, the caret commands and the path picker. It lives as
// long as its editor view; the text view reaches it only through callbacks.
#include "Editor/BasicCompletionListView.hpp"
#include "Editor/BasicFilePathPicker.hpp"
#include "EditorServices/BasicCompletionQuery.hpp"
#include "EditorServices/BasicLibraryEntry.hpp"
#include "EditorServices/BasicUTF16Range.hpp"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class BasicCodeEditorView;
class BasicCodeTextView;
class QKeyEvent;

class BasicCodeEditorCoordinator : public QObject {
    Q_OBJECT
public:
    explicit BasicCodeEditorCoordinator(BasicCodeEditorView* parent);
    ~BasicCodeEditorCoordinator() override;

    void attach(BasicCodeTextView* textView);
    void setCompletionEntries(const std::vector<BasicLibraryEntry>& entries);
    const std::vector<BasicLibraryEntry>& completionEntries() const { return entries_; }
    BasicFilePathPicker::Chooser pathChooser = BasicFilePathPicker::chooseWithDialog;

    void reportCursor();
    void reportAssistContext();

    // Completion.
    void showCompletionSuggestions(bool force);
    void presentCompletionPopover();
    void hideCompletionSuggestions();
    bool handleCompletionKey(QKeyEvent& event);
    bool wantsCompletionKey(const QKeyEvent& event) const;
    void acceptCompletion(int index);
    const QStringList& completionCandidates() const { return completionCandidates_; }
    BasicUTF16Range completionRange() const { return completionRange_; }
    int selectedCompletionIndex() const { return selectedCompletionIndex_; }
    BasicCompletionListView* completionList() const { return completionList_; }
    bool isCompletionListShown() const;

    static BasicUTF16Range identifierRange(QStringView text, BasicUTF16Offset caret);
    // The identifier right before the last dot of the line's text up to the caret, if any.
    static std::optional<QString> qualifier(QStringView currentLine);

    // Pairing "(" and stepping over ")"; no refuses the typed change.
    bool shouldChangeText(BasicUTF16Range range, const QString& replacement);

    bool handleEditorShortcut(QKeyEvent& event);

    // Caret commands.
    void addCursor(int lineOffset);
    void addCursorAt(BasicUTF16Offset offset);
    void splitSelectionsIntoLines();
    void setEditorSelections(std::vector<BasicUTF16Range> ranges);

    // Return inside a file argument: yes when taken (chosen or cancelled).
    bool activatePathPickerIfNeeded();

private:
    void toggleLineComments();
    BasicCodeEditorView* parent_;
    QPointer<BasicCodeTextView> editor_;
    std::vector<BasicLibraryEntry> entries_;
    std::unique_ptr<BasicCompletionIndex> index_;
    QPointer<BasicCompletionListView> completionList_;
    QStringList completionCandidates_;
    BasicUTF16Range completionRange_{BasicUTF16NotFound, 0};
    int selectedCompletionIndex_ = 0;
};
