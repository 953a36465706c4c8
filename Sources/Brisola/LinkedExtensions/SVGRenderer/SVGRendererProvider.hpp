#pragma once
// "SVGRenderer": validates and inspects SVG documents and renders them to PNG, as Base64 text or
// a data URI. It keeps nothing between calls and never asks the application for anything.
#include "Core/BasicLibraryRuntimeProvider.hpp"

class SVGRendererProvider final : public BasicLibraryRuntimeProvider {
public:
    static constexpr std::string_view version = "1.1.2";
    static std::string supportedElements();

    std::string namespaceName() const override { return "SVGRenderer"; }
    std::optional<BasicRuntimeValue> invoke(const std::string& member,
                                            const std::vector<BasicRuntimeValue>& arguments) override;
    std::optional<BasicRuntimeValue> value(const std::string& property) override;
};
