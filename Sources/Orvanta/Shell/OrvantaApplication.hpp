#pragma once
// The application's entry: parses the command line and shows the main window.
namespace OrvantaApplication {
int main(int argc, char** argv);
}
