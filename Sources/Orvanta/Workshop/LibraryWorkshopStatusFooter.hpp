#pragma once
// The workshop's footer: a saved/unsaved dot, the status line and a summary of the open package.
#include <QWidget>

class QLabel;
struct LibraryWorkshopState;

class LibraryWorkshopStatusFooter : public QWidget {
    Q_OBJECT
public:
    explicit LibraryWorkshopStatusFooter(QWidget* parent = nullptr);

    void show(const LibraryWorkshopState& state);

    // "<n> commands · v<version>", "BASIC source · v<version>" or "Create or open a library".
    static QString packageSummary(const LibraryWorkshopState& state);

    QLabel* dot() const { return dot_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* summaryLabel() const { return summary_; }
    // Whether the dot shows unsaved code (orange) rather than a saved state (green).
    bool showsUnsaved() const { return unsaved_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* dot_;
    QLabel* status_;
    QLabel* summary_;
    bool unsaved_ = false;
};
