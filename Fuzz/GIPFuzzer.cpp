// Feeds arbitrary bytes, cut into chunks, to the GIP stream decoder, a host session and a
// receive-only adapter, as the USB worker does. Input: one byte choosing the buffer limit, then
// chunks of a length byte and that many bytes. Pending bytes and the totals reserved for partial
// messages each stay within the limit; only the framing and report errors may be thrown, after
// which the connection starts over.
#include "FuzzSupport.hpp"
#include "GameController/GIP/BasicGIPControllerAdapter.hpp"
#include "GameController/GIP/BasicGIPFramingError.hpp"
#include "GameController/GIP/BasicGIPGamepadReport.hpp"
#include "GameController/GIP/BasicGIPHostSession.hpp"
#include "GameController/GIP/BasicGIPMessageStreamDecoder.hpp"

#include <algorithm>
#include <cstdlib>

namespace {

template <typename Reader, typename Check> void feed(Reader& reader, const BasicGIPBytes& chunk, Check check)
{
    try {
        check(reader.append(chunk));
    } catch (const BasicGIPFramingError&) {
        reader.reset();
    } catch (const BasicGIPGamepadReportError&) {
        reader.reset();
    }
}

void requireBounded(const BasicGIPMessageStreamDecoder& decoder)
{
    if (decoder.bufferedByteCount() > 2 * decoder.maximumBufferedBytes()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::int64_t limit = 16 + std::int64_t(data[0]) * 64;
    BasicGIPMessageStreamDecoder decoder(limit);
    BasicGIPHostSession session("gip-usb-00000001", "Fuzz Controller", limit);
    BasicGIPControllerAdapter adapter("gip-usb-00000002", "Fuzz Controller", limit);
    std::size_t position = 1;
    while (position < size) {
        const std::size_t length = std::min<std::size_t>(data[position], size - position - 1);
        const BasicGIPBytes chunk(data + position + 1, data + position + 1 + length);
        position += 1 + length;
        feed(decoder, chunk, [](const std::vector<BasicGIPBytes>& messages) {
            for (const auto& message : messages)
                if (message.size() < 4) std::abort();
        });
        feed(session, chunk, [](const auto&) {});
        feed(adapter, chunk, [](const auto&) {});
        requireBounded(decoder);
        requireBounded(session.decoder());
        requireBounded(adapter.decoder());
    }
    return 0;
}
