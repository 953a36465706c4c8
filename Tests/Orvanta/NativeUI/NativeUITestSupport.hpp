#pragma once
// Real encoded requests for the native UI service, and answering the surfaces it shows by
// finding the shown widget from a polling timer (the request itself runs a nested event loop).
#include "Capabilities/ORVOSNativeUIRecords.hpp"
#include "NativeUI/NativeFormWindowController.hpp"
#include "NativeUI/ORVNativeUIError.hpp"
#include "NativeUI/ORVOrvantaNativeUI.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace NativeUITest {

inline std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }
inline std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
template <class Record> std::vector<std::uint8_t> payload(const Record& record) { return ORVOSWire::encode(record); }

// Waits on the GUI thread until `found` gives a widget, then acts on it once. Ten seconds at most.
inline void whenShown(std::function<QWidget*()> found, std::function<void(QWidget*)> act)
{
    auto* poll = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, found, act] {
        QWidget* widget = found();
        if (!widget && clock->elapsed() < 10000) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        delete clock;
        if (widget) {
            act(widget);
        }
    });
    poll->start(20);
}

inline void whenFormShown(std::function<void(NativeFormWindowController*)> act)
{
    whenShown([] { return qobject_cast<NativeFormWindowController*>(QApplication::activeModalWidget()); },
              [act](QWidget* widget) { act(static_cast<NativeFormWindowController*>(widget)); });
}

// The text that a failing request carries back, or "no error".
inline std::string failure(const std::function<void()>& request)
{
    try {
        request();
    } catch (const ORVNativeUIError& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "no error";
}

inline ORVOSNativeUIWindowPayload formRequest()
{
    ORVOSNativeUIWindowPayload request;
    request.title = "Sign in";
    request.message = "Enter your name.";
    request.fields = {{"name", "Name", ORVOSNativeUIFieldKind::text, "Your name", std::nullopt, {}, false}};
    request.buttons = {{"ok", "OK", "default"}, {"cancel", "Cancel", "cancel"}};
    return request;
}

// Every top-level window of earlier tests out of the way, so that "the active window" is known.
inline void hideAllWindows()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        widget->hide();
    }
    QApplication::processEvents();
}

} // namespace NativeUITest
