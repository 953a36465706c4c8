// Compiled into every program that links the language library, so that records built by hand
// (tests, tools) know the classic library before any run starts.
#include "Interpreter/BasicInterpreter.hpp"

namespace {

[[maybe_unused]] const bool libraryInstalled = (BasicInterpreter::installLibrary(), true);

} // namespace
