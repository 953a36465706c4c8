// The VARIABLE VALUES section over real runs: code-point order, locals of Subs, the filter under
// the user's locale, the counts and the empty texts; many rapid steps; large values.
#include "Debugger/DebugBreakpoints.hpp"
#include "DebuggerTestSupport.hpp"

#include <QClipboard>
#include <QGuiApplication>

using RunTestSupport::waitFor;

namespace {

// Reads the display text of the first column for each row, in row order: the names as sorted and
// filtered.
QStringList shownNames(DebugWindow& run)
{
    QStringList names;
    DebugVariableListModel* model = run.sections().variableModel();
    for (int row = 0; row < model->rowCount(); ++row) names.append(model->index(row, 0).data().toString());
    return names;
}

// Replaces the whole filter text the way a user would: select all, one Backspace to clear, then
// the new keys.
void typeFilter(DebugWindow& run, const QString& text)
{
    QLineEdit* field = run.sections().filterField();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

TEST(DebugVariables, NamesInCodePointOrderWithLocalsAndACaseInsensitiveFilter)
{
    DebugWindow run;
    run.open(QStringLiteral("Totals.sb"),
             QStringLiteral("Total = 10\n"
                            "count = 2\n"
                            "Bonus = 5\n"
                            "Add(7)\n"
                            "Sub Add(amount)\n"
                            "  Total = Total + amount\n"
                            "EndSub\n"));
    DebugBreakpoints::toggle(run.state(), 6);
    run.pressDebugShortcut();
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 1")));
    EXPECT_EQ(run.sections().variableCountLabel()->text(), QStringLiteral("0"));
    EXPECT_EQ(run.sections().emptyVariablesLabel()->text(), QStringLiteral("No variables have been created yet."));
    EXPECT_FALSE(run.sections().emptyVariablesLabel()->isHidden());

    run.click(run.panel->continueButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 6")));
    // The interpreter names globals by their lower-cased form.
    const QString local = QStringLiteral("Local 1 · amount");
    EXPECT_EQ(shownNames(run), (QStringList{local, "bonus", "count", "total"}));
    EXPECT_EQ(run.sections().variableCountLabel()->text(), QStringLiteral("4"));
    // Row 0 is the local amount, holding the argument 7.
    EXPECT_EQ(run.sections().variableModel()->index(0, 0).data(DebugVariableListModel::valueRole).toString(),
              QStringLiteral("7"));

    // "TO" matches "total" whatever the case, and the state keeps the filter exactly as it was
    // typed.
    typeFilter(run, QStringLiteral("TO"));
    EXPECT_EQ(run.state().debugVariableFilter, QStringLiteral("TO"));
    EXPECT_EQ(shownNames(run), QStringList{"total"});
    // "OUN" is found in "amount" in the local row's name and in "count".
    typeFilter(run, QStringLiteral("OUN"));
    EXPECT_EQ(shownNames(run), (QStringList{local, "count"}));
    // No name contains these texts. "*" and the backslash show that the filter is matched
    // literally, and "count " fails only because of its trailing space.
    for (const QString& unmatched :
         {QStringLiteral("zz"), QStringLiteral("*"), QStringLiteral("\\"), QStringLiteral("count ")}) {
        typeFilter(run, unmatched);
        EXPECT_TRUE(shownNames(run).isEmpty()) << unmatched.toStdString();
        EXPECT_EQ(run.sections().emptyVariablesLabel()->text(), QStringLiteral("No variables match that search."));
        EXPECT_FALSE(run.sections().emptyVariablesLabel()->isHidden());
        EXPECT_TRUE(run.sections().variableView()->isHidden());
        // The count label keeps the total of four even when no row is shown.
        EXPECT_EQ(run.sections().variableCountLabel()->text(), QStringLiteral("4"));
    }
    // The filter survives the next debug run.
    run.click(run.panel->stopButton());
    ASSERT_TRUE(run.waitUntilEnded());
    run.click(run.panel->debugAgainButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 1")));
    // After Debug Again the field still holds the last text typed, "count ".
    EXPECT_EQ(run.sections().filterField()->text(), QStringLiteral("count "));
    run.click(run.panel->stopButton());
    ASSERT_TRUE(run.waitUntilEnded());
}

TEST(DebugVariables, TheListOrdersByCodePointAndFiltersIgnoringLetterCase)
{
    DebugVariableListModel model;
    // The names are given unsorted and in mixed case, with one beginning with É.
    model.setVariables({{"Total", "10"}, {"count", "2"}, {"Bonus", "5"}, {"Local 1 · amount", "7"}, {"Énergie", "1"}});
    auto names = [&] {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row) shown.append(model.index(row, 0).data().toString());
        return shown;
    };
    // Code-point order puts every capital ASCII letter before any lower-case letter, and É
    // (U+00C9) after all ASCII, so "Total" comes before "count".
    EXPECT_EQ(names(), (QStringList{"Bonus", "Local 1 · amount", "Total", "count", "Énergie"}));
    model.setFilter(QStringLiteral("tO"));
    EXPECT_EQ(names(), QStringList{"Total"});
    model.setFilter(QStringLiteral("éner"));
    EXPECT_EQ(names(), QStringList{"Énergie"});
    model.setFilter(QStringLiteral("e"));
    // Énergie still matches through the plain e letters in "nergie"; no other name contains an e.
    EXPECT_EQ(names(), QStringList{"Énergie"}); // "É" differs from "e" by its accent, not only its case
    // totalCount counts every variable that was set, whatever the filter.
    EXPECT_EQ(model.totalCount(), 5);
}

TEST(DebugVariables, TwoHundredRapidStepsNeverCountBackwards)
{
    DebugWindow run;
    // The loop needs far more than 200 steps, so every click lands inside it.
    run.open(QStringLiteral("Count.sb"), QStringLiteral("n = 0\nWhile n < 100000\n  n = n + 1\nEndWhile\n"));
    run.pressDebugShortcut();
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 1")));
    std::int64_t highest = 0;
    bool wentBack = false;
    // Runs on every debug change of the state and records whether the count ever fell below the
    // highest count seen.
    QObject::connect(&run.state(), &OrvantaMainWindowState::changed, run.panel, [&](OrvantaStateField field) {
        if (field != OrvantaStateField::debug || !run.state().debugSnapshot) return;
        wentBack = wentBack || run.state().debugSnapshot->executedStatements < highest;
        highest = std::max(highest, run.state().debugSnapshot->executedStatements);
    });
    // Before each click this waits up to 5000 ms for Step Into to show. The wait's result is not
    // asserted, so a click can still arrive while the session runs. Every seventh click the event
    // loop gets an extra pass.
    for (int click = 0; click < 200; ++click) {
        // The button is shown again once the session has paused.
        waitFor([&] { return !run.panel->stepIntoButton()->isHidden(); }, 5000);
        run.click(run.panel->stepIntoButton());
        if (click % 7 == 0) QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitFor([&] { return run.state().debugSnapshot->isPaused; }));
    EXPECT_FALSE(wentBack);
    // Clicks that land before the session has paused again are ignored by it.
    EXPECT_GT(highest, 0);
    // The panel's step count must equal the highest count the handler saw.
    EXPECT_EQ(run.panel->stepCount()->text(), QString::number(highest) + QStringLiteral(" steps"));
    run.click(run.panel->stopButton());
    ASSERT_TRUE(run.waitUntilEnded());
}

TEST(DebugVariables, AMegabyteValueAndThousandsOfVariablesStayResponsive)
{
    DebugWindow run;
    // The doubling loop makes big longer than a million characters, and the For loop assigns 3000
    // entries of many.
    run.open(QStringLiteral("Big.sb"),
             QStringLiteral("big = Text.Append(\"a\", \"b\")\n"
                            "While Text.GetLength(big) < 1000000\n"
                            "  big = Text.Append(big, big)\n"
                            "EndWhile\n"
                            "For i = 1 To 3000\n"
                            "  many[i] = i\n"
                            "EndFor\n"
                            "last = 1\n"));
    DebugBreakpoints::toggle(run.state(), 8);
    run.pressDebugShortcut();
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 1")));
    run.click(run.panel->continueButton());
    ASSERT_TRUE(run.waitForTitle(QStringLiteral("Paused at line 8")));
    const QStringList names = shownNames(run);
    ASSERT_TRUE(names.contains(QStringLiteral("big")));
    const QString shown = run.sections()
                              .variableModel()
                              ->index(names.indexOf(QStringLiteral("big")), 0)
                              .data(DebugVariableListModel::valueRole)
                              .toString();
    // The shown value is cut to the model's displayedValueLength.
    EXPECT_EQ(shown.size(), DebugVariableListModel::displayedValueLength);
    EXPECT_LE(run.sections().variableView()->height(), 430);
    typeFilter(run, QStringLiteral("BI"));
    EXPECT_EQ(shownNames(run), QStringList{"big"});
    // The value is selectable: Copy takes all of it, not only what two lines show.
    DebugVariableListView* view = run.sections().variableView();
    // After the "BI" filter, the first row is big.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(view->model()->index(0, 0)).center());
    QTest::keySequence(view, QKeySequence::Copy);
    // Copy takes the whole value, at least a million characters, not the shortened display text.
    EXPECT_GE(QGuiApplication::clipboard()->text().size(), 1000000);
    run.sections().grab(); // painting the long value must not hang
    run.click(run.panel->stopButton());
    ASSERT_TRUE(run.waitUntilEnded());
}
