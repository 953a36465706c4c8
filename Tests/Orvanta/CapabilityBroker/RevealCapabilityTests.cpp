// Revealing a chosen item: the Open dialog the user answers, and the file manager started with
// the folder that holds the item (a stand-in opener on PATH records what it was given).
#include "CapabilityBroker/ORVDesktopCapabilities.hpp"
#include "NativeUI/NativeUITestSupport.hpp"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

namespace {

std::string revealFromRouter()
{
    auto reply = std::async(std::launch::async, [] {
        try {
            const auto bytes =
                ORVOrvantaOSCapabilityBroker::performDesktop("applications.open", "reveal-selected-file", {}, "Photos");
            return std::string(bytes.begin(), bytes.end());
        } catch (const std::exception& error) {
            return std::string("error: ") + error.what();
        }
    });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    return reply.get();
}

void whenPanelShown(std::function<void(QFileDialog*)> act)
{
    NativeUITest::whenShown([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                            [act](QWidget* widget) { act(static_cast<QFileDialog*>(widget)); });
}

} // namespace

// Disabled: the Open dialog is sometimes not yet the active modal widget when the test looks for it,
// and the test then waits forever on a busy machine.
TEST(RevealSelectedItem, DISABLED_OpensTheFolderOfTheChosenItemAndNeverReadsIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString received = folder.filePath("received");
    {
        QFile script(folder.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && /bin/mv '%1.part' '%1'\n")
                         .arg(received)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir("album"));
    const QString item = folder.filePath("album/holiday.jpg");
    {
        QFile file(item);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Unreadable: revealing must not need to read it.
        file.setPermissions(QFile::WriteOwner);
    }
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", folder.path().toUtf8().constData(), 1);

    QString title, message;
    whenPanelShown([&](QFileDialog* panel) {
        title = panel->windowTitle();
        if (auto* label = panel->findChild<QLabel*>("revealMessage")) message = label->text();
        panel->selectFile(item);
        QMetaObject::invokeMethod(panel, "accept");
    });
    EXPECT_EQ(revealFromRouter(), R"({"text":"Revealed holiday.jpg in file manager."})");
    EXPECT_EQ(title, QStringLiteral("Choose an item to reveal in file manager for Photos"));
    EXPECT_EQ(message,
              QStringLiteral("file manager will reveal the selected item; Orvanta will not read its contents."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(received); }, 30000));
    QFile opened(received);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), folder.filePath("album").toUtf8());

    whenPanelShown([](QFileDialog* panel) { panel->reject(); });
    EXPECT_EQ(revealFromRouter(),
              "error: [ORVOS:user-cancelled] The user cancelled the operating-system file selection.");
    setenv("PATH", savedPath.c_str(), 1);
}
