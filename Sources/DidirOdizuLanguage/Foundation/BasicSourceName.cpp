/*
 * Gives every empty source name one shared empty string, so empty names allocate nothing and
 * compare equal by identity.
 */
#include "Foundation/BasicSourceName.hpp"

namespace {
const std::shared_ptr<const std::string>& emptyName()
{
    static const std::shared_ptr<const std::string> empty = std::make_shared<const std::string>();
    return empty;
}
} // namespace

BasicSourceName::BasicSourceName() : text_(emptyName()) { }

BasicSourceName::BasicSourceName(std::string text)
    : text_(text.empty() ? emptyName() : std::make_shared<const std::string>(std::move(text)))
{
}
