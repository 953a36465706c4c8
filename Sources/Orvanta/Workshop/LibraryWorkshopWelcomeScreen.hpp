#pragma once
// The workshop's starting point while no package is open: create or open a package, the online
// library shelf, the workflow in three steps and the way to the reference dictionary tools.
#include <QString>
#include <QWidget>

#include <functional>

class LibraryBuilderWorkspace;
class LibraryWorkshopCardButton;

class LibraryWorkshopWelcomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit LibraryWorkshopWelcomeScreen(LibraryBuilderWorkspace& workspace, QWidget* parent = nullptr);

    // One large action card; the link row reads "Get started" on a prominent card, else
    // "Choose package".
    static LibraryWorkshopCardButton* welcomeAction(const QString& title, const QString& description,
                                                    const QString& symbol, bool prominent, std::function<void()> action,
                                                    QWidget* parent);
};
