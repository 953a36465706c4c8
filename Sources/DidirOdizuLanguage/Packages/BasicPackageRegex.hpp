#pragma once
// ICU regular-expression searches over UTF-8 text for the package readers. A pattern that fails
// to compile finds nothing.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct URegularExpression;

class BasicPackageRegex {
public:
    struct Match {
        std::size_t start = 0; // UTF-16 offset of the match in the searched text
        std::size_t end = 0;
        std::string text; // the whole match
        std::vector<std::optional<std::string>> groups; // groups 1…n; nothing when a group took no part
    };

    explicit BasicPackageRegex(std::string_view pattern);
    ~BasicPackageRegex();
    BasicPackageRegex(BasicPackageRegex&&) noexcept;
    BasicPackageRegex& operator=(BasicPackageRegex&&) noexcept;

    bool isValid() const { return compiled_ != nullptr; }
    bool search(std::string_view text) const;
    std::optional<Match> firstMatch(std::string_view text) const;
    std::vector<Match> matches(std::string_view text) const;
    // Same, over text that is already UTF-16 (offsets then index it directly).
    std::vector<Match> matches(std::u16string_view text) const;

    // `text` with every regular-expression metacharacter escaped, for use as a literal.
    static std::string escaped(std::string_view text);

private:
    struct Close {
        void operator()(URegularExpression* compiled) const noexcept;
    };
    // Shared by every search: each one works on its own clone.
    std::unique_ptr<URegularExpression, Close> compiled_;
};
