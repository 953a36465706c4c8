#pragma once
// TextPlus: character-based text operations, case tests and regular expressions beyond the
// classic Text object. Positions count user-perceived characters from 1.
#include "Core/BasicLibraryRuntimeProvider.hpp"

class TextSupplementProvider : public BasicLibraryRuntimeProvider {
public:
    std::string namespaceName() const override { return "TextPlus"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    // The member names, lower-cased.
    static std::vector<std::string> memberNames();
};
