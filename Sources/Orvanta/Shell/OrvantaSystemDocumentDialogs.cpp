#include "Shell/OrvantaDocumentDialogs.hpp"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
const QString programFilter = QStringLiteral("Didir Odizu programs (*.sb *.SB);;Text files (*.txt);;All files (*)");

class SystemDocumentDialogs final : public OrvantaDocumentDialogs {
public:
    QStringList chooseFilesToOpen(QWidget* parent) override {
        return QFileDialog::getOpenFileNames(parent, QStringLiteral("Open"), QString(), programFilter);
    }

    std::optional<QString> chooseSaveLocation(QWidget* parent, const QString& suggestedName) override {
        const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save"), suggestedName,
                                                          QStringLiteral("Didir Odizu programs (*.sb)"));
        if (path.isEmpty()) return std::nullopt;
        return path;
    }

    UnsavedAnswer askAboutUnsavedDocuments(QWidget* parent, const QStringList& titles) override {
        QMessageBox box(parent);
        box.setIcon(QMessageBox::Warning);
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
        if (box.clickedButton() == save) return UnsavedAnswer::save;
        if (box.clickedButton() == discard) return UnsavedAnswer::discard;
        return UnsavedAnswer::cancel;
    }
};
} // namespace

std::unique_ptr<OrvantaDocumentDialogs> makeOrvantaSystemDocumentDialogs() {
    return std::make_unique<SystemDocumentDialogs>();
}
