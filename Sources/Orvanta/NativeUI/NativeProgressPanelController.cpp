/*
 * Shows a fixed-size, non-modal dialog with a requester caption, a wrapping message and a bar, and
 * keeps the last fraction and busy flag so the bar can be redrawn after each change. The
 * constructor and update both end in showIndicator, which maps that state onto the bar. Closing
 * the window and rejecting the dialog both reach notifyClose, whose flag lets the owner's callback
 * run at most once.
 */
#include "NativeUI/NativeProgressPanelController.hpp"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace {
// A fraction from 0 to 1 is drawn in 1000 steps, so the bar moves in tenths of a percent.
constexpr int indicatorSteps = 1000;
}

NativeProgressPanelController::NativeProgressPanelController(const QString& title, const QString& message,
                                                             const QString& nameSpace, bool isIndeterminate,
                                                             double value, std::function<void()> onClose)
    : onClose_(std::move(onClose)), indeterminate_(isIndeterminate), value_(value)
{
    setWindowTitle(title);
    setFixedSize(420, 126);
    setModal(false);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 18, 20, 18);
    stack->setSpacing(10);

    auto* requester = new QLabel(QStringLiteral("Requested by ") + nameSpace);
    requester->setObjectName(QStringLiteral("requestedBy"));
    QFont small = requester->font();
    // 11 × 0.75 gives an 8.25-point caption, drawn in the placeholder colour so it reads as
    // secondary text.
    small.setPointSizeF(11 * 0.75);
    requester->setFont(small);
    requester->setForegroundRole(QPalette::PlaceholderText);
    messageField_ = new QLabel(message);
    messageField_->setObjectName(QStringLiteral("message"));
    messageField_->setWordWrap(true);
    indicator_ = new QProgressBar;
    indicator_->setTextVisible(false);
    for (QWidget* row :
         {static_cast<QWidget*>(requester), static_cast<QWidget*>(messageField_), static_cast<QWidget*>(indicator_)}) {
        row->setFixedWidth(380);
        stack->addWidget(row);
    }
    showIndicator();
}

void NativeProgressPanelController::update(const std::optional<QString>& message, std::optional<double> value,
                                           std::optional<bool> indeterminate)
{
    if (message) {
        messageField_->setText(*message);
    }
    // A new value makes the bar determinate, but an indeterminate flag in the same call is applied
    // after it and wins: value 0.5 with indeterminate true stores 0.5 and still shows the busy
    // bar.
    if (value) {
        value_ = *value;
        indeterminate_ = false;
    }
    if (indeterminate) {
        indeterminate_ = *indeterminate;
    }
    showIndicator();
}

// A busy indicator is a bar without range; the value is kept for when it becomes determinate.
void NativeProgressPanelController::showIndicator()
{
    if (indeterminate_) {
        indicator_->setRange(0, 0);
    } else {
        indicator_->setRange(0, indicatorSteps);
        // For example 0.4237 × 1000 = 423.7, which lround turns into step 424.
        indicator_->setValue(static_cast<int>(std::lround(value_ * indicatorSteps)));
    }
}

QString NativeProgressPanelController::message() const { return messageField_->text(); }

void NativeProgressPanelController::closeEvent(QCloseEvent* event)
{
    notifyClose();
    event->accept();
}

void NativeProgressPanelController::reject()
{
    notifyClose();
    QDialog::reject();
}

void NativeProgressPanelController::notifyClose()
{
    if (!didNotifyClose_) {
        didNotifyClose_ = true;
        if (onClose_) {
            onClose_();
        }
    }
}
