// Form windows, sheets, menus and text prompts shown for a request, answered from the test as a
// user would, on real widgets.
#include "NativeUI/NativeProgressPanelController.hpp"
#include "NativeUITestSupport.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <future>

using namespace NativeUITest;

namespace {

// Sends the request as an encoded "native-ui.window" show call and returns the reply bytes as
// text. The call does not return until the form is answered, so a whenFormShown or whenShown
// handler has to be scheduled before calling it, or the test waits on a form that nobody answers.
std::string showWindow(const ORVOSNativeUIWindowPayload& request, const std::string& nameSpace = "Acme")
{
    return text(ORVOrvantaNativeUI::perform("native-ui.window", "show", payload(request), nameSpace));
}

// Looks the button up by object name, which these tests expect to equal the button's ID from the
// request ("ok", "cancel", "save"); an unknown name gives a null pointer and the click then
// crashes.
void click(QWidget* form, const char* button) { form->findChild<QPushButton*>(button)->click(); }

// An open menu is a popup rather than a modal widget, so it is found through the active popup; the
// cast gives null for any other kind of popup, which keeps whenShown polling.
QMenu* shownMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Has to be called before the request that opens the menu, since that request blocks. If no action
// carries exactly the given title, nothing is clicked and the menu stays open.
void chooseInMenu(const QString& title)
{
    whenShown([] { return shownMenu(); },
              [title](QWidget* widget) {
                  auto* menu = static_cast<QMenu*>(widget);
                  for (QAction* action : menu->actions()) {
                      if (action->text() == title) {
                          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                          return;
                      }
                  }
              });
}

QDialog* shownPrompt()
{
    // Only a dialog named "nativeTextPrompt" counts, so a form window or any other modal dialog is
    // never answered as if it were a prompt.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->objectName() == QStringLiteral("nativeTextPrompt") ? dialog : nullptr;
}

// Matches on the visible caption ("Continue", "Cancel") and returns null when no button has it;
// the callers click the result without checking.
QPushButton* promptButton(QWidget* prompt, const QString& title)
{
    for (QPushButton* button : prompt->findChildren<QPushButton*>()) {
        if (button->text() == title) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

TEST(NativeUIForms, EveryFieldKindAnswersWithItsValueText)
{
    using Kind = ORVOSNativeUIFieldKind;
    ORVOSNativeUIWindowPayload request;
    request.title = "Settings";
    request.message = "Choose.";
    // The first member of each field is the ID that keys the reply's values, and the fifth is its
    // starting value, as the readValue check on "agree" shows. The font's starting value names a
    // family that is not installed and a size that is not a number.
    request.fields = {
        {"name", "Name", Kind::text, "Your name", "Ann", {}, true},
        {"notes", "Notes", Kind::multiline, std::nullopt, std::nullopt, {}, false},
        {"agree", "Agree", Kind::checkbox, std::nullopt, "false", {}, false},
        {"size", "Size", Kind::radio, std::nullopt, "M", {"S", "M", "L"}, false},
        {"colour", "Colour", Kind::color, std::nullopt, std::nullopt, {}, false},
        {"font", "Font", Kind::font, std::nullopt, "NoSuchFamilyAnywhere|big", {}, false},
    };
    request.buttons = {{"save", "Save", "default"}};

    QString caption;
    int height = 0;
    QString fontTitle;
    // Runs once the form is the active modal widget. It reads the caption, the height and the font
    // button's text before clicking Save, because the form is finished after that click.
    whenFormShown([&](NativeFormWindowController* form) {
        caption = form->findChild<QLabel*>("requestedBy")->text();
        height = form->height();
        fontTitle = form->findChild<QPushButton*>("font")->text();
        EXPECT_EQ(form->readValue("agree"), QStringLiteral("false"));
        form->findChild<QLineEdit*>("name")->setText("Bob");
        auto* notes = form->findChild<QPlainTextEdit*>("notes");
        QTest::keyClicks(notes, "two");
        QTest::keyClick(notes, Qt::Key_Return);
        QTest::keyClicks(notes, "lines");
        form->findChild<QCheckBox*>("agree")->click();
        // Radio buttons are named "size::" plus the option's index counted from 0, so "size::2"
        // picks "L" out of S, M and L.
        form->findChild<QRadioButton*>("size::2")->click();
        click(form, "save");
    });
    const std::string reply = showWindow(request);

    // The unknown family falls back to the system's general font and the unreadable size to 13, so
    // the expected text is built from whatever family this machine reports. The reply lists values
    // in key order (agree, colour, font, name, notes, size), not in field order, and the colour
    // field with no starting value answers "#3478F6".
    const QString systemFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    EXPECT_EQ(reply,
              R"({"selectedButtonID":"save","values":{"agree":"true","colour":"#3478F6","font":")" +
                  systemFamily.toStdString() +
                  R"(|13.0","name":"Bob","notes":"two\nlines","size":"L"},"cancelled":false})");
    EXPECT_EQ(caption, QStringLiteral("Requested by Acme"));
    EXPECT_EQ(height, 780) << "66+126+66+130+82+82+230 = 782, capped";
    EXPECT_EQ(fontTitle, systemFamily + QStringLiteral(" · 13 pt"));
    // Once it has been answered, the form no longer remains as a modal window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(NativeUIForms, RequiredFieldsHoldTheFormButCancelEndsIt)
{
    ORVOSNativeUIWindowPayload request = formRequest();
    // A required field whose starting value is only spaces counts as empty, so pressing OK is
    // expected to leave the form open.
    request.fields[0].required = true;
    request.fields[0].defaultValue = "   ";
    bool stayedOpen = false;
    whenFormShown([&](NativeFormWindowController* form) {
        click(form, "ok");
        // Lets any close or finish caused by the click take effect before the form's state is
        // read.
        QApplication::processEvents();
        stayedOpen = form->isVisible() && !form->didFinish();
        form->findChild<QLineEdit*>("name")->setText(" still blank? no ");
        form->findChild<QLineEdit*>("name")->setText("  ");
        // Cancel ends the form even though the required field is blank, and the reply carries the
        // value untrimmed, as the expected "  " shows.
        click(form, "cancel");
    });
    EXPECT_EQ(showWindow(request), R"({"selectedButtonID":"cancel","values":{"name":"  "},"cancelled":true})");
    EXPECT_TRUE(stayedOpen);
}

TEST(NativeUIForms, ClosingOrEscapingTheWindow)
{
    // The close control: no button, cancelled, values kept.
    whenFormShown([](NativeFormWindowController* form) {
        form->findChild<QLineEdit*>("name")->setText("Kim");
        // close() stands for the window's close control rather than a button, so the reply has no
        // selectedButtonID key at all.
        form->close();
    });
    EXPECT_EQ(showWindow(formRequest()), R"({"values":{"name":"Kim"},"cancelled":true})");

    // A long namespace is cut at the end of the caption, in full for assistive technology.
    const std::string longName(300, 'n');
    QString shown;
    QString spoken;
    whenFormShown([&](NativeFormWindowController* form) {
        shown = form->findChild<QLabel*>("requestedBy")->text();
        spoken = form->findChild<QLabel*>("requestedBy")->accessibleName();
        form->close();
    });
    // The namespace is the last argument of perform, so this 300-character name is the one the
    // caption has to show.
    showWindow(formRequest(), longName);
    // The visible caption is cut with an ellipsis (U+2026) at its end, while the accessible name
    // keeps every character.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Requested by nnn")) && shown.endsWith(QChar(0x2026)))
        << shown.toStdString();
    EXPECT_EQ(spoken, QStringLiteral("Requested by ") + QString::fromStdString(longName));

    // Escape presses the cancel button.
    whenFormShown([](NativeFormWindowController* form) { QTest::keyClick(form, Qt::Key_Escape); });
    // Escape is tied to the button whose role is "cancel", so the reply names that button and
    // keeps the field's empty value.
    EXPECT_EQ(showWindow(formRequest()), R"({"selectedButtonID":"cancel","values":{"name":""},"cancelled":true})");

    // Without a cancel button Escape does nothing and Return presses the first button.
    ORVOSNativeUIWindowPayload request = formRequest();
    request.buttons = {{"go", "Go", "default"}};
    whenFormShown([](NativeFormWindowController* form) {
        QTest::keyClick(form, Qt::Key_Escape);
        // If Escape had closed the form, the reply assertion below would fail; the visibility
        // check keeps Return from being sent to a hidden window.
        QApplication::processEvents();
        if (form->isVisible()) {
            QTest::keyClick(form->findChild<QLineEdit*>("name"), Qt::Key_Return);
        }
    });
    EXPECT_EQ(showWindow(request), R"({"selectedButtonID":"go","values":{"name":""},"cancelled":false})");
}

TEST(NativeUIForms, OversizedValuesAreRefusedAndTheWindowCloses)
{
    whenFormShown([](NativeFormWindowController* form) {
        // One character over the 16,384 limit: the request ends with an error instead of a reply,
        // and the window is still expected to close.
        form->findChild<QLineEdit*>("name")->setText(QString(16385, QLatin1Char('x')));
        click(form, "ok");
    });
    EXPECT_EQ(failure([] { showWindow(formRequest()); }), "The native UI response exceeded the allowed input size.");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // 16,384 bytes in one value is still fine.
    whenFormShown([](NativeFormWindowController* form) {
        form->findChild<QLineEdit*>("name")->setText(QString(16384, QLatin1Char('y')));
        click(form, "ok");
    });
    // 'y' is one byte in UTF-8, so the reply is the empty-name reply plus exactly 16,384 bytes,
    // which checks the boundary without spelling out the long expected text.
    EXPECT_EQ(showWindow(formRequest()).size(),
              std::string(R"({"selectedButtonID":"ok","values":{"name":""},"cancelled":false})").size() + 16384);
}

TEST(NativeUIForms, WindowHeightsAndColourTexts)
{
    using Kind = ORVOSNativeUIFieldKind;
    // Builds one field per pair, with the given kind and as many "o" options as the count. IDs and
    // labels are the same in every field, so only kind and option count vary between cases.
    const auto fields = [](std::vector<std::pair<Kind, int>> kinds) {
        std::vector<ORVOSNativeUIField> list;
        for (const auto& [kind, options] : kinds) {
            list.push_back({"f", "F", kind, std::nullopt, std::nullopt, std::vector<std::string>(options, "o"), false});
        }
        return list;
    };
    struct HeightCase {
        std::vector<ORVOSNativeUIField> fields;
        int height;
    };
    // An empty form gives 300, and two multiline plus four text fields give 746. One radio group
    // of 11 options gives 530 and one of 2 gives 336, so height grows with the option count. Six
    // twelve-option groups reach the same 780 ceiling as the full form in the first test.
    const std::vector<HeightCase> heights = {
        {{}, 300},
        {fields({{Kind::multiline, 0},
                 {Kind::multiline, 0},
                 {Kind::text, 0},
                 {Kind::text, 0},
                 {Kind::text, 0},
                 {Kind::text, 0}}),
         746},
        {fields({{Kind::radio, 11}}), 530},
        {fields({{Kind::radio, 2}}), 336},
        {fields({{Kind::color, 0}, {Kind::font, 0}}), 394},
        {fields(std::vector<std::pair<Kind, int>>(6, {Kind::radio, 12})), 780},
    };
    for (const HeightCase& entry : heights) {
        EXPECT_EQ(NativeFormWindowController::windowHeight(entry.fields), entry.height);
    }

    // Parsing ignores '#' marks around the digits, as "##000000#" shows, and writes uppercase. Any
    // text that then isn't exactly six hex digits gives "#007AFF"; that covers a five-digit text,
    // a "0x" prefix, a leading space, non-hex letters and an empty text.
    const std::vector<std::pair<QString, QString>> colours = {
        {"#a1b2c3", "#A1B2C3"}, {"A1B2C3", "#A1B2C3"}, {"##000000#", "#000000"}, {"#FFFFF", "#007AFF"},
        {"0x12AB", "#007AFF"},  {" 12ABC", "#007AFF"}, {"#GGGGGG", "#007AFF"},   {"", "#007AFF"},
    };
    for (const auto& [hex, written] : colours) {
        EXPECT_EQ(NativeFormWindowController::hexString(NativeFormWindowController::color(hex)), written)
            << hex.toStdString();
    }
}

TEST(NativeUISheets, AttachToTheActiveWindowOrFail)
{
    // Hides the windows left by earlier tests and waits until none is active, because a sheet
    // attaches to the active window; with none, the request fails with the expected message.
    hideAllWindows();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 10000));
    EXPECT_EQ(failure([] { ORVOrvantaNativeUI::perform("native-ui.sheet", "show", payload(formRequest()), "Acme"); }),
              "A parent application window is not available for the requested sheet.");

    QWidget parent;
    parent.resize(700, 500);
    parent.show();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent, 10000));
    QWidget* attachedTo = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    // A sheet is a form whose parent is the active window and whose modality blocks only that
    // window.
    whenFormShown([&](NativeFormWindowController* form) {
        attachedTo = form->parentWidget();
        modality = form->windowModality();
        click(form, "ok");
    });
    EXPECT_EQ(text(ORVOrvantaNativeUI::perform("native-ui.sheet", "show", payload(formRequest()), "Acme")),
              R"({"selectedButtonID":"ok","values":{"name":""},"cancelled":false})");
    EXPECT_EQ(attachedTo, &parent);
    EXPECT_EQ(modality, Qt::WindowModal);

    // A progress panel that has just opened is the active window, so the next sheet goes on it.
    const std::string session =
        ORVOSWire::decode<ORVOSNativeUIProgressBeginResult>(
            ORVOrvantaNativeUI::perform("native-ui.progress", "begin",
                                        payload(ORVOSNativeUIProgressBeginPayload{"Busy", "", true, 0}), "Acme"))
            .identifier;
    QWidget* panel = ORVOrvantaNativeUI::progressPanel(session);
    // Waits for the panel itself to become active, since the sheet follows whichever window is
    // active when it is requested.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel, 10000));
    whenFormShown([&](NativeFormWindowController* form) {
        attachedTo = form->parentWidget();
        form->close();
    });
    ORVOrvantaNativeUI::perform("native-ui.sheet", "show", payload(formRequest()), "Acme");
    EXPECT_EQ(attachedTo, panel);
    // Ends the session so that the panel does not remain the active window for the tests that
    // follow.
    ORVOrvantaNativeUI::perform("native-ui.progress", "end", payload(ORVOSNativeUIProgressEndPayload{session}), "Acme");
}

TEST(NativeUIMenus, ChooseOrDismiss)
{
    // Three items with the middle one disabled; the namespace caption is expected to head the
    // menu.
    const ORVOSNativeUIMenuPayload request{"Actions",
                                           {{"open", "Open", true}, {"gone", "Gone", false}, {"save", "Save", true}}};
    QStringList shownTitles;
    bool requesterEnabled = true;
    whenShown([] { return shownMenu(); },
              [&](QWidget* widget) {
                  auto* menu = static_cast<QMenu*>(widget);
                  for (QAction* action : menu->actions()) {
                      shownTitles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
                  }
                  // The first action is the caption line, and it is expected to be disabled so
                  // that it cannot be chosen.
                  requesterEnabled = menu->actions().first()->isEnabled();
                  // The last action is "Save", so the reply names "save".
                  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().last()).center());
              });
    EXPECT_EQ(text(ORVOrvantaNativeUI::perform("native-ui.menu", "show", payload(request), "Acme")),
              R"({"selectedItemID":"save"})");
    EXPECT_EQ(shownTitles, QStringList({"Requested by Acme", "-", "Open", "Gone", "Save"}));
    EXPECT_FALSE(requesterEnabled);

    // A click on a disabled item chooses nothing; Escape dismisses.
    whenShown([] { return shownMenu(); },
              [](QWidget* widget) {
                  auto* menu = static_cast<QMenu*>(widget);
                  // Index 3 is "Gone", after the caption, the separator and "Open". A click on a
                  // disabled item leaves the menu open, so Escape dismisses it and the reply is an
                  // empty object.
                  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(3)).center());
                  QTest::keyClick(menu, Qt::Key_Escape);
              });
    EXPECT_EQ(text(ORVOrvantaNativeUI::perform("native-ui.menu", "show", payload(request), "Acme")), "{}");
}

TEST(NativeUIMenus, RegisteredContextMenuShowsItsStoredItems)
{
    // The menu is registered as "Edit", then shown as "EDIT" and unregistered as "edit", so the
    // test expects the identifier to match without regard to case.
    ORVOrvantaNativeUI::perform(
        "native-ui.context-menu", "register",
        payload(ORVOSNativeUIContextMenuRegistration{"Edit", "Edit", {{"cut", "Cut", true}, {"copy", "Copy", true}}}),
        "Shower");
    // Scheduled before the show call, because that call blocks until the menu is answered.
    chooseInMenu("Copy");
    EXPECT_EQ(text(ORVOrvantaNativeUI::perform("native-ui.context-menu", "show",
                                               payload(ORVOSNativeUIContextMenuIdentifier{"EDIT"}), "Shower")),
              R"({"selectedItemID":"copy"})");
    // Unregistering keeps the stored menu from reaching later tests.
    ORVOrvantaNativeUI::perform("native-ui.context-menu", "unregister",
                                payload(ORVOSNativeUIContextMenuIdentifier{"edit"}), "Shower");
}

TEST(NativeUIPrompts, ContinueOrCancel)
{
    // The second, third and fourth texts of the payload become the informative message, the
    // placeholder and the starting value, as the checks below show.
    const auto ask = [](const ORVOSNativeUIInputPayload& request) {
        return text(ORVOrvantaNativeUI::perform("native-ui.dialog", "input", payload(request), "Acme"));
    };
    QString informative;
    QString placeholder;
    whenShown(shownPrompt, [&](QWidget* prompt) {
        informative = prompt->findChild<QLabel*>("informative")->text();
        auto* field = prompt->findChild<QLineEdit*>();
        placeholder = field->placeholderText();
        // Appends to the starting value, so the reply shows both that "old" was filled in and that
        // quotes come back escaped in the JSON.
        field->setText(field->text() + " \"quoted\"");
        promptButton(prompt, "Continue")->click();
    });
    EXPECT_EQ(ask({"Rename", "Pick a name.", "name", "old"}), R"({"value":"old \"quoted\"","cancelled":false})");
    // The message is followed by a blank line and then the caption; with an empty message, only
    // the caption is shown.
    EXPECT_EQ(informative, QStringLiteral("Pick a name.\n\nRequested by Acme"));
    EXPECT_EQ(placeholder, QStringLiteral("name"));

    whenShown(shownPrompt, [&](QWidget* prompt) {
        informative = prompt->findChild<QLabel*>("informative")->text();
        promptButton(prompt, "Continue")->click();
    });
    EXPECT_EQ(ask({"Rename", "", "", ""}), R"({"value":"","cancelled":false})");
    EXPECT_EQ(informative, QStringLiteral("Requested by Acme"));

    whenShown(shownPrompt, [](QWidget* prompt) { promptButton(prompt, "Cancel")->click(); });
    // A cancelled prompt reports no value at all, not even its starting value "kept".
    EXPECT_EQ(ask({"Rename", "", "", "kept"}), R"({"cancelled":true})");

    whenShown(shownPrompt, [](QWidget* prompt) {
        prompt->findChild<QLineEdit*>()->setText(QString(16385, QLatin1Char('z')));
        promptButton(prompt, "Continue")->click();
    });
    // The same 16,384-byte cap applies to prompt answers as to form values.
    EXPECT_EQ(failure([&] { ask({"Rename", "", "", ""}); }), "The native UI response exceeded the allowed input size.");
}

TEST(NativeUIForms, AWindowRequestedFromAnotherThreadIsShownOnTheGuiThread)
{
    QThread* shownOn = nullptr;
    whenFormShown([&](NativeFormWindowController* form) {
        shownOn = form->thread();
        form->findChild<QLineEdit*>("name")->setText("From afar");
        click(form, "ok");
    });
    // The request runs on a worker thread. The main thread keeps its event loop turning in
    // qWaitFor until the future is ready, which lets the polling timer fire and the form be shown
    // and answered on the GUI thread.
    auto reply = std::async(std::launch::async, [] { return showWindow(formRequest(), "Worker"); });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    EXPECT_EQ(reply.get(), R"({"selectedButtonID":"ok","values":{"name":"From afar"},"cancelled":false})");
    EXPECT_EQ(shownOn, QApplication::instance()->thread());
}

TEST(NativeUIMenus, AnchoredAtTheWindowCentreThePointerOrAFixedPoint)
{
    // Records where the menu opened, dismisses it with Escape and returns that position; the reply
    // itself is ignored.
    const auto shownAt = [](const char* capability, const std::vector<std::uint8_t>& request) {
        QPoint position;
        whenShown([] { return shownMenu(); },
                  [&position](QWidget* menu) {
                      position = menu->pos();
                      QTest::keyClick(menu, Qt::Key_Escape);
                  });
        ORVOrvantaNativeUI::perform(capability, "show", request, "Anchors");
        return position;
    };
    const auto menu = payload(ORVOSNativeUIMenuPayload{"", {{"a", "A", true}}});

    hideAllWindows();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 10000));
    // With no active window, the menu is expected at this fixed point.
    EXPECT_EQ(shownAt("native-ui.menu", menu), QPoint(480, 320));

    QWidget window;
    window.setGeometry(40, 60, 400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
    // With a window active, the menu opens at the window's centre, mapped to screen coordinates.
    EXPECT_EQ(shownAt("native-ui.menu", menu), window.mapToGlobal(window.rect().center()));

    ORVOrvantaNativeUI::perform("native-ui.context-menu", "register",
                                payload(ORVOSNativeUIContextMenuRegistration{"ctx", "", {{"a", "A", true}}}),
                                "Anchors");
    // The pointer is process-wide: put it back for the tests that follow.
    const QPoint pointer = QCursor::pos();
    // A context menu opens at the pointer, so the pointer is first moved to a known point.
    QCursor::setPos(123, 77);
    EXPECT_EQ(shownAt("native-ui.context-menu", payload(ORVOSNativeUIContextMenuIdentifier{"ctx"})), QPoint(123, 77));
    QCursor::setPos(pointer);
    ORVOrvantaNativeUI::perform("native-ui.context-menu", "unregister",
                                payload(ORVOSNativeUIContextMenuIdentifier{"ctx"}), "Anchors");
}
