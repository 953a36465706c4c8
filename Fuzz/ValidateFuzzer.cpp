// Lexes and parses arbitrary bytes: validation must return at most one diagnostic and never crash.
#include "Interpreter/BasicInterpreter.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const auto diagnostics = BasicInterpreter::validate(source, "Fuzz.sb");
    if (diagnostics.size() > 1) std::abort();
    if (!diagnostics.empty()) {
        const auto& diagnostic = diagnostics.front();
        if (diagnostic.line < 1 || diagnostic.column < 1 || diagnostic.message.empty()) std::abort();
        (void)diagnostic.description();
    }
    return 0;
}
