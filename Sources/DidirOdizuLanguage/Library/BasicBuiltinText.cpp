// The Text namespace of the built-in library.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Library/BasicTextMembers.hpp"

#include <optional>

namespace {

// A text argument read like BasicRuntime::stringArgument, but a text value is used in place
// (no copy) together with the character index cached beside it.
class TextArgument {
public:
    // A missing argument throws the runtime's missing-argument error. A text value is viewed in
    // place. Any other value is converted once into converted_, and text_ views that string.
    TextArgument(const BasicBuiltinCall& call, std::size_t index) : value_(call.argument(index))
    {
        if (!value_) throw call.runtime.runtimeError(BasicBuiltinArgumentMessages::missingArgument(call.name, index));
        if (value_->isText()) {
            text_ = value_->textPayload();
        } else {
            converted_ = value_->stringValue();
            text_ = converted_;
        }
    }
    // Copying is deleted because text_ may point into this object's own converted_ string, and a
    // copy would keep viewing the original. value_ points at the call's argument, so a
    // TextArgument must not outlive its call.
    TextArgument(const TextArgument&) = delete;
    TextArgument& operator=(const TextArgument&) = delete;

    std::string_view text() const { return text_; }

    // Uses the index cached on a text value when it has one. Otherwise it builds local_ once on
    // first use and reuses it on later calls.
    const BasicTextCharacterIndex& characters()
    {
        if (value_->isText())
            if (const BasicTextCharacterIndex* cached = value_->textCharacterIndex()) return *cached;
        if (!local_) local_.emplace(text_);
        return *local_;
    }

    std::size_t characterCount()
    {
        // A text value caches its count without needing the full index.
        return value_->isText() ? value_->textCharacterCount() : characters().characterCount();
    }

    // A piece of this text as a value; the whole text is shared instead of copied.
    BasicValue piece(std::string_view part) const
    {
        // When the part is as long as the whole text, the original value is returned and shared.
        // For example, GetSubText("abc", 1, 3) gives back the argument itself.
        if (value_->isText() && part.size() == text_.size()) return *value_;
        // Any shorter part, or any part of a converted non-text value, becomes a new text value.
        return BasicValue::text(part);
    }

private:
    const BasicValue* value_;
    std::string converted_;
    std::string_view text_;
    std::optional<BasicTextCharacterIndex> local_;
};

BasicValue append(BasicRuntime&, const BasicBuiltinCall& call)
{
    TextArgument first(call, 0);
    TextArgument second(call, 1);
    return BasicValue::text(BasicTextMembers::append(first.text(), second.text()));
}

BasicValue startsWith(BasicRuntime&, const BasicBuiltinCall& call)
{
    TextArgument text(call, 0);
    TextArgument prefix(call, 1);
    // The character index lets the comparison work in characters rather than bytes. The prefix
    // needs only its text.
    return BasicValue::boolean(BasicTextMembers::startsWith(text.text(), text.characters(), prefix.text()));
}

BasicValue endsWith(BasicRuntime&, const BasicBuiltinCall& call)
{
    TextArgument text(call, 0);
    TextArgument suffix(call, 1);
    return BasicValue::boolean(BasicTextMembers::endsWith(text.text(), text.characters(), suffix.text()));
}

BasicValue upperCase(BasicRuntime&, const BasicBuiltinCall& call)
{
    TextArgument text(call, 0);
    return BasicValue::text(BasicTextMembers::upperCase(text.text()));
}

BasicValue lowerCase(BasicRuntime&, const BasicBuiltinCall& call)
{
    TextArgument text(call, 0);
    return BasicValue::text(BasicTextMembers::lowerCase(text.text()));
}

BasicValue length(BasicRuntime&, const BasicBuiltinCall& call)
{
    TextArgument text(call, 0);
    // For example, a text value whose characters are "héllo" has a count of 5, although its UTF-8
    // bytes number 6.
    return BasicValue::number(static_cast<double>(text.characterCount()));
}

BasicValue subText(BasicRuntime&, const BasicBuiltinCall& call)
{
    TextArgument text(call, 0);
    const double start = call.number(1);
    const double count = call.number(2);
    // start and count go through call.number, so their rules on non-number input are the call's,
    // not this function's.
    return text.piece(BasicTextMembers::subText(text.text(), text.characters(), start, count));
}

BasicValue subTextToEnd(BasicRuntime&, const BasicBuiltinCall& call)
{
    TextArgument text(call, 0);
    const double start = call.number(1);
    return text.piece(BasicTextMembers::subTextToEnd(text.text(), text.characters(), start));
}

BasicValue isLetters(BasicRuntime&, const BasicBuiltinCall& call)
{
    TextArgument text(call, 0);
    return BasicValue::boolean(BasicTextMembers::isLetters(text.text()));
}

BasicValue characterFromCode(BasicRuntime&, const BasicBuiltinCall& call)
{
    return BasicValue::text(BasicTextMembers::characterFromCode(call.number(0)));
}

BasicValue character(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    // One argument is always a character code.
    if (call.count() == 1) return characterFromCode(runtime, call);
    TextArgument text(call, 0);
    const double position = call.number(1);
    return text.piece(BasicTextMembers::characterAt(text.text(), text.characters(), position));
}

BasicValue indexOf(BasicRuntime&, const BasicBuiltinCall& call)
{
    TextArgument text(call, 0);
    TextArgument search(call, 1);
    // Only the raw text views are passed; the index comes back as a count and is widened to a
    // double.
    return BasicValue::number(static_cast<double>(BasicTextMembers::indexOf(text.text(), search.text())));
}

BasicValue isSubText(BasicRuntime&, const BasicBuiltinCall& call)
{
    TextArgument text(call, 0);
    TextArgument search(call, 1);
    return BasicValue::boolean(BasicTextMembers::isSubText(text.text(), search.text()));
}

BasicValue isNumber(BasicRuntime&, const BasicBuiltinCall& call)
{
    // A missing argument answers false instead of throwing, unlike the TextArgument members.
    const BasicValue* value = call.argument(0);
    return BasicValue::boolean(value && value->numberValue().has_value());
}

BasicValue isText(BasicRuntime&, const BasicBuiltinCall& call)
{
    const BasicValue* value = call.argument(0);
    // Only a value that is text-typed counts, so a number value answers false even if it would
    // print as text.
    return BasicValue::boolean(value && value->isText());
}

BasicValue characterCode(BasicRuntime&, const BasicBuiltinCall& call)
{
    TextArgument text(call, 0);
    const double position = call.number(1);
    // The position is resolved against the character index, so multibyte characters count as one
    // position.
    return BasicValue::number(BasicTextMembers::characterCode(text.text(), text.characters(), position));
}

} // namespace

void registerTextBuiltins(BasicBuiltinTable& table)
{
    table.addMember("Text.Append", append);
    table.addMember("Text.StartsWith", startsWith);
    table.addMember("Text.EndsWith", endsWith);
    table.addMember("Text.ConvertToUpperCase", upperCase);
    table.addMember("Text.ConvertToLowerCase", lowerCase);
    table.addMember("Text.GetLength", length);
    table.addMember("Text.GetSubText", subText);
    table.addMember("Text.GetSubTextToEnd", subTextToEnd);
    table.addMember("Text.IsLetters", isLetters);
    table.addMember("Text.GetCharacter", character);
    table.addMember("Text.GetIndexOf", indexOf);
    table.addMember("Text.IsSubText", isSubText);
    table.addMember("Text.IsNumber", isNumber);
    table.addMember("Text.IsText", isText);
    table.addMember("Text.GetCharacterCode", characterCode);
    // GetCharacterFromCode and the one-argument form of GetCharacter share characterFromCode.
    table.addMember("Text.GetCharacterFromCode", characterFromCode);
}
