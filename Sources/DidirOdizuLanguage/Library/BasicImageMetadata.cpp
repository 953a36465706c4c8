/*
 * Reads an image's pixel size without decoding it. The file is opened without blocking and checked
 * to be a regular file, and its first bytes are matched against the PNG, GIF, BMP and JPEG
 * signatures. FileBytes gives random access to the bytes through a 64 KiB window that pread
 * reloads on each miss, and it throws ShortRead when an offset lies past the recorded size or a
 * read comes up short. pixelSize catches every exception and reports nothing. PNG and GIF sizes
 * come from fixed header offsets, BMP sizes from its info header, and JPEG sizes from walking the
 * marker segments to the first start of frame; every format except BMP passes through inRange.
 */
#include "Library/BasicImageMetadata.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ShortRead { };

// The bytes of an open regular file by position, read through a window so that a large file
// is never held whole. The size is taken when the file is opened; a file that shrinks while
// it is read throws ShortRead.
class FileBytes {
public:
    FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) { }

    std::uint64_t size() const { return size_; }

    std::uint8_t operator[](std::uint64_t offset)
    {
        // A miss is any offset before the window's start or at or past its end. The window is then
        // reloaded to begin at that offset, so reading backwards reloads as well.
        if (offset < start_ || offset - start_ >= window_.size()) load(offset);
        return window_[offset - start_];
    }

private:
    static constexpr std::uint64_t windowBytes = 64 * 1024;

    void load(std::uint64_t offset)
    {
        // An offset past the size recorded at open throws, which bounds every header read in this
        // file to the file's length.
        if (offset >= size_) throw ShortRead{};
        // For example, a size of 100000 and an offset of 90000 give a 10000-byte window rather
        // than 64 KiB.
        const std::uint64_t wanted = std::min(windowBytes, size_ - offset);
        window_.assign(static_cast<std::size_t>(wanted), 0);
        std::size_t done = 0;
        while (done < wanted) {
            const ssize_t got = ::pread(fd_, window_.data() + done, wanted - done, static_cast<off_t>(offset + done));
            // An interrupted read is retried; any other error, or reaching end of file before the
            // wanted count, throws ShortRead.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) throw ShortRead{};
            done += static_cast<std::size_t>(got);
        }
        start_ = offset;
    }

    int fd_;
    std::uint64_t size_;
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> window_;
};

std::uint32_t readUInt32BE(FileBytes& bytes, std::uint64_t offset)
{
    return (std::uint32_t(bytes[offset]) << 24) | (std::uint32_t(bytes[offset + 1]) << 16) |
        (std::uint32_t(bytes[offset + 2]) << 8) | std::uint32_t(bytes[offset + 3]);
}

std::uint32_t readUInt32LE(FileBytes& bytes, std::uint64_t offset)
{
    return std::uint32_t(bytes[offset]) | (std::uint32_t(bytes[offset + 1]) << 8) |
        (std::uint32_t(bytes[offset + 2]) << 16) | (std::uint32_t(bytes[offset + 3]) << 24);
}

std::uint32_t readUInt16BE(FileBytes& bytes, std::uint64_t offset)
{
    return (std::uint32_t(bytes[offset]) << 8) | std::uint32_t(bytes[offset + 1]);
}

std::uint32_t readUInt16LE(FileBytes& bytes, std::uint64_t offset)
{
    return std::uint32_t(bytes[offset]) | (std::uint32_t(bytes[offset + 1]) << 8);
}

bool startsWith(FileBytes& bytes, const char* signature, std::size_t length)
{
    // A file shorter than the signature fails here without any read, so it never throws.
    if (bytes.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (bytes[i] != static_cast<std::uint8_t>(signature[i])) return false;
    return true;
}

std::optional<BasicImagePixelSize> inRange(std::uint32_t width, std::uint32_t height)
{
    constexpr std::uint32_t largest = 32768;
    // For example, a width of 0 or 40000 gives nothing, while 1 to 32768 in both dimensions
    // passes.
    if (width < 1 || width > largest || height < 1 || height > largest) return std::nullopt;
    return BasicImagePixelSize{double(width), double(height)};
}

std::optional<BasicImagePixelSize> bitmapSize(FileBytes& bytes)
{
    // Both fields are read as signed 32-bit little-endian values; a negative height marks a
    // top-down bitmap and is made positive.
    const auto width = static_cast<std::int32_t>(readUInt32LE(bytes, 18));
    const auto rawHeight = static_cast<std::int32_t>(readUInt32LE(bytes, 22));
    if (width < 1 || rawHeight == 0) return std::nullopt;
    // The smallest int32 has no positive counterpart, so it maps to the largest int32; for
    // example, -600 gives 600.
    const double height = rawHeight == std::numeric_limits<std::int32_t>::min()
        ? double(std::numeric_limits<std::int32_t>::max())
        : double(rawHeight < 0 ? -std::int64_t(rawHeight) : std::int64_t(rawHeight));
    return BasicImagePixelSize{double(width), height};
}

bool isStartOfFrame(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool hasNoLength(std::uint8_t marker)
{
    return marker == 0xD8 || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

std::optional<BasicImagePixelSize> jpegSize(FileBytes& bytes)
{
    const std::uint64_t n = bytes.size();
    std::uint64_t p = 2;
    while (p < n) {
        // Bytes outside a marker are skipped one at a time until an 0xFF begins the next marker.
        if (bytes[p] != 0xFF) {
            ++p;
            continue;
        }
        while (p < n && bytes[p] == 0xFF) ++p; // fill bytes
        if (p >= n) return std::nullopt;
        const std::uint8_t marker = bytes[p];
        std::uint64_t next = p + 1;
        // Markers without a length advance by one byte. The others read a 16-bit big-endian length
        // that counts its own two bytes, so the next marker is at p + 1 + length.
        if (!hasNoLength(marker)) {
            if (p + 2 >= n) return std::nullopt;
            const std::uint32_t length = readUInt16BE(bytes, p + 1);
            if (length < 2) return std::nullopt;
            next = p + 1 + length;
            if (next > n) return std::nullopt;
            // In a start-of-frame segment the height sits at p + 4 and the width at p + 6, so the
            // width is read second but passed first.
            if (isStartOfFrame(marker) && p + 8 < n)
                return inRange(readUInt16BE(bytes, p + 6), readUInt16BE(bytes, p + 4));
        }
        if (next + 8 >= n) return std::nullopt; // no room for a frame header
        p = next;
    }
    return std::nullopt;
}

std::optional<BasicImagePixelSize> sizeOf(FileBytes& bytes)
{
    const std::uint64_t n = bytes.size();
    // Ten bytes are the least any format check reads, since a GIF's height ends at offset 9.
    if (n < 10) return std::nullopt;
    // Each format is tried only when the file is long enough for its size fields: 24 bytes for PNG
    // (height at 20…23), 26 for BMP and 11 for JPEG.
    if (n >= 24 && startsWith(bytes, "\x89PNG\r\n\x1a\n", 8))
        return inRange(readUInt32BE(bytes, 16), readUInt32BE(bytes, 20));
    if (startsWith(bytes, "GIF87a", 6) || startsWith(bytes, "GIF89a", 6))
        return inRange(readUInt16LE(bytes, 6), readUInt16LE(bytes, 8));
    if (n >= 26 && startsWith(bytes, "BM", 2)) return bitmapSize(bytes);
    if (n >= 11 && startsWith(bytes, "\xFF\xD8", 2)) return jpegSize(bytes);
    return std::nullopt;
}

} // namespace

std::optional<BasicImagePixelSize> BasicImageMetadata::pixelSize(const std::filesystem::path& file) noexcept
{
    // Non-blocking open: a named pipe must not hold the caller.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A file that cannot be opened gives nothing rather than an error.
    if (fd < 0) return std::nullopt;
    std::optional<BasicImagePixelSize> size;
    struct stat info { };
    // Directories, pipes and devices are skipped; only a regular file has its st_size used as the
    // length to read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        try {
            FileBytes bytes(fd, static_cast<std::uint64_t>(info.st_size));
            size = sizeOf(bytes);
        } catch (...) {
            size = std::nullopt; // unreadable, shrank while read, or out of memory
        }
    }
    ::close(fd);
    return size;
}
