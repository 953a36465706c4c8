#pragma once
// Compiles a statement list of the syntax tree into register code (Core/BasicBytecode.hpp).
#include "Core/BasicBytecode.hpp"
#include "Core/BasicFunctionRef.hpp"
#include "Core/BasicSyntax.hpp"

#include <cstdint>
#include <memory>
#include <span>

namespace BasicBytecodeCompiler {

// `parameters`: the interned names held by registers 0, 1, ... (a Sub's parameters).
// `direct`: every other name is a slot of the global frame (the main program, or a Sub outside a
// module); otherwise names are looked up through the frames by id when the code runs.
// A module statement's top-level statements are compiled in place, with names looked up by id.
// `checkStack` is called before descending into a tall expression or a block; it throws when
// the native stack runs short.
std::unique_ptr<BasicCode> compile(const BasicStatementList& statements, std::span<const std::uint32_t> parameters,
                                   bool direct, BasicFunctionRef<void()> checkStack);

} // namespace BasicBytecodeCompiler
