/*
 * Implements the document dialogs with Qt's file dialog and message box, and
 * makeOrvantaSystemDocumentDialogs hands out a new instance. Each method runs its dialog modally
 * and turns a cancel into an empty answer: an empty list, nullopt or UnsavedAnswer::cancel.
 */
#include "Shell/OrvantaDocumentDialogs.hpp"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// The filter lists both cases of the extension so upper-case .SB files appear on case-sensitive
// file systems.
const QString programFilter = QStringLiteral("Didir Odizu programs (*.sb *.SB);;Text files (*.txt);;All files (*)");

class SystemDocumentDialogs final : public OrvantaDocumentDialogs {
public:
    QStringList chooseFilesToOpen(QWidget* parent) override
    {
        QFileDialog dialog(parent, QStringLiteral("Open"), QString(), programFilter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Several existing files can be picked at once, and all of them are returned.
        dialog.setFileMode(QFileDialog::ExistingFiles);
        if (dialog.exec() != QDialog::Accepted) return {};
        return dialog.selectedFiles();
    }

    std::optional<QString> chooseSaveLocation(QWidget* parent, const QString& suggestedName) override
    {
        QFileDialog dialog(parent, QStringLiteral("Save"), QString(), QStringLiteral("Didir Odizu programs (*.sb)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // A name typed without the extension still saves a program.
        dialog.setDefaultSuffix(QStringLiteral("sb"));
        dialog.selectFile(suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front();
    }

    UnsavedAnswer askAboutUnsavedDocuments(QWidget* parent, const QStringList& titles) override
    {
        QMessageBox box(parent);
        box.setIcon(QMessageBox::Warning);
        // A single title is named, while more titles are counted. For example, {"A", "B"} reads
        // "Save the changes to 2 documents before closing?" and the informative text lists "A, B".
        box.setText(titles.size() == 1
                        ? QStringLiteral("Save the changes to %1 before closing?").arg(titles.front())
                        : QStringLiteral("Save the changes to %1 documents before closing?").arg(titles.size()));
        box.setInformativeText(QStringLiteral("Unsaved changes: %1.\nIf you don't save, they will be lost.")
                                   .arg(titles.join(QStringLiteral(", "))));
        QPushButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.exec();
        // Escape, or closing the box, leaves neither Save nor Discard as the clicked button, so
        // the answer falls through to cancel.
        if (box.clickedButton() == save) return UnsavedAnswer::save;
        if (box.clickedButton() == discard) return UnsavedAnswer::discard;
        return UnsavedAnswer::cancel;
    }
};
} // namespace

std::unique_ptr<OrvantaDocumentDialogs> makeOrvantaSystemDocumentDialogs()
{
    return std::make_unique<SystemDocumentDialogs>();
}
