#pragma once
// The application's single windows by identifier ("text-window", "graphics-window",
// "privacy-permissions", …): opening one that is open raises it instead of making another.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class OrvantaWindowRegistry {
public:
    static OrvantaWindowRegistry& shared();

    // Later parts register their windows; a second registration of an identifier replaces the first.
    void registerWindow(const QString& identifier, std::function<QWidget*()> factory);
    // Shows and raises the window, creating it on first use. Nullptr for an unknown identifier.
    QWidget* openWindow(const QString& identifier);
    // The window when it exists (open or hidden).
    QWidget* window(const QString& identifier) const;

private:
    QHash<QString, std::function<QWidget*()>> factories_;
    QHash<QString, QPointer<QWidget>> windows_;
};

// Registers the windows the shell itself declares ("privacy-permissions").
void registerOrvantaShellWindows();
