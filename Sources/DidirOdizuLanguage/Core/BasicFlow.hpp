#pragma once
#include "Core/BasicValue.hpp"

#include <utility>

// The outcome of running a statement or a statement list: go on, or a Return was executed
// (with its value, null for a Return without one).
struct BasicFlow {
    enum class Kind : unsigned char { normal, returned };

    Kind kind = Kind::normal;
    BasicValue value;

    static BasicFlow normal() noexcept { return BasicFlow(); }
    static BasicFlow returned(BasicValue value) noexcept
    {
        BasicFlow flow;
        flow.kind = Kind::returned;
        flow.value = std::move(value);
        return flow;
    }

    bool isNormal() const noexcept { return kind == Kind::normal; }
    bool isReturned() const noexcept { return kind == Kind::returned; }
};
