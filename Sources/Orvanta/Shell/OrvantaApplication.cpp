#include "Shell/OrvantaApplication.hpp"

#include <QApplication>
#include <QMainWindow>

int OrvantaApplication::main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Orvanta");
    window.resize(1240, 800);
    window.show();
    return app.exec();
}
