// The clipboard, link, alert, confirmation and system-information operations with real encoded
// payloads, the application's clipboard and real message boxes on the offscreen platform.
#include "Capabilities/ORVOSFileRecords.hpp"
#include "Capabilities/ORVOSNativeUIRecords.hpp"
#include "Capabilities/ORVOSSystemRecords.hpp"
#include "CapabilityBroker/ORVBrokerError.hpp"
#include "CapabilityBroker/ORVDesktopCapabilities.hpp"
#include "Foundation/BasicOrvantaVersion.hpp"
#include "NativeUI/NativeUITestSupport.hpp"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <sys/utsname.h>

namespace {

using namespace ORVOrvantaOSCapabilityBroker;
using NativeUITest::bytes;
using NativeUITest::payload;
using NativeUITest::text;

const std::string invalidPayload =
    "[ORVOS:invalid-payload] The capability payload is malformed or exceeds the operation-specific limit.";
const std::string invalidURL = "[ORVOS:invalid-payload] The network capability accepts HTTPS URLs only.";
const std::string payloadTooLarge =
    "[ORVOS:payload-too-large] The capability payload exceeds the configured size limit.";

std::string outcome(const std::function<void()>& request)
{
    try {
        request();
    } catch (const ORVBrokerError& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "no error";
}

std::string checked(const std::string& capability, const std::string& operation,
                    const std::vector<std::uint8_t>& request)
{
    return outcome([&] { checkDesktopPayload(capability, operation, request); });
}

std::string perform(const std::string& capability, const std::string& operation,
                    const std::vector<std::uint8_t>& request = {})
{
    return text(performDesktop(capability, operation, request, "Desk"));
}

// Runs the request on another thread, as the router does, while the GUI thread serves it.
std::string performFromRouter(const std::string& capability, const std::string& operation,
                              const std::vector<std::uint8_t>& request)
{
    auto reply = std::async(std::launch::async, [&] {
        try {
            return perform(capability, operation, request);
        } catch (const std::exception& error) {
            return std::string("error: ") + error.what();
        }
    });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    return reply.get();
}

ORVOSCapabilityTextPayload textPayload(std::string value) { return {std::move(value), std::nullopt}; }

} // namespace

TEST(DesktopClipboard, WritesReadsAndClearsThePlainText)
{
    EXPECT_EQ(perform("clipboard.text", "write", payload(ORVOSCapabilityTextPayload{"Grüße", "ignored.txt"})),
              R"({"text":"Clipboard text updated."})");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Grüße"));
    EXPECT_EQ(perform("clipboard.text", "read"), R"({"text":"Grüße"})");

    EXPECT_EQ(perform("clipboard.text", "clear"), R"({"text":"Clipboard cleared."})");
    EXPECT_EQ(perform("clipboard.text", "read"), R"({"text":""})");

    // An image on the clipboard is no text.
    auto* image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(image);
    EXPECT_EQ(perform("clipboard.text", "read"), R"({"text":""})");
}

TEST(DesktopClipboard, SixtyFourKibibytesIsTheLimitEachWay)
{
    const std::string longest(65536, 'a');
    EXPECT_EQ(checked("clipboard.text", "write", payload(textPayload(longest))), "no error");
    EXPECT_EQ(checked("clipboard.text", "write", payload(textPayload(longest + "a"))), invalidPayload);
    // Multi-byte characters count in bytes: 32,769 two-byte letters are over.
    std::string twoByte;
    for (int index = 0; index < 32769; ++index) twoByte += "é";
    EXPECT_EQ(checked("clipboard.text", "write", payload(textPayload(twoByte))), invalidPayload);
    EXPECT_EQ(checked("clipboard.text", "write", bytes(R"({"suggestedName":"x"})")), invalidPayload);

    perform("clipboard.text", "write", payload(textPayload(longest)));
    EXPECT_EQ(perform("clipboard.text", "read"), text(payload(textPayload(longest))));

    QGuiApplication::clipboard()->setText(QString(65537, QLatin1Char('b')));
    EXPECT_EQ(outcome([] { perform("clipboard.text", "read"); }), payloadTooLarge);
    QGuiApplication::clipboard()->clear();
}

TEST(DesktopClipboard, WorksWhenAskedFromTheRouterThread)
{
    EXPECT_EQ(performFromRouter("clipboard.text", "write", payload(textPayload("from afar"))),
              R"({"text":"Clipboard text updated."})");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("from afar"));
    EXPECT_EQ(performFromRouter("clipboard.text", "read", {}), R"({"text":"from afar"})");
}

TEST(DesktopOpenURL, AcceptsOnlyWebAndMailLinksWithoutUserInformation)
{
    const struct {
        std::string url;
        bool accepted;
    } cases[] = {
        {"https://example.org/a?b=c#d", true},
        {"HTTP://example.org", true},
        {"mailto:someone@example.org", true},
        {"mailto:", true},
        {"https://", false},
        {"https:///path", false},
        {"https://user@example.org/", false},
        {"https://user:secret@example.org/", false},
        {"https://:secret@example.org/", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org/", false},
        {"javascript:alert(1)", false},
        {"example.org", false},
        {"", false},
        {"https://exa mple.org/", false},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(validOpenURL(entry.url).has_value(), entry.accepted) << entry.url;
        EXPECT_EQ(checked("applications.open", "url", payload(ORVOSCapabilityApplicationURLPayload{entry.url})),
                  entry.accepted ? "no error" : invalidURL)
            << entry.url;
    }

    const std::string head = "https://example.org/";
    EXPECT_TRUE(validOpenURL(head + std::string(2048 - head.size(), 'a')));
    EXPECT_FALSE(validOpenURL(head + std::string(2049 - head.size(), 'a')));
    EXPECT_EQ(checked("applications.open", "url", bytes(R"({"link":"https://example.org"})")), invalidURL);
}

TEST(DesktopOpenURL, HandsTheParsedLinkToTheDesktopOpener)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString received = folder.filePath("received");
    const QString opener = folder.filePath("xdg-open");
    {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && /bin/mv '%1.part' '%1'\n")
                         .arg(received)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", folder.path().toUtf8().constData(), 1);

    EXPECT_EQ(perform("applications.open", "url",
                      payload(ORVOSCapabilityApplicationURLPayload{"HTTPS://Example.ORG/a%20b?q=1"})),
              R"({"text":"Opened https://example.org/a%20b?q=1"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(received); }, 30000));
    QFile file(received);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "https://example.org/a%20b?q=1");

    // No opener on PATH: the desktop cannot open it.
    QFile::remove(opener);
    EXPECT_EQ(outcome([] {
                  perform("applications.open", "url", payload(ORVOSCapabilityApplicationURLPayload{"mailto:a@b.c"}));
              }),
              "[ORVOS:unavailable] Linux could not open the requested URL or application.");
    setenv("PATH", savedPath.c_str(), 1);
}

TEST(DesktopDialogs, PayloadLimitsAreCheckedBeforeConsent)
{
    const std::string title(512, 't'), message(4096, 'm'), button(64, 'b');
    const struct {
        const char* capability;
        std::vector<std::uint8_t> request;
        std::string expected;
    } cases[] = {
        {"native-ui.alert", payload(ORVOSCapabilityAlertPayload{title, message}), "no error"},
        {"native-ui.alert", payload(ORVOSCapabilityAlertPayload{"", ""}), "no error"},
        {"native-ui.alert", payload(ORVOSCapabilityAlertPayload{title + "t", message}), invalidPayload},
        {"native-ui.alert", payload(ORVOSCapabilityAlertPayload{title, message + "m"}), invalidPayload},
        {"native-ui.alert", bytes(R"({"title":"only"})"), invalidPayload},
        {"native-ui.confirm", payload(ORVOSCapabilityConfirmationPayload{title, message, button, button}), "no error"},
        // Empty button titles pass the check and fail only after consent.
        {"native-ui.confirm", payload(ORVOSCapabilityConfirmationPayload{"", "", "", ""}), "no error"},
        {"native-ui.confirm", payload(ORVOSCapabilityConfirmationPayload{title + "t", "", "Y", "N"}), invalidPayload},
        {"native-ui.confirm", payload(ORVOSCapabilityConfirmationPayload{"", message + "m", "Y", "N"}), invalidPayload},
        {"native-ui.confirm", payload(ORVOSCapabilityConfirmationPayload{"", "", button + "b", "N"}), invalidPayload},
        {"native-ui.confirm", payload(ORVOSCapabilityConfirmationPayload{"", "", "Y", button + "b"}), invalidPayload},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(checked(entry.capability, "show", entry.request), entry.expected)
            << entry.capability << " " << text(entry.request).substr(0, 60);
}

TEST(DesktopDialogs, AnAlertWaitsForItsOneButton)
{
    QString shownTitle, shownMessage;
    QStringList buttons;
    NativeUITest::whenShown([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                            [&](QWidget* widget) {
                                auto* box = static_cast<QMessageBox*>(widget);
                                shownTitle = box->text();
                                shownMessage = box->informativeText();
                                for (QAbstractButton* button : box->buttons()) buttons << button->text();
                                box->buttons().first()->click();
                            });
    EXPECT_EQ(performFromRouter("native-ui.alert", "show", payload(ORVOSCapabilityAlertPayload{"Saved", "All done."})),
              R"({"text":"Alert dismissed."})");
    EXPECT_EQ(shownTitle, QStringLiteral("Saved"));
    EXPECT_EQ(shownMessage, QStringLiteral("All done."));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
}

TEST(DesktopDialogs, AConfirmationAnswersWhichButtonEndedIt)
{
    const auto answer = [](const QString& pressed) {
        NativeUITest::whenShown([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                                [pressed](QWidget* widget) {
                                    auto* box = static_cast<QMessageBox*>(widget);
                                    EXPECT_EQ(box->text(), QStringLiteral("Delete?"));
                                    EXPECT_EQ(box->informativeText(), QStringLiteral("It cannot be undone."));
                                    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Delete"));
                                    for (QAbstractButton* button : box->buttons())
                                        if (button->text() == pressed) button->click();
                                });
        return performFromRouter(
            "native-ui.confirm", "show",
            payload(ORVOSCapabilityConfirmationPayload{"Delete?", "It cannot be undone.", "Delete", "Keep"}));
    };
    EXPECT_EQ(answer("Delete"), R"({"confirmed":true})");
    EXPECT_EQ(answer("Keep"), R"({"confirmed":false})");

    // Approved, yet a button without a title is refused before anything is shown.
    EXPECT_EQ(outcome([] {
                  perform("native-ui.confirm", "show",
                          payload(ORVOSCapabilityConfirmationPayload{"Delete?", "", "Delete", ""}));
              }),
              payloadTooLarge);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(DesktopSystem, InformationNamesThisSystemAndBuild)
{
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    const auto info =
        ORVOSWire::decode<ORVOSCapabilitySystemInfo>(performDesktop("system.info", "read", bytes("junk"), "Desk"));
    EXPECT_EQ(info.operatingSystem, "Linux");
    EXPECT_EQ(info.operatingSystemVersion, threePartVersion(names.release));
    EXPECT_EQ(info.architecture, names.machine);
    EXPECT_EQ(info.orvantaVersion, BasicOrvantaVersion::Values::compiledIn().shortVersionString.value_or("Unknown"));

    const std::pair<std::string, std::string> versions[] = {
        {"6.1.0-18-amd64", "6.1.0"},      {"6.8", "6.8.0"}, {"5.15.153.1-microsoft", "5.15.153"}, {"7", "7.0.0"},
        {"6.10.12+bpo-amd64", "6.10.12"}, {"", "0.0.0"},
    };
    for (const auto& [release, expected] : versions) EXPECT_EQ(threePartVersion(release), expected) << release;
}

TEST(DesktopSystem, ScreensAreListedInOrderFromOne)
{
    const auto screens = ORVOSWire::decode<std::vector<ORVOSCapabilityDisplaySummary>>(
        performDesktop("system.display", "list", {}, "Desk"));
    const auto platformScreens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), static_cast<std::size_t>(platformScreens.size()));
    int mainCount = 0;
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const QScreen* screen = platformScreens[static_cast<int>(index)];
        EXPECT_EQ(screens[index].id, static_cast<std::int64_t>(index + 1));
        EXPECT_EQ(screens[index].name, screen->name().toStdString());
        EXPECT_EQ(screens[index].widthPoints, screen->geometry().width());
        EXPECT_EQ(screens[index].widthPixels, std::llround(screen->devicePixelRatio() * screen->geometry().width()));
        EXPECT_EQ(screens[index].scaleFactor, screen->devicePixelRatio());
        mainCount += screens[index].isMain ? 1 : 0;
    }
    EXPECT_EQ(mainCount, 1);
}

TEST(DesktopSystem, BeepAndUnknownPairs)
{
    EXPECT_EQ(perform("audio.system", "beep", bytes("ignored")), R"({"text":"System alert sound played."})");
    EXPECT_EQ(checked("clipboard.text", "paste", {}),
              "[ORVOS:unsupported-operation] Unsupported capability operation: clipboard.text/paste.");
}
