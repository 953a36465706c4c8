#pragma once
// The dialogs that document actions show, behind one interface so that tests answer them
// without blocking.
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

class OrvantaDocumentDialogs {
public:
    enum class UnsavedAnswer { save, discard, cancel };

    virtual ~OrvantaDocumentDialogs() = default;
    // The chosen files in the dialog's order; empty when cancelled.
    virtual QStringList chooseFilesToOpen(QWidget* parent) = 0;
    // The chosen location; none when cancelled.
    virtual std::optional<QString> chooseSaveLocation(QWidget* parent, const QString& suggestedName) = 0;
    // Asked before a window with unsaved documents closes (their titles given).
    virtual UnsavedAnswer askAboutUnsavedDocuments(QWidget* parent, const QStringList& titles) = 0;
};

std::unique_ptr<OrvantaDocumentDialogs> makeOrvantaSystemDocumentDialogs();
