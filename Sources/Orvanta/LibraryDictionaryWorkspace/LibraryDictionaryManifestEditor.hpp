#pragma once
// The member editor: the active dictionary's details, its members with removal, the form that
// adds or updates one member, and what a reference dictionary is.
#include <QWidget>

class LibraryDictionaryWorkspaceState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

class LibraryDictionaryManifestEditor : public QWidget {
    Q_OBJECT
public:
    LibraryDictionaryManifestEditor(LibraryDictionaryWorkspaceState& state, QWidget* parent = nullptr);

private:
    void refresh();
    void refreshMembers();
    QWidget* detailsSection();
    QWidget* membersSection();
    QWidget* formSection();
    QWidget* aboutSection();
    // A caption over a rounded text field whose placeholder is the caption.
    QWidget* field(const QString& title, QLineEdit*& edit, const QString& objectName);
    void writeForm();

    LibraryDictionaryWorkspaceState& state_;
    QLabel* unsavedBadge_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* version_ = nullptr;
    QLineEdit* author_ = nullptr;
    QLineEdit* summary_ = nullptr;
    QLabel* memberCount_ = nullptr;
    QVBoxLayout* members_ = nullptr;
    QLineEdit* formNamespace_ = nullptr;
    QLineEdit* formName_ = nullptr;
    QComboBox* formKind_ = nullptr;
    QLineEdit* formSignature_ = nullptr;
    QPlainTextEdit* formSummary_ = nullptr;
};
