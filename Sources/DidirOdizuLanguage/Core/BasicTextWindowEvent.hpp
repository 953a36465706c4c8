#pragma once

#include <string>
#include <utility>
#include <variant>

#include "Core/BasicTextWindowConfiguration.hpp"

// One change the running program asks of its TextWindow. Receivers switch on
// the case: std::visit(…, event.value) or std::get_if<BasicTextWindowEvent::Write>(&event.value).
// The type deliberately has no equality.
struct BasicTextWindowEvent {
    // Append `text`; it already ends in a line feed when a whole line was written.
    struct Write {
        std::string text;
    };
    // The complete settings after a change. `movesCursor` is set when the program placed the
    // cursor (CursorLeft, CursorTop) or cleared; other changes carry the last placed cursor,
    // which is not where writing has moved it since.
    struct Configure {
        BasicTextWindowConfiguration configuration;
        bool movesCursor = false;
    };
    struct Clear { };
    struct Show { };
    struct Hide { };

    using Value = std::variant<Write, Configure, Clear, Show, Hide>;
    Value value;

    static BasicTextWindowEvent write(std::string text) { return {Write{std::move(text)}}; }
    static BasicTextWindowEvent configure(BasicTextWindowConfiguration configuration, bool movesCursor = false)
    {
        return {Configure{std::move(configuration), movesCursor}};
    }
    static BasicTextWindowEvent clear() { return {Clear{}}; }
    static BasicTextWindowEvent show() { return {Show{}}; }
    static BasicTextWindowEvent hide() { return {Hide{}}; }
};
