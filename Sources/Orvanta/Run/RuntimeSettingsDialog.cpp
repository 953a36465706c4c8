/*
 * Builds the settings window as a scrolled column: a fixed "Program Safety" note, then two
 * collapsible groups holding the three limit controls and the controller switch. Every control
 * writes its new value to the store through RuntimeSettings as soon as it changes. The exception
 * is reload, which fills the controls from the store while the loading_ flag is set. The controls
 * are clamped to their ranges, while the value labels show the stored numbers as they are.
 */
#include "Run/RuntimeSettingsDialog.hpp"

#include "Core/BasicExecutionDefaults.hpp"
#include "Run/RuntimeSettings.hpp"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

QLabel* captionLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    // 10 * 0.75 gives a 7.5-point caption; the PlaceholderText role dims its colour.
    font.setPointSizeF(10 * 0.75);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A collapsible group: a header button that shows or hides its body, collapsed at first.
QWidget* disclosureGroup(const QString& title, QWidget* body)
{
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QToolButton;
    header->setText(title);
    header->setCheckable(true);
    header->setChecked(false);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(Qt::RightArrow);
    header->setAutoRaise(true);
    header->setAccessibleName(title);
    // The body starts hidden under an unchecked button with a right arrow; toggling swaps the
    // arrow and shows or hides the body.
    body->setVisible(false);
    // The body is the context object, so the connection ends when the body is destroyed.
    QObject::connect(header, &QToolButton::toggled, body, [header, body](bool open) {
        header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        body->setVisible(open);
    });
    layout->addWidget(header);
    layout->addWidget(body);
    return group;
}

// One limit row: title line with the current value, the control, the caption; 8 px apart.
QWidget* limitRow(const QString& title, QLabel* value, QWidget* control, const QString& caption)
{
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* titleLine = new QHBoxLayout;
    titleLine->addWidget(new QLabel(title));
    titleLine->addStretch(1);
    // The fixed-width system font keeps the digits lined up as the number changes.
    value->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    value->setForegroundRole(QPalette::PlaceholderText);
    titleLine->addWidget(value);
    column->addLayout(titleLine);
    // The control takes the row title as its accessible name, since it has no label of its own.
    control->setAccessibleName(title);
    column->addWidget(control);
    column->addWidget(captionLabel(caption));
    return row;
}

// Runs one store write and logs any std::exception, so the exception does not leave the Qt slot
// that called it.
template <typename Write> void writeSetting(Write write)
{
    try {
        write();
    } catch (const std::exception& error) {
        qWarning("io.orvanta.Orvanta settings: %s", error.what());
    }
}

// Formats a timeout as whole seconds. Only a non-finite value or one beyond 1e15 is clamped into
// the allowed timeout range, with NaN replaced by the default first; this keeps llround within
// long long. Other values are rounded as they are: 2.5 gives "3 seconds", 1000 gives "1000
// seconds", and positive infinity gives the maximum.
QString secondsText(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) {
        seconds = std::clamp(std::isnan(seconds) ? BasicExecutionDefaults::dispatchTimeoutSeconds : seconds,
                             BasicExecutionDefaults::minimumDispatchTimeoutSeconds,
                             BasicExecutionDefaults::maximumDispatchTimeoutSeconds);
    }
    return QString::number(static_cast<long long>(std::llround(seconds))) + " seconds";
}

} // namespace

RuntimeSettingsDialog::RuntimeSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Settings");
    setFixedSize(560, 440);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setAlignment(Qt::AlignTop);

    auto* safety = new QGroupBox("Program Safety");
    auto* safetyLayout = new QVBoxLayout(safety);
    auto* safetyText = new QLabel("Your programs are protected by built-in limits that help prevent an accidental "
                                  "infinite loop from making Orvanta unresponsive.");
    safetyText->setWordWrap(true);
    safetyLayout->addWidget(safetyText);
    formLayout->addWidget(safety);

    // The spin boxes and the slider take their ranges from the execution defaults; the budget
    // moves by budgetStep, 250,000 statements per step.
    budgetStepper_ = new QSpinBox;
    budgetStepper_->setRange(BasicExecutionDefaults::minimumStatementBudget,
                             BasicExecutionDefaults::maximumStatementBudget);
    budgetStepper_->setSingleStep(budgetStep);
    depthStepper_ = new QSpinBox;
    depthStepper_->setRange(BasicExecutionDefaults::minimumSubroutineDepthLimit,
                            BasicExecutionDefaults::maximumSubroutineDepthLimit);
    depthStepper_->setSingleStep(1);
    timeoutSlider_ = new QSlider(Qt::Horizontal);
    // The slider's ends are the timeout limits cast to int; a page step of 1 keeps each key press
    // to one second.
    timeoutSlider_->setRange(static_cast<int>(BasicExecutionDefaults::minimumDispatchTimeoutSeconds),
                             static_cast<int>(BasicExecutionDefaults::maximumDispatchTimeoutSeconds));
    timeoutSlider_->setSingleStep(1);
    timeoutSlider_->setPageStep(1);
    budgetValue_ = new QLabel;
    depthValue_ = new QLabel;
    timeoutValue_ = new QLabel;

    auto* limits = new QWidget;
    auto* limitsLayout = new QVBoxLayout(limits);
    limitsLayout->addWidget(
        limitRow("Statements per run", budgetValue_, budgetStepper_,
                 "Limits how much BASIC code can run in one turn. Each event handler receives its own limit."));
    limitsLayout->addWidget(limitRow("Nested subroutine calls", depthValue_, depthStepper_,
                                     "Limits how deeply Sub routines can call one another."));
    limitsLayout->addWidget(
        limitRow("Run time limit", timeoutValue_, timeoutSlider_,
                 "Stops a run if it spends too long executing code. Waiting for TextWindow input and "
                 "Program.Delay does not count."));
    auto* restore = new QPushButton("Restore recommended limits");
    limitsLayout->addWidget(restore, 0, Qt::AlignLeft);
    formLayout->addWidget(disclosureGroup("Advanced execution limits", limits));

    auto* controllers = new QWidget;
    auto* controllersLayout = new QVBoxLayout(controllers);
    gipToggle_ = new QCheckBox("Enable direct GIP USB compatibility");
    controllersLayout->addWidget(gipToggle_);
    controllersLayout->addWidget(captionLabel(
        "For compatible wired Xbox controllers that Linux does not expose through GameController. Orvanta does not "
        "install a kernel extension or change system security settings."));
    formLayout->addWidget(disclosureGroup("Controller compatibility", controllers));

    scroll->setWidget(form);
    outer->addWidget(scroll);

    // Each handler always updates its label but writes only when loading_ is false, so reload
    // filling the controls does not write clamped values back over the stored ones.
    connect(budgetStepper_, &QSpinBox::valueChanged, this, [this](int value) {
        budgetValue_->setText(QLocale().toString(value));
        if (!loading_) {
            writeSetting([value] { RuntimeSettings::writeStatementBudget(value); });
        }
    });
    connect(depthStepper_, &QSpinBox::valueChanged, this, [this](int value) {
        depthValue_->setText(QLocale().toString(value));
        if (!loading_) {
            writeSetting([value] { RuntimeSettings::writeSubroutineDepthLimit(value); });
        }
    });
    connect(timeoutSlider_, &QSlider::valueChanged, this, [this](int value) {
        timeoutValue_->setText(secondsText(value));
        if (!loading_) {
            writeSetting([value] { RuntimeSettings::writeDispatchTimeoutSeconds(value); });
        }
    });
    // The checkbox has no value label, so only the write is guarded.
    connect(gipToggle_, &QCheckBox::toggled, this, [this](bool on) {
        if (!loading_) {
            writeSetting([on] { RuntimeSettings::writeEnableRawGIPUSB(on); });
        }
    });
    connect(restore, &QPushButton::clicked, this, &RuntimeSettingsDialog::restoreRecommendedLimits);
    // Fills the controls and labels from the store; the handlers above fire during it but skip
    // their writes.
    reload();
}

void RuntimeSettingsDialog::reload()
{
    const RuntimeSettings::Limits limits = RuntimeSettings::readLimits();
    // loading_ brackets the setChecked and setValue calls below, whose change signals arrive
    // synchronously.
    loading_ = true;
    gipToggle_->setChecked(RuntimeSettings::readEnableRawGIPUSB());
    showValues(limits.statementBudget, limits.subroutineDepthLimit, limits.dispatchTimeoutSeconds);
    loading_ = false;
}

void RuntimeSettingsDialog::showValues(std::int64_t budget, std::int64_t depth, double timeoutSeconds)
{
    // Clamps in 64 bits before narrowing, so a stored budget of 5,000,000,000 becomes the spin box
    // maximum rather than a wrapped int.
    const auto clampToInt = [](std::int64_t value, int low, int high) {
        return static_cast<int>(std::clamp<std::int64_t>(value, low, high));
    };
    // setValue emits nothing when the value is unchanged, so the labels are also set directly
    // below.
    budgetStepper_->setValue(clampToInt(budget, budgetStepper_->minimum(), budgetStepper_->maximum()));
    depthStepper_->setValue(clampToInt(depth, depthStepper_->minimum(), depthStepper_->maximum()));
    // A NaN timeout puts the slider at the default; other values are rounded and clamped to 1 to
    // 300 seconds.
    const double sliderSeconds =
        std::isnan(timeoutSeconds) ? BasicExecutionDefaults::dispatchTimeoutSeconds : timeoutSeconds;
    timeoutSlider_->setValue(static_cast<int>(std::clamp(std::round(sliderSeconds), 1.0, 300.0)));
    // The labels show what is stored, even outside the controls' ranges.
    budgetValue_->setText(QLocale().toString(static_cast<qlonglong>(budget)));
    depthValue_->setText(QLocale().toString(static_cast<qlonglong>(depth)));
    timeoutValue_->setText(secondsText(timeoutSeconds));
}

void RuntimeSettingsDialog::restoreRecommendedLimits()
{
    // With loading_ false these calls write through the handlers, but only for a control whose
    // value actually changes.
    budgetStepper_->setValue(static_cast<int>(BasicExecutionDefaults::statementBudget));
    timeoutSlider_->setValue(static_cast<int>(BasicExecutionDefaults::dispatchTimeoutSeconds));
    depthStepper_->setValue(BasicExecutionDefaults::subroutineDepthLimit);
    // A stored value the controls could not show (out of range, not a number) is replaced too.
    writeSetting([] {
        RuntimeSettings::writeStatementBudget(BasicExecutionDefaults::statementBudget);
        RuntimeSettings::writeDispatchTimeoutSeconds(BasicExecutionDefaults::dispatchTimeoutSeconds);
        RuntimeSettings::writeSubroutineDepthLimit(BasicExecutionDefaults::subroutineDepthLimit);
    });
    // Re-reading sets the labels to the stored defaults, even where a control already at the
    // default emitted no signal.
    reload();
}

void RuntimeSettingsDialog::showEvent(QShowEvent* event)
{
    // Reloading before the base event makes the window open with the values stored now, including
    // any written since it was last shown.
    reload();
    QDialog::showEvent(event);
}
