#pragma once
// The sheet over the main window that shares the active program's project by a six-character
// code (upload) or fetches a shared project or single program by its code and installs it
// (download). Built anew for each presentation; state lives only as long as the sheet.
#include "Registry/ORVRegistryClient/ORVRegistryClient.hpp"
#include "Sharing/BasicProjectArchive.hpp"
#include "Sharing/SharingBackgroundTask.hpp"
#include "Shell/OrvantaMainWindowState.hpp"

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class BasicCodeSharingSheet : public QDialog {
    Q_OBJECT
public:
    struct Inputs {
        BasicCodeSharingMode mode = BasicCodeSharingMode::upload;
        QString initialSource;
        QString initialTitle;
        std::optional<QString> initialFileURL;
        // Opens an installed project's entry file under a title.
        std::function<void(const QString& entryPoint, const QString& title)> onOpenDownloadedProject;
        ORVRegistryClient client;
    };

    BasicCodeSharingSheet(Inputs inputs, QWidget* parent);

    BasicCodeSharingMode mode() const { return inputs_.mode; }
    bool isWorking() const { return isWorking_; }
    const QString& errorMessage() const { return errorMessage_; }
    const QString& shareCode() const { return shareCode_; }
    const std::optional<ORVRegistryShareUpload>& shareResult() const { return shareResult_; }
    const std::optional<BasicHydratedProject>& downloadedProject() const { return downloadedProject_; }

    // The controls, for the window's tests and assistive technology.
    QPushButton* doneButton() const { return done_; }
    QPushButton* uploadButton() const { return uploadButton_; }
    QLabel* uploadNote() const { return uploadNote_; }
    QLabel* codeLabel() const { return codeLabel_; }
    QLabel* linkLabel() const { return linkLabel_; }
    QPushButton* copyCodeButton() const { return copyCode_; }
    QPushButton* copyLinkButton() const { return copyLink_; }
    QLineEdit* codeField() const { return codeField_; }
    QPushButton* downloadButton() const { return downloadButton_; }
    QLabel* downloadedTitleLabel() const { return downloadedTitle_; }
    QLabel* downloadedNoteLabel() const { return downloadedNote_; }
    QPlainTextEdit* downloadedPathView() const { return downloadedPath_; }
    QPushButton* openProjectButton() const { return openProject_; }
    QLabel* errorBanner() const { return errorText_; }
    QWidget* errorBannerBox() const { return errorBox_; }

    void upload();
    void download();
    // Closes the sheet. Running work goes on to its end (a download still installs its project);
    // its result is dropped with the sheet.
    void dismiss();

signals:
    void dismissed();

protected:
    void reject() override { dismiss(); }

private:
    QWidget* buildHeader();
    QWidget* buildUploadPane();
    QWidget* buildDownloadPane();
    QWidget* buildErrorBanner();
    void refresh();
    void codeEdited(const QString& text);
    void finishUpload(SharingOutcome<ORVRegistryShareUpload> outcome);
    void finishDownload(SharingOutcome<ORVRegistryProjectDownload> outcome);
    void downloadSingleProgram();
    void fail(const std::exception_ptr& error);
    void endWork();

    Inputs inputs_;
    std::optional<ORVRegistryShareUpload> shareResult_;
    QString shareCode_;
    std::optional<BasicHydratedProject> downloadedProject_;
    bool isWorking_ = false;
    QString errorMessage_;
    bool isDismissed_ = false;

    QPushButton* done_ = nullptr;
    QWidget* uploadCard_ = nullptr;
    QLabel* uploadNote_ = nullptr;
    QPushButton* uploadButton_ = nullptr;
    QWidget* resultBox_ = nullptr;
    QLabel* codeLabel_ = nullptr;
    QLabel* linkLabel_ = nullptr;
    QPushButton* copyCode_ = nullptr;
    QPushButton* copyLink_ = nullptr;
    QLineEdit* codeField_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QWidget* downloadedCard_ = nullptr;
    QLabel* downloadedTitle_ = nullptr;
    QLabel* downloadedNote_ = nullptr;
    QPlainTextEdit* downloadedPath_ = nullptr;
    QPushButton* openProject_ = nullptr;
    QWidget* errorBox_ = nullptr;
    QLabel* errorText_ = nullptr;
};
