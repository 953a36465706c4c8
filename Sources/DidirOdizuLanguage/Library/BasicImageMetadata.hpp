#pragma once
// The pixel size of a PNG, GIF, BMP or JPEG file, read from its header without decoding it.
#include <filesystem>
#include <optional>

struct BasicImagePixelSize {
    double width = 0;
    double height = 0;
    bool operator==(const BasicImagePixelSize&) const = default;
};

struct BasicImageMetadata {
    BasicImageMetadata() = delete;

    // Width and height in pixels, or nothing when the file is missing or unreadable, too short,
    // of another format, damaged, or its size lies outside the accepted range (1 to 32768 for
    // PNG, GIF and JPEG; any positive size for BMP). Never throws.
    static std::optional<BasicImagePixelSize> pixelSize(const std::filesystem::path& file) noexcept;
};
