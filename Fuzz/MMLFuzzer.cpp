// Parses arbitrary MML text and renders it when it lasts at most a short while (so that a valid
// but long piece does not turn every run into seconds of synthesis). Only MMLError may be thrown.
#include "FuzzSupport.hpp"
#include "Library/BasicMMLSynthesizer.hpp"

#include <cmath>
#include <cstdlib>

namespace {
constexpr double maximumRenderedSeconds = 0.5;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = FuzzSupport::text(data, size);
    try {
        double total = 0;
        for (const auto& event : BasicMMLSynthesizer::parse(text)) {
            if (!(event.duration > 0) || !std::isfinite(event.duration)) std::abort();
            total += event.duration;
        }
        if (total > maximumRenderedSeconds) return 0;
        const auto wav = BasicMMLSynthesizer::render(text);
        if (wav.size() < BasicMMLSynthesizer::headerSize || wav.size() % 2 != 0) std::abort();
    } catch (const BasicMMLSynthesizer::MMLError& error) {
        if (std::string_view(error.what()).empty()) std::abort();
    }
    return 0;
}
