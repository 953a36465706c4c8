/*
 * Splits an arbitrarily chunked GIP byte stream into frames and rebuilds fragmented messages.
 * append adds the chunk to a pending buffer and parses as many complete frames as it holds.
 * Unfragmented frames are emitted at once, while fragments are merged into per-(type, sequence)
 * assemblies until every byte has arrived. Incomplete frames stay pending for the next call.
 * Pending bytes plus the full size of every assembly are checked against the construction limit,
 * and a breach clears all state.
 */
#include "GameController/GIP/BasicGIPMessageStreamDecoder.hpp"

#include "GameController/GIP/BasicGIPFramingError.hpp"

#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr std::uint8_t fragmentFlag = 0x80;
constexpr std::uint8_t initialFragmentFlag = 0x40;
// Four 7-bit groups allow lengths up to 2^28 - 1.
constexpr std::size_t maximumLengthFieldBytes = 4;

// An unsigned LEB128 field of at most four bytes at `position`. Nothing when the bytes run out
// inside the field, or when the fourth byte still announces a continuation (the frame then waits).
std::optional<std::uint32_t> readLength(const BasicGIPBytes& bytes, std::size_t& position)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < maximumLengthFieldBytes; ++i) {
        if (position + i >= bytes.size()) return std::nullopt;
        const std::uint8_t byte = bytes[position + i];
        value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) {
            // position only moves on success, so a frame cut inside its length field is re-read
            // from its start next time.
            position += i + 1;
            return value;
        }
    }
    return std::nullopt;
}

void appendLength(BasicGIPBytes& out, std::uint64_t value)
{
    // Writes the shortest form, low group first: 300 becomes 0xAC 0x02.
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0) byte |= 0x80;
        out.push_back(byte);
    } while (value != 0);
}

BasicGIPBytes normalizedMessage(std::uint8_t type, std::uint8_t flags, std::uint8_t sequence,
                                const std::uint8_t* payload, std::size_t length)
{
    BasicGIPBytes message{type, flags, sequence};
    appendLength(message, length);
    message.insert(message.end(), payload, payload + length);
    return message;
}

std::string upperHex(std::uint8_t value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

} // namespace

BasicGIPMessageStreamDecoder::BasicGIPMessageStreamDecoder(std::int64_t maximumBufferedBytes)
    : maximumBufferedBytes_(maximumBufferedBytes)
{
}

void BasicGIPMessageStreamDecoder::reset()
{
    pending_.clear();
    assemblies_.clear();
}

std::int64_t BasicGIPMessageStreamDecoder::bufferedByteCount() const
{
    std::int64_t total = static_cast<std::int64_t>(pending_.size());
    // Assemblies count at their full declared size, not at the bytes received so far.
    for (const auto& entry : assemblies_) total += static_cast<std::int64_t>(entry.second.bytes.size());
    return total;
}

void BasicGIPMessageStreamDecoder::copy(const std::uint8_t* payload, std::size_t length, Assembly& assembly,
                                        std::size_t offset)
{
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t at = offset + i;
        // Bytes already received may arrive again if they are equal; they are not counted twice.
        if (assembly.received[at]) {
            if (assembly.bytes[at] != payload[i]) {
                throw BasicGIPFramingError::invalidFragment("Overlapping fragments contain conflicting bytes.");
            }
            continue;
        }
        assembly.bytes[at] = payload[i];
        assembly.received[at] = true;
        ++assembly.receivedCount;
    }
}

std::vector<BasicGIPBytes> BasicGIPMessageStreamDecoder::append(const BasicGIPBytes& data)
{
    // The check runs before the chunk is stored, and a breach discards all buffered state, not
    // just this chunk.
    if (bufferedByteCount() + static_cast<std::int64_t>(data.size()) > maximumBufferedBytes_) {
        reset();
        throw BasicGIPFramingError::bufferExceeded(maximumBufferedBytes_);
    }
    pending_.insert(pending_.end(), data.begin(), data.end());

    // Consumed frames are cut from the front once, on every way out.
    std::size_t consumed = 0;
    struct ConsumedBytes {
        BasicGIPBytes& pending;
        std::size_t& consumed;
        // Also runs when a throw leaves the loop, so frames already consumed are never parsed
        // again.
        ~ConsumedBytes() { pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(consumed)); }
    } trim{pending_, consumed};
    auto resetAll = [&] {
        // consumed goes to 0 first so the destructor erases nothing from the cleared buffer.
        consumed = 0;
        reset();
    };

    std::vector<BasicGIPBytes> messages;
    // Four bytes is the shortest header: type, flags, sequence and a one-byte length.
    while (pending_.size() - consumed >= 4) {
        const std::uint8_t type = pending_[consumed];
        const std::uint8_t flags = pending_[consumed + 1];
        const std::uint8_t sequence = pending_[consumed + 2];
        std::size_t position = consumed + 3;
        const std::optional<std::uint32_t> length = readLength(pending_, position);
        if (!length) return messages;
        std::optional<std::uint32_t> second;
        // Fragment frames carry a second LEB128 field: the total message length on the initial
        // fragment, the byte offset on the others.
        if (flags & fragmentFlag) {
            second = readLength(pending_, position);
            if (!second) return messages;
        }
        const std::int64_t headerLength = static_cast<std::int64_t>(position - consumed);
        const std::int64_t frameLength = headerLength + static_cast<std::int64_t>(*length);
        // Checked before waiting for the bytes, so an oversized declared length fails at once
        // instead of filling the buffer.
        if (frameLength > maximumBufferedBytes_) {
            resetAll();
            throw BasicGIPFramingError::frameTooLarge(frameLength);
        }
        if (static_cast<std::int64_t>(pending_.size() - consumed) < frameLength) return messages;

        // Copy the payload out first: `consumed` moving on makes the frame gone even when it is bad.
        const BasicGIPBytes payload(pending_.begin() + static_cast<std::ptrdiff_t>(position),
                                    pending_.begin() + static_cast<std::ptrdiff_t>(position + *length));
        consumed += static_cast<std::size_t>(frameLength);

        if (!(flags & fragmentFlag)) {
            // Flags keep their low six bits; the two fragment bits are dropped.
            messages.push_back(normalizedMessage(type, flags & 0x3F, sequence, payload.data(), payload.size()));
            continue;
        }
        const AssemblyKey key{type, sequence};
        const std::uint32_t field = *second;
        if (flags & initialFragmentFlag) {
            const std::uint32_t total = field;
            // The total must be at least 1, within the limit, and no smaller than this fragment's
            // own payload.
            if (total < 1 || static_cast<std::int64_t>(total) > maximumBufferedBytes_ || total < *length) {
                assemblies_.erase(key);
                throw BasicGIPFramingError::invalidFragment(
                    "Initial fragment declares an invalid total message length.");
            }
            // Partial messages started within one chunk must fit the limit together, not only each.
            std::int64_t reserved = total;
            // An assembly for the same key is left out, since it is replaced below.
            for (const auto& [other, assembly] : assemblies_)
                if (other != key) reserved += static_cast<std::int64_t>(assembly.bytes.size());
            if (reserved > maximumBufferedBytes_) {
                resetAll();
                throw BasicGIPFramingError::bufferExceeded(maximumBufferedBytes_);
            }
            // received marks each byte position, so completion is known by the count of distinct
            // bytes, whatever order the fragments came in.
            Assembly assembly{BasicGIPBytes(total, 0), std::vector<bool>(total, false), 0};
            copy(payload.data(), payload.size(), assembly, 0);
            if (assembly.receivedCount == static_cast<std::int64_t>(total)) {
                messages.push_back(normalizedMessage(type, 0x00, sequence, assembly.bytes.data(), total));
            } else {
                // An initial fragment for a key already in progress replaces that assembly.
                assemblies_[key] = std::move(assembly);
            }
            continue;
        }
        auto found = assemblies_.find(key);
        // Devices close a chunked transfer with an empty fragment after the message is complete.
        if (found == assemblies_.end() && payload.empty()) continue;
        if (found == assemblies_.end()) {
            throw BasicGIPFramingError::invalidFragment(
                "Received a non-initial fragment without a matching initial fragment (type 0x" + upperHex(type) +
                ", sequence " + std::to_string(sequence) + ").");
        }
        const std::uint64_t offset = field;
        const std::uint64_t total = found->second.bytes.size();
        // With 64-bit arithmetic the sum cannot wrap: offset 10 with length 8 into a total of 16
        // ends at 18 and is rejected, and the half-built message is dropped.
        if (offset > total || offset + *length > total) {
            assemblies_.erase(found);
            throw BasicGIPFramingError::invalidFragment(
                "Fragment offset/length exceeds the declared total message length.");
        }
        // Works on a copy so that a conflict thrown by copy leaves the stored assembly as it was.
        Assembly updated = found->second;
        copy(payload.data(), payload.size(), updated, static_cast<std::size_t>(offset));
        if (updated.receivedCount == static_cast<std::int64_t>(total)) {
            assemblies_.erase(found);
            messages.push_back(normalizedMessage(type, 0x00, sequence, updated.bytes.data(), updated.bytes.size()));
        } else {
            found->second = std::move(updated);
        }
    }
    return messages;
}
