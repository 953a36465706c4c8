// The real file dialogs, answered by a timer as a user would.
#include "Shell/OrvantaDocumentDialogs.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Waits for the modal file dialog, types `name` into its file name field and accepts it.
void answerFileDialog(const QString& folder, const QString& name)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, folder, name] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        dialog->setDirectory(folder);
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (field)
            field->setText(name);
        else
            dialog->selectFile(name);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll->start(20);
}
} // namespace

TEST(SystemDialogs, ASaveLocationTypedWithoutExtensionBecomesAProgram)
{
    QTemporaryDir folder;
    auto dialogs = makeOrvantaSystemDocumentDialogs();
    answerFileDialog(folder.path(), "Maze");
    const std::optional<QString> chosen = dialogs->chooseSaveLocation(nullptr, "Untitled 2.sb");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QDir(folder.path()).filePath("Maze.sb"));
}
