/*
 * Builds GIP byte strings for tests from hex text, from joined parts and from counting runs. It
 * prints them back as uppercase, space-separated hex, so expected and actual messages can be
 * compared as readable text.
 */
#pragma once
// Byte strings written as hexadecimal text ("20 00 05 0E") for GIP tests.
#include "GameController/GIP/BasicGIPBytes.hpp"

#include <cstdio>
#include <sstream>
#include <string>

inline BasicGIPBytes gipBytes(const std::string& hex)
{
    BasicGIPBytes bytes;
    // Each whitespace-separated word is read as base 16 and cut to its low byte by the cast, so
    // "1FF" would give FF.
    std::istringstream in(hex);
    std::string word;
    while (in >> word) bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
    return bytes;
}

inline BasicGIPBytes gipJoined(std::initializer_list<BasicGIPBytes> parts)
{
    BasicGIPBytes joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

inline BasicGIPBytes gipFilled(std::size_t count, std::uint8_t first = 0)
{
    BasicGIPBytes bytes(count);
    // Values wrap modulo 256, so gipFilled(3, 0xFF) gives FF 00 01.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

inline std::string gipHex(const BasicGIPBytes& bytes)
{
    std::string text;
    for (std::uint8_t byte : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        if (!text.empty()) text += ' ';
        text += pair;
    }
    return text;
}
