/*
 * Presents the consent prompt for one capability request and reports the user's answer. `confirm`
 * runs on the GUI thread, logs the request, shows the modal box built by `ask` with the body from
 * `informativeText`, and logs the decision by its `caseName`. Any way out of the box other than
 * the two allowing buttons ends in denied. The Always Allow button exists only when the request
 * may be remembered.
 */
#include "CapabilityBroker/ORVOSConsentPrompt.hpp"

#include <cstdio>
#include <string>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "Run/GuiThreadCall.hpp"

namespace ORVOrvantaOSCapabilityBroker {
namespace {

// Writes one line to standard error under a fixed prefix. The log lines built below carry
// identifiers and the decision but never the detail text.
void log(const std::string& line) { std::fprintf(stderr, "io.orvanta.orvanta OSSDKConsent: %s\n", line.c_str()); }

// The body quotes the library, then the capability/operation pair, then the request's detail, then
// explains Allow Once. It ends with one of two sentences chosen by whether the grant may be
// remembered.
QString informativeText(std::string_view namespaceName, std::string_view capability, std::string_view operation,
                        std::string_view detail, bool allowsRemembered)
{
    // A string_view need not be null-terminated, so the conversion passes the explicit size
    // instead of relying on a terminator.
    const auto text = [](std::string_view value) { return QString::fromUtf8(value.data(), qsizetype(value.size())); };
    QString informative = QStringLiteral("The native library \u2018") + text(namespaceName) +
        QStringLiteral("\u2019 requests \u2018") + text(capability) + "/" + text(operation) +
        QStringLiteral("\u2019.\n\n") + text(detail) + QStringLiteral("\n\nAllow Once approves only this request. ");
    informative += allowsRemembered
        ? QStringLiteral("Always Allow remembers this capability and operation for this library only. "
                         "You can revoke remembered grants in Privacy & Permissions from the main toolbar.")
        : QStringLiteral("This operation always requires fresh approval and cannot be remembered.");
    return informative;
}

ConsentDecision ask(std::string_view namespaceName, std::string_view capability, std::string_view operation,
                    std::string_view detail, bool allowsRemembered)
{
    QMessageBox box;
    box.setObjectName(QStringLiteral("capability-consent"));
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("Allow an operating-system capability?"));
    box.setInformativeText(informativeText(namespaceName, capability, operation, detail, allowsRemembered));
    box.setTextFormat(Qt::PlainText);
    // One role for all buttons keeps them in this order whatever the desktop's button layout.
    QPushButton* allowOnce = box.addButton(QStringLiteral("Allow Once"), QMessageBox::ActionRole);
    QPushButton* alwaysAllow = allowsRemembered
        ? box.addButton(QStringLiteral("Always Allow for This Library"), QMessageBox::ActionRole)
        : nullptr;
    QPushButton* deny = box.addButton(QStringLiteral("Deny"), QMessageBox::ActionRole);
    // Escape and the default button are both Deny, so Escape or Return without a deliberate choice
    // denies.
    box.setEscapeButton(deny);
    box.setDefaultButton(deny);
    // Brings the box to the front before `exec` blocks in its own event loop until the box closes.
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();

    // May be null when the box closed without any button; that case and Deny both fall through to
    // denied.
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == allowOnce) return ConsentDecision::allowOnce;
    if (clicked && clicked == alwaysAllow) return ConsentDecision::alwaysAllow;
    return ConsentDecision::denied;
}

} // namespace

// The return after the switch also covers a value outside the three enumerators.
std::string_view caseName(ConsentDecision decision)
{
    switch (decision) {
    case ConsentDecision::allowOnce: return "allowOnce";
    case ConsentDecision::alwaysAllow: return "alwaysAllow";
    case ConsentDecision::denied: break;
    }
    return "denied";
}

// The lambda captures the views by reference. This holds because the caller waits until the GUI
// thread has run it, as the header describes.
ConsentDecision confirm(std::string_view requestID, std::string_view namespaceName, std::string_view capability,
                        std::string_view operation, std::string_view detail, bool allowsRemembered)
{
    // The denied fallback is the answer for a process without an application, as the header
    // states.
    return callOnGuiThread(ConsentDecision::denied, [&] {
        log("Presenting OS capability consent id=" + std::string(requestID) +
            " namespace=" + std::string(namespaceName) + " capability=" + std::string(capability) +
            " operation=" + std::string(operation));
        const ConsentDecision decision = ask(namespaceName, capability, operation, detail, allowsRemembered);
        log("OS capability consent decision id=" + std::string(requestID) +
            " decision=" + std::string(caseName(decision)));
        return decision;
    });
}

} // namespace ORVOrvantaOSCapabilityBroker
