/*
 * Checks each decoded request against fixed size, count and format limits, with require turning
 * the first broken rule into an error so nothing after it runs. Window requests check field and
 * button ids for repeats first, then each field through validateField, then the multiline count
 * and each button. Both menu kinds share validateItems.
 */
#include "NativeUI/ORVNativeUIValidation.hpp"

#include "NativeUI/ORVNativeUIError.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace {

void require(bool condition)
{
    if (!condition) {
        throw ORVNativeUIError(ORVNativeUIError::Case::invalidPayload);
    }
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Rejects NaN and infinities; 0 and 1 themselves are allowed.
bool isFraction(double value) { return std::isfinite(value) && value >= 0 && value <= 1; }

bool isHexColour(const std::string& text)
{
    // The leading '#' is optional: both '#12ab3F' and '12ab3F' have six hex digits and pass, while
    // '#12ab3' does not.
    const std::string_view digits = !text.empty() && text.front() == '#' ? std::string_view(text).substr(1) : text;
    return digits.size() == 6 &&
        std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

void validateField(const ORVOSNativeUIField& field)
{
    using Kind = ORVOSNativeUIFieldKind;
    require(ORVNativeUIValidation::isIdentifier(field.id));
    // A label must be non-empty, unlike a placeholder or default, which may be absent or empty.
    require(!field.label.empty() && field.label.size() <= 512);
    require(!field.placeholder || field.placeholder->size() <= 512);
    require(!field.defaultValue || field.defaultValue->size() <= 2048);
    require(field.options.size() <= 12);
    for (const std::string& option : field.options) {
        require(!option.empty() && option.size() <= 512);
    }
    // Choice and radio fields need at least one option and, if given, a default equal to one of
    // them; every other kind must carry no options.
    if (field.kind == Kind::choice || field.kind == Kind::radio) {
        require(!field.options.empty());
        require(!field.defaultValue ||
                std::find(field.options.begin(), field.options.end(), *field.defaultValue) != field.options.end());
    } else {
        require(field.options.empty());
    }
    if (field.kind == Kind::checkbox) {
        require(!field.defaultValue || *field.defaultValue == "true" || *field.defaultValue == "false");
    }
    if (field.kind == Kind::color) {
        require(!field.defaultValue || isHexColour(*field.defaultValue));
    }
    // Only text, secure and multiline fields may be marked required.
    require(!field.required || field.kind == Kind::text || field.kind == Kind::secure || field.kind == Kind::multiline);
}

void validateItems(const std::vector<ORVOSNativeUIMenuItem>& items)
{
    require(!items.empty() && items.size() <= 24);
    std::set<std::string> identifiers;
    for (const ORVOSNativeUIMenuItem& item : items) {
        // insert reports false on a repeat, so a duplicate id fails before the per-item checks
        // run.
        require(identifiers.insert(item.id).second);
    }
    for (const ORVOSNativeUIMenuItem& item : items) {
        require(ORVNativeUIValidation::isIdentifier(item.id));
        require(!item.title.empty() && item.title.size() <= 128);
    }
    // At least one item must be enabled, so a menu whose entries are all greyed out is refused.
    require(std::any_of(items.begin(), items.end(), [](const ORVOSNativeUIMenuItem& item) { return item.isEnabled; }));
}

} // namespace

bool ORVNativeUIValidation::isIdentifier(std::string_view text)
{
    // An id starting with a digit, such as '9a', or longer than 48 characters fails at once.
    if (text.empty() || text.size() > 48 || !isAsciiLetter(text.front())) {
        return false;
    }
    return std::all_of(text.begin() + 1, text.end(), [](char c) {
        return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

void ORVNativeUIValidation::validate(const ORVOSNativeUIWindowPayload& request)
{
    require(request.title.size() <= 160);
    require(request.message.size() <= 4096);
    // At most six fields and one to three buttons; field ids and button ids are checked for
    // repeats separately, so a field and a button may share an id.
    require(request.fields.size() <= 6);
    require(!request.buttons.empty() && request.buttons.size() <= 3);
    std::set<std::string> fieldIDs;
    for (const ORVOSNativeUIField& field : request.fields) {
        require(fieldIDs.insert(field.id).second);
    }
    std::set<std::string> buttonIDs;
    for (const ORVOSNativeUIButton& button : request.buttons) {
        require(buttonIDs.insert(button.id).second);
    }
    for (const ORVOSNativeUIField& field : request.fields) {
        validateField(field);
    }
    require(std::count_if(request.fields.begin(), request.fields.end(), [](const ORVOSNativeUIField& field) {
                return field.kind == ORVOSNativeUIFieldKind::multiline;
            }) <= 2);
    for (const ORVOSNativeUIButton& button : request.buttons) {
        require(isIdentifier(button.id));
        require(!button.title.empty() && button.title.size() <= 64);
        // A role must be exactly 'default' or 'cancel', in that letter case.
        require(button.role == "default" || button.role == "cancel");
    }
}

void ORVNativeUIValidation::validate(const ORVOSNativeUIContextMenuRegistration& request)
{
    require(isIdentifier(request.identifier));
    require(request.title.size() <= 160);
    validateItems(request.items);
}

void ORVNativeUIValidation::validate(const ORVOSNativeUIMenuPayload& request)
{
    require(request.title.size() <= 160);
    validateItems(request.items);
}

void ORVNativeUIValidation::validate(const ORVOSNativeUIInputPayload& request)
{
    // Unlike a window, an input prompt must have a non-empty title.
    require(!request.title.empty() && request.title.size() <= 160);
    require(request.message.size() <= 4096);
    require(request.placeholder.size() <= 512);
    require(request.defaultValue.size() <= 2048);
}

void ORVNativeUIValidation::validate(const ORVOSNativeUIProgressUpdatePayload& request)
{
    require(!request.message || request.message->size() <= 4096);
    // An update with no value must still change something: it needs a message or an indeterminate
    // setting.
    if (request.value) {
        require(isFraction(*request.value));
    } else {
        require(request.message || request.isIndeterminate);
    }
}

void ORVNativeUIValidation::validateBegin(const ORVOSNativeUIProgressBeginPayload& request)
{
    require(!request.title.empty() && request.title.size() <= 160);
    require(request.message.size() <= 4096);
    // The starting value must be a fraction even when the panel starts indeterminate.
    require(isFraction(request.value));
}
