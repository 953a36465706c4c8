#pragma once
// A workshop page drawn afresh from the workshop state: its content is made again whenever the
// state changes while the page is shown, and each time it is shown.
#include <QWidget>

class LibraryBuilderWorkspace;
class QVBoxLayout;

class LibraryWorkshopRebuiltPage : public QWidget {
    Q_OBJECT
public:
    LibraryWorkshopRebuiltPage(LibraryBuilderWorkspace& workspace, int maximumWidth, QWidget* parent);

    // Makes the content now (also while hidden).
    void rebuild();

protected:
    // Fills `column` (a leading-aligned column in a fresh content widget) from the state.
    virtual void build(QWidget* content, QVBoxLayout* column) = 0;
    void showEvent(QShowEvent* event) override;

    LibraryBuilderWorkspace& workspace_;

private:
    int maximumWidth_;
    QWidget* content_ = nullptr;
    bool stale_ = true;
};
