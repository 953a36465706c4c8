/*
 * Shortens consent text to a count of user-perceived characters, stepping a whole grapheme at a
 * time so a cut never splits one.
 */
#include "CapabilityBroker/ORVCapabilityConsentText.hpp"

#include "Foundation/BasicUnicode.hpp"

namespace ORVCapabilityConsentText {
std::string cut(std::string_view text, std::size_t count)
{
    std::size_t offset = 0;
    for (std::size_t taken = 0; taken < count && offset < text.size(); ++taken) {
        offset += BasicUnicode::graphemeLength(text, offset);
    }
    return std::string(text.substr(0, offset));
}
} // namespace ORVCapabilityConsentText
