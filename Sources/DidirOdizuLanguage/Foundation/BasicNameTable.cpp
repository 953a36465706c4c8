/*
 * Keeps one process-wide table behind a single mutex. texts stores each interned lower-cased
 * string in order, and ids maps views of those strings to their ids. Every function takes the same
 * lock, so intern's look-up and insertion happen as one step.
 */
#include "Foundation/BasicNameTable.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace {
struct Table {
    std::mutex mutex;
    std::deque<std::string> texts; // index + 1 is the id; deque keeps the keys' storage stable
    std::unordered_map<std::string_view, std::uint32_t> ids;
};

Table& table()
{
    static Table* shared = new Table(); // never destroyed: ids stay valid during static destruction
    return *shared;
}
} // namespace

std::uint32_t BasicNameTable::intern(std::string_view lowercasedText)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (auto found = t.ids.find(lowercasedText); found != t.ids.end()) return found->second;
    t.texts.emplace_back(lowercasedText);
    auto id = static_cast<std::uint32_t>(t.texts.size());
    // The key views the deque's own copy, not the caller's text, so it stays valid after the call;
    // growing a deque at the back never moves its existing elements.
    t.ids.emplace(t.texts.back(), id);
    return id;
}

std::uint32_t BasicNameTable::internName(std::string_view writtenName)
{
    return intern(BasicUnicode::lowercased(writtenName));
}

std::uint32_t BasicNameTable::find(std::string_view lowercasedText)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto found = t.ids.find(lowercasedText);
    return found == t.ids.end() ? noName : found->second;
}

std::string BasicNameTable::text(std::uint32_t id)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // Valid ids run from 1 to texts.size(); after three interns, id 3 is the third text, and ids 0
    // or 4 return an empty string.
    if (id == noName || id > t.texts.size()) return {};
    return t.texts[id - 1];
}
