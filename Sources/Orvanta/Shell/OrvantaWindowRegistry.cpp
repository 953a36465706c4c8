/*
 * Keeps one factory and at most one live window per identifier, in a single shared instance.
 * Windows are held by QPointer, so a deleted window reads as null and the next openWindow builds a
 * new one from its factory.
 */
#include "Shell/OrvantaWindowRegistry.hpp"

#include <QVBoxLayout>

OrvantaWindowRegistry& OrvantaWindowRegistry::shared()
{
    static OrvantaWindowRegistry registry;
    return registry;
}

void OrvantaWindowRegistry::registerWindow(const QString& identifier, std::function<QWidget*()> factory)
{
    factories_.insert(identifier, std::move(factory));
}

QWidget* OrvantaWindowRegistry::openWindow(const QString& identifier)
{
    QPointer<QWidget>& window = windows_[identifier];
    if (!window) {
        const auto factory = factories_.constFind(identifier);
        if (factory == factories_.constEnd()) {
            // operator[] above inserted an empty entry; removing it keeps unknown identifiers out
            // of windows_.
            windows_.remove(identifier);
            return nullptr;
        }
        window = (*factory)();
        if (!window) return nullptr;
        window->setObjectName(identifier);
        // Only the main window keeps the application running.
        window->setAttribute(Qt::WA_QuitOnClose, false);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QWidget* OrvantaWindowRegistry::window(const QString& identifier) const { return windows_.value(identifier); }

void registerOrvantaShellWindows()
{
    // The remembered capability grants fill this window later.
    OrvantaWindowRegistry::shared().registerWindow(QStringLiteral("privacy-permissions"), [] {
        auto* window = new QWidget(nullptr, Qt::Window);
        // Closing only hides this window, so reopening shows the same widget; the empty layout
        // waits for content.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setWindowTitle(QStringLiteral("Privacy & Permissions"));
        window->resize(620, 420);
        new QVBoxLayout(window);
        return window;
    });
}
