/*
 * Serves the LDFile namespace. Each member takes a path from its first argument and resolves it
 * against the working folder. It then parses the file as comma-separated records, splits it into
 * lines, writes a table back atomically, or reports one of the file's time stamps. Members are
 * looked up by name in a table of plain functions that receive the provider as const. The only
 * changing state is the placeholder text, guarded by the provider's mutex, which replaces every
 * empty field when a table becomes nested arrays.
 */
#include "ExtensionProviders/CSVFileCompatibilityProvider.hpp"

#include "Core/BasicArgumentReaders.hpp"
#include "Core/BasicProviderMembers.hpp"
#include "ExtensionProviders/DateTimeCompatibilityProvider.hpp"
#include "ExtensionProviders/FileProviderError.hpp"
#include "ExtensionProviders/NativeExtensionSupport.hpp"
#include "Foundation/BasicBoundedFileReader.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicMemberTable.hpp"
#include "Foundation/BasicPlatformError.hpp"
#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::string readText(const std::filesystem::path& path)
{
    // Reads through the bounded reader with the data-file limit and rejects bytes that are not
    // valid UTF-8, so the parsers below only see well-formed text.
    std::string bytes = BasicBoundedFileReader::readAll(path, BasicBoundedFileReader::maximumDataFileBytes);
    if (!BasicUnicode::isValidUTF8(bytes))
        throw BasicPlatformError("The file " + BasicFileWriting::quoted(path) + " is not UTF-8 text.");
    return bytes;
}

// Replaces `path` with `bytes`, creating its folder first.
void writeAtomically(const std::filesystem::path& path, const std::string& bytes)
{
    // Creating the folder first lets WriteCSV target a folder that does not exist yet. The
    // error-code form turns a failure into a platform error that carries the system code.
    const std::filesystem::path folder = path.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw BasicPlatformError("Could not create the folder " + BasicFileWriting::quoted(folder), error.value());
    BasicFileWriting::writeAtomically(path, bytes);
}

// Decimal integer keys in numeric order; any other key after them all. Stable.
std::vector<const BasicRuntimeValue::Array::value_type*> entriesByKey(const BasicRuntimeValue::Array& array)
{
    // Maps a key to its integer value, allowing one leading plus sign, or to LLONG_MAX when the
    // whole key is not a decimal integer. For example, "10" gives 10, "+3" gives 3, "-2" gives -2,
    // and "1.5", "a" and "+" give LLONG_MAX.
    auto keyNumber = [](const std::string& key) {
        long long number = 0;
        const char* begin = key.data();
        const char* end = key.data() + key.size();
        if (begin != end && *begin == '+') ++begin;
        if (begin == end) return LLONG_MAX;
        const auto result = std::from_chars(begin, end, number);
        if (result.ec != std::errc() || result.ptr != end) return LLONG_MAX;
        return number;
    };
    std::vector<std::pair<long long, const BasicRuntimeValue::Array::value_type*>> keyed;
    for (const auto& entry : array) keyed.emplace_back(keyNumber(entry.first), &entry);
    // The stable sort keeps all non-numeric keys, which tie at LLONG_MAX, in the array's own
    // iteration order. Keys "10", "2", "x", "1" come out as 1, 2, 10, x, whereas a string order
    // would put "10" before "2".
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const BasicRuntimeValue::Array::value_type*> ordered;
    for (const auto& pair : keyed) ordered.push_back(pair.second);
    return ordered;
}

std::string csvCell(const std::string& text)
{
    // Only text holding a comma, quote, line feed or carriage return is quoted. Inside the quotes
    // each quote is doubled, so say "hi", x becomes "say ""hi"", x".
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char character : text) {
        if (character == '"') quoted += '"';
        quoted += character;
    }
    return quoted + "\"";
}

bool isLineBreak(char32_t codePoint)
{
    // Line feed, vertical tab, form feed, carriage return, next line, and the Unicode line and
    // paragraph separators.
    return (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85 || codePoint == 0x2028 || codePoint == 0x2029;
}

// One time stamp of a file, shown as a date text; empty when the file system does not keep it.
template <unsigned Kept, statx_timestamp statx::*Stamp> std::string fileTime(const std::filesystem::path& path)
{
    struct statx info { };
    // All three stamps are requested each time. stx_mask then tells which ones the file system
    // actually filled.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_ATIME | STATX_MTIME, &info) != 0)
        throw BasicPlatformError("Could not read the attributes of " + BasicFileWriting::quoted(path), errno);
    // A stamp the file system did not fill gives empty text rather than a zero date. For example,
    // CreationTime answers empty where no birth time is kept.
    if (!(info.stx_mask & Kept)) return "";
    const statx_timestamp& stamp = info.*Stamp;
    // Whole seconds plus nanoseconds as fractional seconds; tv_sec 100 with tv_nsec 500000000
    // gives 100.5.
    return DateTimeCompatibilityProvider::displayText(static_cast<double>(stamp.tv_sec) + stamp.tv_nsec / 1e9);
}

} // namespace

CSVFileCompatibilityProvider::Table CSVFileCompatibilityProvider::parseCSV(const std::string& text)
{
    Table table;
    std::vector<std::string> record;
    std::string field;
    bool inQuotes = false;
    const auto characters = BasicUnicode::characters(text);
    for (std::size_t index = 0; index < characters.size(); ++index) {
        const std::string_view character = characters[index];
        // Inside quotes everything goes into the field, line breaks and commas included. A doubled
        // quote adds one quote, and a single quote ends the quoting.
        if (inQuotes) {
            if (character != "\"") {
                field += character;
                continue;
            }
            if (index + 1 < characters.size() && characters[index + 1] == "\"") {
                field += '"';
                ++index;
                continue;
            }
            inQuotes = false;
            continue; // the next character is read unquoted
        }
        // A quote opens quoting only at the start of a field; anywhere else it is kept as a plain
        // character. After a closing quote the field is no longer empty, so "ab"c reads as abc.
        if (character == "\"" && field.empty()) {
            inQuotes = true;
        } else if (character == ",") {
            record.push_back(std::move(field));
            field.clear();
        } else if (character == "\n" || character == "\r\n") {
            record.push_back(std::move(field));
            field.clear();
            table.push_back(std::move(record));
            record.clear();
        } else if (character != "\r") {
            field += character;
        }
    }
    // The last record is kept only when it has content. A final line break leaves both field and
    // record empty, so "a,b\n" gives one record and empty text gives an empty table.
    if (!field.empty() || !record.empty()) {
        record.push_back(std::move(field));
        table.push_back(std::move(record));
    }
    return table;
}

std::string CSVFileCompatibilityProvider::formatCSV(const BasicRuntimeValue::Array& rows)
{
    std::string text;
    bool first = true;
    // Rows and cells are written in entriesByKey order.
    for (const auto* row : entriesByKey(rows)) {
        if (!first) text += '\n';
        first = false;
        // A row that is not an array still gets its line break above, so it comes out as an empty
        // line and later rows keep their positions.
        if (!row->second.isArray()) continue;
        bool firstCell = true;
        for (const auto* cell : entriesByKey(row->second.arrayPayload())) {
            if (!firstCell) text += ',';
            firstCell = false;
            text += csvCell(cell->second.stringValue());
        }
    }
    return text;
}

std::vector<std::string> CSVFileCompatibilityProvider::splitLines(const std::string& text)
{
    // Starts with one empty piece so that each break opens the next piece. "a\n" gives ["a"],
    // "a\n\n" gives ["a", ""], and empty text gives no pieces once the trailing empty piece is
    // dropped.
    std::vector<std::string> pieces(1);
    std::size_t offset = 0;
    while (offset < text.size()) {
        const std::size_t start = offset;
        // decodeNext moves offset past one code point, and the raw bytes from start to offset are
        // copied, so text other than breaks is kept byte for byte.
        const char32_t codePoint = BasicUnicode::decodeNext(text, offset);
        // A CR LF pair counts as two breaks here, so "a\r\nb" splits into "a", "", "b".
        if (isLineBreak(codePoint))
            pieces.emplace_back();
        else
            pieces.back().append(text, start, offset - start);
    }
    if (pieces.back().empty()) pieces.pop_back();
    return pieces;
}

std::filesystem::path CSVFileCompatibilityProvider::resolvedPath(const std::string& member,
                                                                 const std::vector<BasicRuntimeValue>& arguments) const
{
    const std::string text = optionalString(arguments, 0);
    // An empty first argument is reported as a path error naming the member as Files.<member>.
    if (text.empty()) throw FileProviderError::path("Files." + member + " requires a file path.");
    return projectURL(text, workingDirectory_);
}

BasicRuntimeValue CSVFileCompatibilityProvider::tableValue(const Table& table) const
{
    std::string placeholder;
    {
        std::lock_guard<std::mutex> guard(lock_);
        placeholder = csvPlaceholder_;
    }
    BasicRuntimeValue::Array records;
    for (std::size_t row = 0; row < table.size(); ++row) {
        BasicRuntimeValue::Array fields;
        for (std::size_t column = 0; column < table[row].size(); ++column) {
            const std::string& field = table[row][column];
            // Rows and columns are keyed by 1-based decimal strings, and an empty field becomes
            // the placeholder. With placeholder "-", the record a,,b gives
            // {"1":"a","2":"-","3":"b"}.
            fields.emplace(std::to_string(column + 1), BasicRuntimeValue::string(field.empty() ? placeholder : field));
        }
        records.emplace(std::to_string(row + 1), BasicRuntimeValue::array(std::move(fields)));
    }
    return BasicRuntimeValue::array(std::move(records));
}

// The members of LDFile, one row each; they reach the provider's path and table helpers.
struct CSVFileMemberRows {
    using Provider = CSVFileCompatibilityProvider;
    using Value = BasicRuntimeValue;
    using Arguments = std::vector<BasicRuntimeValue>;
    using Member = Value (*)(const Provider& provider, const std::string& member, const Arguments& arguments);

    static std::string textOf(const Provider& provider, const std::string& member, const Arguments& arguments)
    {
        return readText(provider.resolvedPath(member, arguments));
    }

    static Value readTransposed(const Provider& provider, const std::string& member, const Arguments& arguments)
    {
        const Provider::Table table = Provider::parseCSV(textOf(provider, member, arguments));
        std::size_t width = 0;
        // The width is the longest record. Shorter records leave empty strings in their transposed
        // cells, which tableValue later turns into the placeholder.
        for (const auto& record : table) width = std::max(width, record.size());
        // Compares width with the limit divided by the row count instead of multiplying, so the
        // check cannot overflow. The empty-table test avoids dividing by zero. With 1000 rows, up
        // to 1000 columns pass and 1001 fail.
        if (!table.empty() && width > Provider::maximumTransposedCells / table.size())
            throw FileProviderError::operation("The program ran out of memory.");
        Provider::Table transposed(width, std::vector<std::string>(table.size()));
        for (std::size_t row = 0; row < table.size(); ++row)
            for (std::size_t column = 0; column < table[row].size(); ++column)
                transposed[column][row] = table[row][column];
        return provider.tableValue(transposed);
    }

    static Value write(const Provider& provider, const std::string& member, const Arguments& arguments)
    {
        const auto path = provider.resolvedPath(member, arguments);
        // The second argument must be an array whose entries are the rows, each one itself an
        // array of cells.
        const auto* rows = optionalArray(arguments, 1);
        if (!rows)
            throw FileProviderError::operation("Files.WriteCSV expects a file path and a two-dimensional array.");
        writeAtomically(path, Provider::formatCSV(*rows));
        // Success answers an empty string; failures leave as exceptions from the folder creation
        // or the write.
        return Value::string("");
    }

    static Value readToArray(const Provider& provider, const std::string& member, const Arguments& arguments)
    {
        Value::Array lines;
        const auto pieces = Provider::splitLines(textOf(provider, member, arguments));
        for (std::size_t index = 0; index < pieces.size(); ++index)
            lines.emplace(std::to_string(index + 1), Value::string(pieces[index].empty() ? " " : pieces[index]));
        return Value::array(std::move(lines));
    }

    static const BasicMemberTable<Member>& table()
    {
        static const BasicMemberTable<Member> rows = {
            {"ReadCSV",
             [](const Provider& p, const std::string& m, const Arguments& a) {
                 return p.tableValue(Provider::parseCSV(textOf(p, m, a)));
             }},
            {"ReadCSVTransposed", readTransposed},
            {"WriteCSV", write},
            {"ReadToArray", readToArray},
            {"Length",
             [](const Provider& p, const std::string& m, const Arguments& a) {
                 // Counts lines exactly as ReadToArray splits them, so the two agree on blank
                 // lines and on the dropped final empty piece.
                 return Value::number(static_cast<double>(Provider::splitLines(textOf(p, m, a)).size()));
             }},
            {"CreationTime",
             [](const Provider& p, const std::string& m, const Arguments& a) {
                 return Value::string(fileTime<STATX_BTIME, &statx::stx_btime>(p.resolvedPath(m, a)));
             }},
            {"AccessTime",
             [](const Provider& p, const std::string& m, const Arguments& a) {
                 return Value::string(fileTime<STATX_ATIME, &statx::stx_atime>(p.resolvedPath(m, a)));
             }},
            {"ModifiedTime",
             [](const Provider& p, const std::string& m, const Arguments& a) {
                 return Value::string(fileTime<STATX_MTIME, &statx::stx_mtime>(p.resolvedPath(m, a)));
             }},
        };
        return rows;
    }

    static const BasicProviderProperties<CSVFileCompatibilityProvider>& properties()
    {
        using Provider = CSVFileCompatibilityProvider;
        static const BasicProviderProperties<Provider> rows = {
            {"CSVPlaceholder",
             {[](Provider& p) {
                  std::lock_guard<std::mutex> guard(p.lock_);
                  return BasicRuntimeValue::string(p.csvPlaceholder_);
              },
              [](Provider& p, const BasicRuntimeValue& newValue) {
                  // The new value is converted to text before the lock is taken, and the setter
                  // always reports success.
                  std::string text = newValue.stringValue();
                  std::lock_guard<std::mutex> guard(p.lock_);
                  p.csvPlaceholder_ = std::move(text);
                  return true;
              }}},
        };
        return rows;
    }
};

std::optional<BasicRuntimeValue> CSVFileCompatibilityProvider::invoke(const std::string& member,
                                                                      const std::vector<BasicRuntimeValue>& arguments)
{
    // Members receive the provider as const; only the CSVPlaceholder setter changes it.
    return basicAnswerMember(CSVFileMemberRows::table(), std::as_const(*this), member, arguments);
}

std::optional<BasicRuntimeValue> CSVFileCompatibilityProvider::value(const std::string& property)
{
    return basicReadProperty(CSVFileMemberRows::properties(), *this, property);
}

bool CSVFileCompatibilityProvider::setValue(const BasicRuntimeValue& newValue, const std::string& property)
{
    return basicWriteProperty(CSVFileMemberRows::properties(), *this, newValue, property);
}

std::vector<std::string> CSVFileCompatibilityProvider::memberNames() { return CSVFileMemberRows::table().names(); }
