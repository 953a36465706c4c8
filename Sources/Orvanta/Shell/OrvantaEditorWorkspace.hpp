#pragma once
// The centre column of the Code Editor workspace: document tabs, the header naming the active
// document, and the editor with the signature hint over its top-right corner.
#include <QWidget>

#include <set>

class BasicCodeEditor;
class OrvantaDocumentActions;
class OrvantaDocumentTabBar;
class OrvantaMainWindowState;
class OrvantaSignatureHint;
class QLabel;

class OrvantaEditorWorkspace : public QWidget {
    Q_OBJECT
public:
    OrvantaEditorWorkspace(OrvantaMainWindowState& state, OrvantaDocumentActions& actions, QWidget* parent = nullptr);

    BasicCodeEditor* editor() const { return editor_; }
    OrvantaSignatureHint* signatureHint() const { return hint_; }
    OrvantaDocumentTabBar* tabBar() const { return tabBar_; }
    QString headerTitle() const;
    bool headerShowsUnsavedDot() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stateChanged(int field);
    void rebuildEditorIfNeeded();
    void refreshHeader();
    void refreshHint();
    void placeHint();

    OrvantaMainWindowState& state_;
    OrvantaDocumentActions& actions_;
    OrvantaDocumentTabBar* tabBar_;
    QLabel* headerTitle_;
    QLabel* unsavedDot_;
    QWidget* editorHost_;
    BasicCodeEditor* editor_ = nullptr;
    QString editorDocumentID_;
    OrvantaSignatureHint* hint_;
    std::set<int> shownBreakpointLines_;
};
