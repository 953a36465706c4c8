#pragma once
// ".orv-project.json", the manifest at the top of a shared project folder.
#include <cstdint>
#include <string>
#include <string_view>

struct BasicProjectManifest {
    static constexpr std::string_view fileName = ".orv-project.json";

    // The program file relative to the project folder, parts separated by "/".
    std::string entryPoint;
    std::int64_t format = 1;
    // The program file's name without its extension.
    std::string title;

    // Pretty-printed JSON with the keys sorted.
    std::string encoded() const;
    // All three keys are required, further keys are ignored; throws std::runtime_error with a
    // sentence naming what is wrong.
    static BasicProjectManifest decode(std::string_view json);
};
