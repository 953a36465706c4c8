#pragma once
// One call of a built-in member as its handler sees it, with the argument readers
// (Core/BasicArgumentReaders.cpp holds their logic and messages).
#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicValue.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class BasicRuntime;

struct BasicBuiltinCall {
    BasicRuntime& runtime;
    // The qualified name as the program wrote it (TextWindow.WriteLine, textwindow.WRITELINE);
    // messages quote it unchanged.
    std::string_view name;
    std::span<const BasicValue> arguments;

    std::size_t count() const noexcept { return arguments.size(); }
    // The argument at `index` (from 0), or nullptr when the call has fewer arguments.
    const BasicValue* argument(std::size_t index) const noexcept
    {
        return index < arguments.size() ? &arguments[index] : nullptr;
    }

    // Text form of the argument; fails with "<name> is missing argument <n>.".
    std::string string(std::size_t index) const;
    // Text form of the argument, or the empty text when it is absent.
    std::string stringOrEmpty(std::size_t index) const;
    // Numeric coercion of the argument; fails with the missing-argument message or
    // "<name> requires a number; received '<text form>'.".
    double number(std::size_t index) const;
    // The first `count` arguments as numbers; fails with "<name> expects <count> numeric arguments."
    // when fewer are given.
    std::vector<double> numbers(std::size_t count) const;
    // The boolean coercion of the argument (false when absent): numbers non-zero, booleans
    // themselves, texts "true", "yes", "1" or "on" after trimming, in any case.
    bool boolean(std::size_t index) const;

    // `member` of as many numeric arguments as it takes, read in order with number().
    template <class Result, class... Numbers> Result applyToNumbers(Result (*member)(Numbers...)) const
    {
        return applyToNumbers(member, std::index_sequence_for<Numbers...>());
    }

private:
    template <class Result, class... Numbers, std::size_t... Index>
    Result applyToNumbers(Result (*member)(Numbers...), std::index_sequence<Index...>) const
    {
        // A braced list is evaluated from left to right, so a failure names the first bad argument.
        const double numbers[] = {number(Index)...};
        return member(numbers[Index]...);
    }
};

// The messages' earlier name, still used by the interpreter's operators.
namespace BasicBuiltinArgumentMessages = BasicArgumentMessages;
