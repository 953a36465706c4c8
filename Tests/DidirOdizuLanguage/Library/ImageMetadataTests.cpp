/*
 * Checks that BasicImageMetadata::pixelSize reads width and height from the header bytes of PNG,
 * GIF, BMP and JPEG files. It must give nothing for short or malformed headers, for zero or
 * out-of-range sizes, and for paths that are not regular files. The helpers assemble minimal
 * headers byte by byte in the order each format stores them, and JPEG inputs are chains of marker
 * segments between the start and end markers. Every case is written to a file and read back
 * through its path, so the reader's own file handling is exercised too.
 */
#include "Library/BasicImageMetadata.hpp"
#include "ModuleTestFolder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include <sys/stat.h>

using namespace std::string_literals;

namespace {

using Size = std::optional<BasicImagePixelSize>;

// Byte-order helpers: the be forms put the most significant byte first and the le forms put it
// last, so le16(640) yields 80 02.
std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string le32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string be16(std::uint32_t v) { return {char(v >> 8), char(v)}; }
std::string le16(std::uint32_t v) { return {char(v), char(v >> 8)}; }

std::string png(std::uint32_t width, std::uint32_t height)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) + "\x08\x06\0\0\0"s;
}

// The six-character version comes first, then width and height as little-endian 16-bit values,
// then three more header bytes.
std::string gif(const std::string& version, std::uint32_t width, std::uint32_t height)
{
    return version + le16(width) + le16(height) + std::string("\xF7\0\0", 3);
}

// Makes a 54-byte file with the info header. Casting the signed sizes to uint32_t stores them in
// two's complement, so a negative height gives the top-down form.
std::string bmp(std::int32_t width, std::int32_t height)
{
    std::string header = "BM" + le32(70) + le32(0) + le32(54) + le32(40);
    return header + le32(std::uint32_t(width)) + le32(std::uint32_t(height)) + le16(1) + le16(24) +
        std::string(24, '\0');
}

// A marker segment: FF, the marker, the length (payload + 2) and the payload.
std::string segment(unsigned char marker, const std::string& payload)
{
    return std::string{char(0xFF), char(marker)} + be16(std::uint32_t(payload.size() + 2)) + payload;
}

// The frame payload stores the height before the width, both big-endian, so frame(0xC0, 320, 200)
// writes 00 C8 and then 01 40 after its first byte.
std::string frame(unsigned char marker, std::uint32_t width, std::uint32_t height)
{
    return segment(marker, std::string(1, '\x08') + be16(height) + be16(width) + std::string("\x03\x01\x22\x00", 4));
}

const std::string jpegStart("\xFF\xD8", 2);
const std::string jpegEnd("\xFF\xD9", 2);
// Application segments that carry no size; the reader has to step over them by their length fields
// to reach the frame.
const std::string app0 = segment(0xE0, "JFIF" + std::string(10, '\0'));
const std::string app1 = segment(0xE1, "Exif" + std::string(20, '\0'));

} // namespace

TEST(ImageMetadataTests, HeadersGiveTheSizeOrNothing)
{
    struct Case {
        const char* label;
        std::string bytes;
        Size expected;
    };
    // A PNG side of 32768 still counts and 40000 does not, while a BMP width of 100000 is
    // accepted. A BMP height of INT32_MIN, whose magnitude has no int32 form, comes back as
    // 2147483647. Fill bytes FF FF before a marker are skipped, a JPEG without a frame header
    // gives nothing, and GIF88a is refused.
    const std::vector<Case> cases = {
        {"nine bytes", png(10, 10).substr(0, 9), std::nullopt},
        {"png", png(640, 480), BasicImagePixelSize{640, 480}},
        {"png width 0", png(0, 10), std::nullopt},
        {"png width 40000", png(40000, 10), std::nullopt},
        {"png at the limit", png(32768, 1), BasicImagePixelSize{32768, 1}},
        {"png signature, too short", png(10, 10).substr(0, 20), std::nullopt},
        {"gif89a", gif("GIF89a", 640, 480), BasicImagePixelSize{640, 480}},
        {"gif87a", gif("GIF87a", 1, 2), BasicImagePixelSize{1, 2}},
        {"gif88a", gif("GIF88a", 640, 480), std::nullopt},
        {"gif height 0", gif("GIF89a", 5, 0), std::nullopt},
        {"bmp bottom-up", bmp(100, 50), BasicImagePixelSize{100, 50}},
        {"bmp top-down", bmp(100, -50), BasicImagePixelSize{100, 50}},
        {"bmp height 0", bmp(100, 0), std::nullopt},
        {"bmp width 0", bmp(0, 50), std::nullopt},
        {"bmp negative width", bmp(-3, 50), std::nullopt},
        {"bmp very wide", bmp(100000, 2), BasicImagePixelSize{100000, 2}},
        {"bmp smallest height", bmp(7, INT32_MIN), BasicImagePixelSize{7, 2147483647}},
        {"jpeg after app0 and app1", jpegStart + app0 + app1 + frame(0xC0, 320, 200) + jpegEnd,
         BasicImagePixelSize{320, 200}},
        {"progressive jpeg with fill bytes", jpegStart + app0 + "\xFF\xFF"s + frame(0xC2, 33, 44) + jpegEnd,
         BasicImagePixelSize{33, 44}},
        {"jpeg with only a huffman table", jpegStart + segment(0xC4, std::string(30, '\x01')) + jpegEnd, std::nullopt},
        {"jpeg truncated inside a segment", jpegStart + segment(0xE0, std::string(40, 'j')).substr(0, 20),
         std::nullopt},
        {"jpeg frame out of range", jpegStart + app0 + frame(0xC0, 40000, 10) + jpegEnd, std::nullopt},
        {"text", "just some text, not an image", std::nullopt},
    };
    ModuleTestFolder folder;
    for (const Case& c : cases) {
        // Each case gets its own file, named by its label, in the one shared folder.
        const auto path = folder.write(std::string(c.label) + ".bin", c.bytes);
        const Size size = BasicImageMetadata::pixelSize(path);
        // Presence is compared first, so a case that wrongly gives or withholds a size fails
        // without dereferencing an empty optional.
        EXPECT_EQ(size.has_value(), c.expected.has_value()) << c.label;
        if (size && c.expected) {
            EXPECT_EQ(*size, *c.expected) << c.label;
        }
    }
}

TEST(ImageMetadataTests, AFrameHeaderFarIntoALargeFileIsFound)
{
    // Segments of 60000 bytes push the frame header past the first read window.
    std::string bytes = jpegStart;
    // Each segment is 60004 bytes with a length field of 60002, still inside 16 bits, so the frame
    // begins about 300 kB into the file.
    for (int i = 0; i < 5; ++i) bytes += segment(0xE2, std::string(60000, 'p'));
    bytes += frame(0xC1, 1024, 768) + jpegEnd;
    ModuleTestFolder folder;
    EXPECT_EQ(BasicImageMetadata::pixelSize(folder.write("large.jpg", bytes)), (BasicImagePixelSize{1024, 768}));
}

TEST(ImageMetadataTests, ThingsThatAreNotReadableFilesGiveNothing)
{
    ModuleTestFolder folder;
    EXPECT_FALSE(BasicImageMetadata::pixelSize(folder / "absent.png"));
    EXPECT_FALSE(BasicImageMetadata::pixelSize(folder.folder("a-folder.png")));
    const auto pipe = folder / "pipe.png";
    // Asserted so the last check really runs against a FIFO rather than a missing path.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(BasicImageMetadata::pixelSize(pipe)); // and does not wait for a writer
}
