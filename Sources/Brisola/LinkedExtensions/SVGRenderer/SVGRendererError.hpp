/*
 * Builds the renderer's exceptions through named factories over a private constructor, so these
 * functions are the only way to create one. Every message except invalidArgument's starts with
 * "SVGRenderer: ".
 */
#pragma once
// The SVG renderer's failures; the text is what the program sees.
#include <stdexcept>
#include <string>

class SVGRendererError : public std::runtime_error {
public:
    // The message goes out unchanged because the callers start it with the member's name.
    static SVGRendererError invalidArgument(const std::string& message) { return SVGRendererError(message); }
    static SVGRendererError invalidSVG(const std::string& message)
    {
        return SVGRendererError("SVGRenderer: " + message);
    }
    static SVGRendererError invalidDimensions()
    {
        return SVGRendererError(
            "SVGRenderer: output dimensions must be positive and within the configured pixel limits.");
    }
    static SVGRendererError outputTooLarge()
    {
        return SVGRendererError(
            "SVGRenderer: encoded PNG exceeds the 4 MiB output limit. Reduce its dimensions or simplify the SVG.");
    }

private:
    explicit SVGRendererError(const std::string& message) : std::runtime_error(message) { }
};
