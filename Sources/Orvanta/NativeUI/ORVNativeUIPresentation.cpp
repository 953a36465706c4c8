/*
 * Builds and runs each modal surface for a single request and turns the user's action into a
 * result record. Windows and sheets share one form controller and differ only in parent and
 * placement, while menus and the text prompt are assembled here from Qt widgets. Menus and the
 * prompt show a "Requested by" line with the namespace, and each function blocks in exec until the
 * user answers.
 */
#include "NativeUI/ORVNativeUIPresentation.hpp"

#include "NativeUI/NativeFormWindowController.hpp"
#include "NativeUI/ORVNativeUIError.hpp"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The key window, or else a shown main window of the application.
QWidget* activeWindow()
{
    // The fallback scans the top-level widgets in the order Qt lists them and takes the first
    // visible QMainWindow; null means neither was found.
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// result() can throw when the values exceed their limits; the exception is caught and held so the
// form is hidden before it propagates, and answer is read only when nothing was caught.
ORVOSNativeUIWindowResult runForm(NativeFormWindowController& form)
{
    form.activateWindow();
    form.exec();
    std::optional<ORVOSNativeUIWindowResult> answer;
    std::exception_ptr failure;
    try {
        answer = form.result();
    } catch (...) {
        failure = std::current_exception();
    }
    form.hide();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return *answer;
}

} // namespace

ORVOSNativeUIWindowResult ORVNativeUIPresentation::presentWindow(const ORVOSNativeUIWindowPayload& request,
                                                                 const QString& nameSpace)
{
    // A free-standing window has no parent, so it is centred on the primary screen's available
    // area; with no screen it keeps its default position.
    NativeFormWindowController form(request, nameSpace, nullptr);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        form.move(screen->availableGeometry().center() - form.rect().center());
    }
    return runForm(form);
}

ORVOSNativeUIWindowResult ORVNativeUIPresentation::presentSheet(const ORVOSNativeUIWindowPayload& request,
                                                                const QString& nameSpace)
{
    QWidget* parent = activeWindow();
    if (!parent) {
        throw ORVNativeUIError(ORVNativeUIError::Case::parentWindowUnavailable);
    }
    // The form is parented to the active window and centred over that window's geometry.
    NativeFormWindowController form(request, nameSpace, parent);
    form.move(parent->geometry().center() - form.rect().center());
    return runForm(form);
}

ORVOSNativeUIMenuResult ORVNativeUIPresentation::presentMenu(const ORVOSNativeUIMenuPayload& request,
                                                             const QString& nameSpace, bool atPointer)
{
    QMenu menu(QString::fromStdString(request.title));
    // The requester line is a disabled first entry with no data, followed by a separator, so it
    // cannot be chosen as an item.
    QAction* requester = menu.addAction(QStringLiteral("Requested by ") + nameSpace);
    requester->setEnabled(false);
    menu.addSeparator();
    for (const ORVOSNativeUIMenuItem& item : request.items) {
        QAction* action = menu.addAction(QString::fromStdString(item.title));
        // The item's id travels in the action's data and becomes the result when that action is
        // chosen.
        action->setData(QString::fromStdString(item.id));
        action->setEnabled(item.isEnabled);
    }

    // The anchor: the pointer, or the centre of the active window, or a fixed screen point.
    QPoint anchor;
    QWidget* window = activeWindow();
    if (atPointer) {
        anchor = QCursor::pos();
    } else if (window) {
        anchor = window->mapToGlobal(window->rect().center());
    } else {
        anchor = QPoint(480, 320);
    }
    // With no primary screen there is nowhere to show the menu, so the request fails before exec.
    if (!QGuiApplication::primaryScreen()) {
        throw ORVNativeUIError(ORVNativeUIError::Case::nativeWindowUnavailable);
    }
    QAction* chosen = menu.exec(anchor);
    ORVOSNativeUIMenuResult answer;
    // A dismissed menu returns null, leaving selectedItemID unset; the requester line and the
    // separator carry no data and are excluded.
    if (chosen && chosen != requester && chosen->data().isValid()) {
        answer.selectedItemID = chosen->data().toString().toStdString();
    }
    return answer;
}

ORVOSNativeUIInputResult ORVNativeUIPresentation::presentInput(const ORVOSNativeUIInputPayload& request,
                                                               const QString& nameSpace)
{
    QDialog prompt;
    prompt.setObjectName(QStringLiteral("nativeTextPrompt"));
    prompt.setWindowTitle(QString::fromStdString(request.title));
    auto* layout = new QVBoxLayout(&prompt);
    auto* title = new QLabel(QString::fromStdString(request.title));
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    QStringList paragraphs;
    if (!request.message.empty()) {
        paragraphs.append(QString::fromStdString(request.message));
    }
    // The requester text always follows the message, separated by a blank line, or stands alone
    // when the message is empty.
    paragraphs.append(QStringLiteral("Requested by ") + nameSpace);
    auto* informative = new QLabel(paragraphs.join(QStringLiteral("\n\n")));
    informative->setObjectName(QStringLiteral("informative"));
    informative->setWordWrap(true);
    layout->addWidget(informative);
    auto* field = new QLineEdit(QString::fromStdString(request.defaultValue));
    field->setPlaceholderText(QString::fromStdString(request.placeholder));
    field->setFixedSize(320, 24);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox;
    QPushButton* proceed = buttons->addButton(QStringLiteral("Continue"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    proceed->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &prompt, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &prompt, &QDialog::reject);
    layout->addWidget(buttons);

    prompt.activateWindow();
    ORVOSNativeUIInputResult answer;
    // Any ending other than Continue, including Escape or closing the window, reports cancelled
    // with no value.
    if (prompt.exec() != QDialog::Accepted) {
        answer.cancelled = true;
        return answer;
    }
    std::string value = field->text().toStdString();
    // The limit counts UTF-8 bytes of the entered text: 16384 ASCII characters pass, 16385 fail,
    // and multibyte characters use up the limit faster, even though the user already accepted.
    if (value.size() > 16384) {
        throw ORVNativeUIError(ORVNativeUIError::Case::responseTooLarge);
    }
    answer.value = std::move(value);
    return answer;
}
