/*
 * Attaches a window-owned presenter that watches the sharing field of the window state and keeps
 * at most one code sharing sheet matching codeShareMode. When the mode changes or clears, the open
 * sheet is dismissed. A set mode with no sheet builds one from the pending share data, the active
 * document and a fresh client. A sheet's own dismissal clears the mode.
 */
#include "Sharing/SharingInstallation.hpp"

#include "Sharing/BasicCodeSharingSheet.hpp"
#include "Shell/OrvantaMainWindow.hpp"

#include <QPointer>

namespace {

// Follows the window's sharing mode: one sheet per presentation, keyed by its mode.
class SharingPresenter : public QObject {
public:
    SharingPresenter(OrvantaMainWindow& window, SharingInstallation::ClientFactory makeClient)
        : QObject(&window), window_(window), makeClient_(std::move(makeClient))
    {
        connect(&window.state(), &OrvantaMainWindowState::changed, this, [this](OrvantaStateField field) {
            if (field == OrvantaStateField::sharing) follow();
        });
    }

private:
    void follow()
    {
        OrvantaMainWindowState& state = window_.state();
        // sheet_ is cleared before dismiss() so the dismissed handler, no longer finding its own
        // sheet in sheet_, does not clear the mode that caused the swap.
        if (sheet_ && (!state.codeShareMode || *state.codeShareMode != sheet_->mode())) {
            BasicCodeSharingSheet* leaving = sheet_;
            sheet_ = nullptr;
            leaving->dismiss();
        }
        if (!state.codeShareMode || sheet_) return;
        BasicCodeSharingSheet::Inputs inputs{*state.codeShareMode,
                                             state.pendingShareSource,
                                             state.pendingShareTitle,
                                             state.activeDocument().fileURL,
                                             [this](const QString& entryPoint, const QString& title) {
                                                 window_.actions().openHydratedProject(entryPoint, title);
                                             },
                                             makeClient_()};
        sheet_ = new BasicCodeSharingSheet(std::move(inputs), &window_);
        // shown captures this sheet's pointer, so a late dismissed signal from an older sheet
        // cannot reset a newer sheet or its mode.
        connect(sheet_, &BasicCodeSharingSheet::dismissed, this, [this, shown = sheet_.data()] {
            if (sheet_ != shown) return;
            sheet_ = nullptr;
            OrvantaMainWindowState& current = window_.state();
            current.set(current.codeShareMode, std::optional<BasicCodeSharingMode>(), OrvantaStateField::sharing);
        });
        sheet_->open();
    }

    OrvantaMainWindow& window_;
    SharingInstallation::ClientFactory makeClient_;
    QPointer<BasicCodeSharingSheet> sheet_;
};

} // namespace

ORVRegistryClient SharingInstallation::productionClient()
{
    return ORVRegistryClient(ORVRegistryClient::productionBaseURL(), ORVRegistryClient::sharedSession());
}

void SharingInstallation::install(OrvantaMainWindow& window, ClientFactory makeClient)
{
    // The window becomes the presenter's QObject parent and owns it, so it lives as long as the
    // window.
    new SharingPresenter(window, std::move(makeClient));
}
