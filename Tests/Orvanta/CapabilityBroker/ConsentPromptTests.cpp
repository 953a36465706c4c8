// The consent prompt on real widgets: its texts, its buttons in order, and the answer each gives,
// shown from the GUI thread and from a broker thread.
#include "CapabilityBroker/ORVOSConsentPrompt.hpp"

#include "MessageBoxDriving.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

using ORVOrvantaOSCapabilityBroker::ConsentDecision;

const QString boxName = QStringLiteral("capability-consent");

// Waits for the prompt with a generous ceiling, keeping the GUI thread's events flowing.
QMessageBox* waitForPrompt()
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (QMessageBox* box = shownMessageBox(boxName)) return box;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return nullptr;
}

// The buttons' texts from left to right as laid out.
QStringList buttonTextsInOrder(QMessageBox* box)
{
    QList<QAbstractButton*> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
    });
    QStringList texts;
    for (QAbstractButton* button : buttons) texts << button->text();
    return texts;
}

struct Shown {
    QString text, informative;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Calls the prompt on the GUI thread; `answer` runs on the shown box, after its texts are noted.
ConsentDecision confirmOnGuiThread(Shown& shown, bool allowsRemembered, std::function<void(QMessageBox*)> answer,
                                   const std::string& capability = "clipboard.text")
{
    QTimer::singleShot(0, [&] {
        QMessageBox* box = waitForPrompt();
        ASSERT_NE(box, nullptr);
        shown = {box->text(), box->informativeText(), buttonTextsInOrder(box), box->icon()};
        answer(box);
    });
    return ORVOrvantaOSCapabilityBroker::confirm("req-7", "MyLib", capability, "read",
                                                 "The library will read the text on the clipboard.", allowsRemembered);
}

TEST(ConsentPromptTest, AFreshPairOffersOnceOrDenyAndNamesNoRemembering)
{
    Shown shown;
    ::testing::internal::CaptureStderr();
    const ConsentDecision decision = confirmOnGuiThread(shown, false, [](QMessageBox* box) { press(box, "Deny"); });
    // Only the prompt's own lines; the offscreen platform adds notes of its own.
    std::string log;
    for (const QString& line : QString::fromStdString(::testing::internal::GetCapturedStderr()).split('\n')) {
        if (line.startsWith("io.orvanta.orvanta OSSDKConsent: ")) log += line.toStdString() + "\n";
    }

    EXPECT_EQ(decision, ConsentDecision::denied);
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
    EXPECT_EQ(shown.text, "Allow an operating-system capability?");
    EXPECT_EQ(shown.informative,
              QString::fromUtf8("The native library \u2018MyLib\u2019 requests "
                                "\u2018clipboard.text/read\u2019.\n\n"
                                "The library will read the text on the clipboard.\n\n"
                                "Allow Once approves only this request. This operation always "
                                "requires fresh approval and cannot be remembered."));
    EXPECT_EQ(shown.buttons, (QStringList{"Allow Once", "Deny"}));
    EXPECT_EQ(log,
              "io.orvanta.orvanta OSSDKConsent: Presenting OS capability consent id=req-7 namespace=MyLib "
              "capability=clipboard.text operation=read\n"
              "io.orvanta.orvanta OSSDKConsent: OS capability consent decision id=req-7 decision=denied\n");
    EXPECT_EQ(shownMessageBox(boxName), nullptr);
}

TEST(ConsentPromptTest, EachButtonOfARememberablePairGivesItsDecision)
{
    const QString rememberSentence = "Allow Once approves only this request. Always Allow remembers this capability "
                                     "and operation for this library only. You can revoke remembered grants in "
                                     "Privacy & Permissions from the main toolbar.";
    const struct {
        QString button;
        ConsentDecision decision;
    } cases[] = {
        {"Allow Once", ConsentDecision::allowOnce},
        {"Always Allow for This Library", ConsentDecision::alwaysAllow},
        {"Deny", ConsentDecision::denied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        Shown shown;
        EXPECT_EQ(confirmOnGuiThread(shown, true, [&](QMessageBox* box) { press(box, c.button); }), c.decision);
        EXPECT_EQ(shown.buttons, (QStringList{"Allow Once", "Always Allow for This Library", "Deny"}));
        EXPECT_TRUE(shown.informative.endsWith("\n\n" + rememberSentence));
    }
}

TEST(ConsentPromptTest, ClosingThePromptOtherwiseDenies)
{
    Shown shown;
    EXPECT_EQ(confirmOnGuiThread(shown, true, [](QMessageBox* box) { box->reject(); }), ConsentDecision::denied);
    EXPECT_EQ(confirmOnGuiThread(shown, true, [](QMessageBox* box) { box->close(); }), ConsentDecision::denied);
}

TEST(ConsentPromptTest, FromABrokerThreadTheCallerWaitsForTheAnswerAndTheRequestIsShownAsCarried)
{
    std::future<ConsentDecision> answer = std::async(std::launch::async, [] {
        return ORVOrvantaOSCapabilityBroker::confirm("req-9", "Trimmed Lib", " Clipboard.Text ", "Read", "Detail.",
                                                     true);
    });
    // The prompt runs its own modal loop inside the GUI thread's event processing, so it is
    // answered from a timer that fires in that loop.
    QString informative;
    bool callerWasWaiting = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = shownMessageBox(boxName);
        if (!box) return;
        poll.stop();
        informative = box->informativeText();
        callerWasWaiting = answer.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
        press(box, "Always Allow for This Library");
    });
    poll.start(10);
    const QDeadlineTimer deadline(30000);
    while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready && !deadline.hasExpired())
        QApplication::processEvents();
    poll.stop();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(answer.get(), ConsentDecision::alwaysAllow);
    EXPECT_TRUE(callerWasWaiting);
    EXPECT_TRUE(informative.startsWith(QString::fromUtf8(
        "The native library \u2018Trimmed Lib\u2019 requests \u2018 Clipboard.Text /Read\u2019.\n\nDetail.\n\n")))
        << informative.toStdString();
}

} // namespace
