#include "Interpreter/BasicInterpreter.hpp"

#include "Core/BasicParser.hpp"

std::vector<BasicDiagnostic> BasicInterpreter::validate(std::string_view source, const std::string& sourceName)
{
    try {
        // The tree is thrown away, so its names need not enter the shared name table.
        BasicParser::parseSource(source, BasicSourceName(sourceName), false);
        return {};
    } catch (...) {
        return {BasicDiagnostic::fromCurrentException()};
    }
}
