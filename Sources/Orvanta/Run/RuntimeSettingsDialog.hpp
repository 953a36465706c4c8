#pragma once
// The settings window: the three execution limits and the wired-controller switch, each change
// written to the settings store at once.
#include <QDialog>

class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;

class RuntimeSettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int budgetStep = 250'000;

    explicit RuntimeSettingsDialog(QWidget* parent = nullptr);

    // Re-reads the store, e.g. when the window is shown again.
    void reload();

    QSpinBox* statementBudgetStepper() const { return budgetStepper_; }
    QSpinBox* subroutineDepthStepper() const { return depthStepper_; }
    QSlider* runTimeLimitSlider() const { return timeoutSlider_; }
    QCheckBox* rawGIPUSBToggle() const { return gipToggle_; }
    QLabel* statementBudgetValue() const { return budgetValue_; }
    QLabel* subroutineDepthValue() const { return depthValue_; }
    QLabel* runTimeLimitValue() const { return timeoutValue_; }

public slots:
    void restoreRecommendedLimits();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showValues(std::int64_t budget, std::int64_t depth, double timeoutSeconds);

    QSpinBox* budgetStepper_ = nullptr;
    QSpinBox* depthStepper_ = nullptr;
    QSlider* timeoutSlider_ = nullptr;
    QCheckBox* gipToggle_ = nullptr;
    QLabel* budgetValue_ = nullptr;
    QLabel* depthValue_ = nullptr;
    QLabel* timeoutValue_ = nullptr;
    bool loading_ = false;
};
