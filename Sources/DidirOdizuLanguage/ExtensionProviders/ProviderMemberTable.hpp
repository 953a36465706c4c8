#pragma once
// The rows of one provider's members: each name is lower-cased once when the table is built,
// a call looks its lower-cased member name up, and completion can list every name.
// Registering one name twice is a programming error (std::logic_error when the table is built).
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

template <class Handler> class ProviderMemberTable {
public:
    struct Row {
        std::string_view name;
        Handler handler;
    };

    ProviderMemberTable(std::initializer_list<Row> rows)
    {
        rows_.reserve(rows.size());
        for (const Row& row : rows) {
            std::string key = BasicUnicode::lowercased(row.name);
            if (!rows_.emplace(key, row.handler).second)
                throw std::logic_error("Provider member registered twice: " + key);
        }
    }

    // The handler of a lower-cased member name; nullptr when the provider has no such member.
    const Handler* find(const std::string& lowercasedName) const
    {
        const auto found = rows_.find(lowercasedName);
        return found == rows_.end() ? nullptr : &found->second;
    }

    // Every member name, lower-cased, in byte order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        result.reserve(rows_.size());
        for (const auto& row : rows_) result.push_back(row.first);
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    std::unordered_map<std::string, Handler> rows_;
};
