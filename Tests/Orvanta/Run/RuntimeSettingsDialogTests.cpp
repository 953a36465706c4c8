/*
 * Checks the runtime limits dialog against the settings store. Fresh settings show the recommended
 * limits, and each control change is written at once within fixed ranges. Restoring resets only
 * the limits, and readLimits passes stored numbers through unclamped. Each test begins and ends
 * without a settings file.
 */
#include "Run/RuntimeSettings.hpp"
#include "Run/RuntimeSettingsDialog.hpp"

#include "Foundation/BasicSettingsStore.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QSpinBox>

#include <filesystem>

namespace {

class RuntimeSettingsDialogTest : public ::testing::Test {
protected:
    // Removal in both SetUp and TearDown keeps stored values out of other tests;
    // std::filesystem::remove on a missing file just returns false.
    void SetUp() override { std::filesystem::remove(BasicSettingsStore::filePath()); }
    void TearDown() override { std::filesystem::remove(BasicSettingsStore::filePath()); }
};

} // namespace

TEST_F(RuntimeSettingsDialogTest, FreshSettingsShowTheRecommendedLimitsAndTheSwitchOff)
{
    RuntimeSettingsDialog dialog;
    EXPECT_EQ(dialog.statementBudgetValue()->text(), QLocale().toString(2'500'000));
    EXPECT_EQ(dialog.subroutineDepthValue()->text(), "32");
    EXPECT_EQ(dialog.runTimeLimitValue()->text(), "30 seconds");
    EXPECT_FALSE(dialog.rawGIPUSBToggle()->isChecked());
    EXPECT_EQ(dialog.size(), QSize(560, 440));
    // Showing values writes nothing.
    EXPECT_FALSE(std::filesystem::exists(BasicSettingsStore::filePath()));
}

TEST_F(RuntimeSettingsDialogTest, ControlsStayInTheirRangesAndWriteEveryChangeAtOnce)
{
    RuntimeSettingsDialog dialog;
    QSpinBox* budget = dialog.statementBudgetStepper();
    // One step adds 250,000: 2,500,000 becomes 2,750,000, and that value is already in the store.
    budget->stepUp();
    EXPECT_EQ(budget->value(), 2'750'000);
    EXPECT_EQ(RuntimeSettings::readLimits().statementBudget, 2'750'000);
    budget->setValue(budget->minimum());
    // At the 250,000 minimum a step down stays put, and 200,000,000 clamps to the 100,000,000
    // maximum.
    budget->stepDown();
    EXPECT_EQ(budget->value(), 250'000);
    budget->setValue(200'000'000);
    EXPECT_EQ(budget->value(), 100'000'000);

    // 65 is above the maximum of 64, so 64 is what gets stored.
    dialog.subroutineDepthStepper()->setValue(65);
    EXPECT_EQ(RuntimeSettings::readLimits().subroutineDepthLimit, 64);

    // The slider's lowest value is 1 second, so setting 0 shows 1.
    dialog.runTimeLimitSlider()->setValue(0);
    EXPECT_EQ(dialog.runTimeLimitValue()->text(), "1 seconds");
    dialog.runTimeLimitSlider()->setValue(120);
    EXPECT_EQ(RuntimeSettings::readLimits().dispatchTimeoutSeconds, 120.0);

    dialog.rawGIPUSBToggle()->setChecked(true);
    EXPECT_TRUE(RuntimeSettings::readEnableRawGIPUSB());
}

TEST_F(RuntimeSettingsDialogTest, RestoreResetsTheLimitsButLeavesTheSwitch)
{
    BasicSettingsStore::write(RuntimeSettings::statementBudgetKey, 750'000);
    BasicSettingsStore::write(RuntimeSettings::dispatchTimeoutSecondsKey, 5.0);
    BasicSettingsStore::write(RuntimeSettings::subroutineDepthLimitKey, 3);
    BasicSettingsStore::write(RuntimeSettings::enableRawGIPUSBKey, true);
    RuntimeSettingsDialog dialog;
    EXPECT_EQ(dialog.runTimeLimitValue()->text(), "5 seconds");
    // Only the three limits are rewritten; the raw GIP USB switch stays on in both the dialog and
    // the store.
    dialog.restoreRecommendedLimits();
    const RuntimeSettings::Limits limits = RuntimeSettings::readLimits();
    EXPECT_EQ(limits.statementBudget, 2'500'000);
    EXPECT_EQ(limits.dispatchTimeoutSeconds, 30.0);
    EXPECT_EQ(limits.subroutineDepthLimit, 32);
    EXPECT_TRUE(dialog.rawGIPUSBToggle()->isChecked());
    EXPECT_TRUE(RuntimeSettings::readEnableRawGIPUSB());
}

TEST_F(RuntimeSettingsDialogTest, StoredValuesOutsideTheRangesArePassedOnUnchanged)
{
    BasicSettingsStore::write(RuntimeSettings::statementBudgetKey, 5e12);
    BasicSettingsStore::write(RuntimeSettings::subroutineDepthLimitKey, -4);
    BasicSettingsStore::write(RuntimeSettings::dispatchTimeoutSecondsKey, "thirty");
    // Out-of-range numbers come back as stored, while the unreadable text timeout falls back to 30
    // seconds.
    const RuntimeSettings::Limits limits = RuntimeSettings::readLimits();
    EXPECT_EQ(limits.statementBudget, 5'000'000'000'000);
    EXPECT_EQ(limits.subroutineDepthLimit, -4);
    EXPECT_EQ(limits.dispatchTimeoutSeconds, 30.0);
    RuntimeSettingsDialog dialog;
    // The spin box clamps what it shows to 100,000,000 without writing that back.
    EXPECT_EQ(dialog.statementBudgetStepper()->value(), 100'000'000);
    // Opening the window does not rewrite what is stored.
    EXPECT_EQ(RuntimeSettings::readLimits().statementBudget, 5'000'000'000'000);
}
