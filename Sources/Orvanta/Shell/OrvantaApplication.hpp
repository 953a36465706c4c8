#pragma once
// The application's entry: hands open requests to a running instance or becomes the instance,
// then shows the main window (or, in an exported application, the standalone runner's window).
#include <QWidget>

#include <functional>

namespace OrvantaApplication {
int main(int argc, char** argv);

// Builds the main scene's window for the launch mode; the standalone runner installs its own
// window factory here.
QWidget* makeMainSceneWindow();
void setStandaloneWindowFactory(std::function<QWidget*()> factory);
} // namespace OrvantaApplication
