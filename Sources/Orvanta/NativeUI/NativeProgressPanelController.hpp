/*
 * Declares the progress dialog: the owner creates it with the first title, message and state plus
 * a close callback, then pushes partial changes through update and reads the stored message,
 * fraction and flag back.
 */
#pragma once
// One non-modal progress panel; it tells its owner once when its window closes.
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;

class NativeProgressPanelController : public QDialog {
    Q_OBJECT
public:
    NativeProgressPanelController(const QString& title, const QString& message, const QString& nameSpace,
                                  bool isIndeterminate, double value, std::function<void()> onClose);

    void update(const std::optional<QString>& message, std::optional<double> value, std::optional<bool> indeterminate);
    QString message() const;
    bool isIndeterminate() const { return indeterminate_; }
    double value() const { return value_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void notifyClose();
    void showIndicator();

    QLabel* messageField_;
    QProgressBar* indicator_;
    std::function<void()> onClose_;
    // Set on the first notifyClose so that later close paths skip the callback.
    bool didNotifyClose_ = false;
    bool indeterminate_;
    double value_;
};
