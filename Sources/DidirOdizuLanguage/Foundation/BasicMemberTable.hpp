#pragma once
// Rows of named members, as the built-in library and the providers answer them: each name is
// lower-cased once when its row is added, a look-up takes the lower-cased name without
// allocating, and the names can be listed (completion). Adding one name twice, in any case, is
// a programming error (std::logic_error when the table is built). Properties are rows of the same
// table whose handler is a getter and a setter (BasicPropertyRow).
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

template <class Handler> class BasicMemberTable {
public:
    struct Row {
        std::string_view name;
        Handler handler;
    };

    BasicMemberTable() = default;
    BasicMemberTable(std::initializer_list<Row> rows)
    {
        rows_.reserve(rows.size());
        for (const Row& row : rows) add(row.name, row.handler);
    }

    // Adds a row under the lower-cased name and returns its handler.
    Handler& add(std::string_view name, Handler handler)
    {
        std::string key = BasicUnicode::lowercased(name);
        const auto [row, added] = rows_.try_emplace(key, std::move(handler));
        if (!added) throw std::logic_error("Member registered twice: " + key);
        return row->second;
    }

    // The handler of a lower-cased name; nullptr when there is no such row.
    const Handler* find(std::string_view lowercasedName) const
    {
        const auto found = rows_.find(lowercasedName);
        return found == rows_.end() ? nullptr : &found->second;
    }
    Handler* find(std::string_view lowercasedName)
    {
        const auto found = rows_.find(lowercasedName);
        return found == rows_.end() ? nullptr : &found->second;
    }

    std::size_t size() const noexcept { return rows_.size(); }

    // Every name, lower-cased, in byte order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        result.reserve(rows_.size());
        for (const auto& row : rows_) result.push_back(row.first);
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, Handler, Hash, std::equal_to<>> rows_;
};

// A property's row: how it is read and how it is written. Without a getter the property cannot
// be read through the table; without a setter it cannot be written.
template <class Getter, class Setter> struct BasicPropertyRow {
    Getter getter = nullptr;
    Setter setter = nullptr;
};
