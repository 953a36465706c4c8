#pragma once
// The base reference panel: one classic library's members from the built-in catalogue, filtered,
// ticked and copied into the active dictionary.
#include <QWidget>

class LibraryDictionaryWorkspaceState;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class LibraryDictionaryBasePanel : public QWidget {
    Q_OBJECT
public:
    LibraryDictionaryBasePanel(LibraryDictionaryWorkspaceState& state, QWidget* parent = nullptr);

private:
    void refresh();

    LibraryDictionaryWorkspaceState& state_;
    QComboBox* libraryPicker_;
    QLineEdit* query_;
    QVBoxLayout* rows_;
    QPushButton* addSelected_;
};
