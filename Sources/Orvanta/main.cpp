/*
 * Hands the command-line arguments to OrvantaApplication::main and returns its exit status.
 */
#include "Shell/OrvantaApplication.hpp"

int main(int argc, char** argv) { return OrvantaApplication::main(argc, argv); }
