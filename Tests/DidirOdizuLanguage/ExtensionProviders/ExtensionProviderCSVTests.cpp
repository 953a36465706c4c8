// LDFile: CSV tables, line arrays and file times, on real files.
#include "ExtensionProviderTestSupport.hpp"

#include "ExtensionProviders/CSVFileCompatibilityProvider.hpp"

#include <gtest/gtest.h>

#include <unicode/timezone.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Value = BasicRuntimeValue;
using Table = CSVFileCompatibilityProvider::Table;

// Builds one record the way the provider returns it: an array keyed "1", "2", … in cell order,
// with each cell a string. An empty cells vector gives an empty array.
Value row(std::vector<std::string> cells)
{
    Value::Array fields;
    for (std::size_t index = 0; index < cells.size(); ++index)
        fields.emplace(std::to_string(index + 1), Value::string(cells[index]));
    return Value::array(std::move(fields));
}

// Builds a whole table from nested string lists, with one row() per record under keys "1" upward,
// so expected results can be written inline.
Value table(std::vector<std::vector<std::string>> rows)
{
    Value::Array records;
    for (std::size_t index = 0; index < rows.size(); ++index)
        records.emplace(std::to_string(index + 1), row(rows[index]));
    return Value::array(std::move(records));
}

// Runs the call and returns the what() text of any std::exception it throws, or "no error" if it
// returns normally. The failure tests compare these exact messages.
std::string message(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// A trailing line break ends the last record without adding another one. A blank line in the
// middle gives a record with one empty field, and empty text gives no records at all.
TEST(ExtensionProviderCSV, ParsingHandlesQuotesLineEndsAndEmptyFields)
{
    const struct {
        const char* text;
        Table expected;
    } cases[] = {
        {"a,\"b,c\",d\n", {{"a", "b,c", "d"}}},
        {"\"say \"\"hi\"\"\nthere\",x", {{"say \"hi\"\nthere", "x"}}},
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,,c", {{"a", "", "c"}}},
        {"a\n\nb", {{"a"}, {""}, {"b"}}},
        {"\"q\"tail,x\"y", {{"qtail", "x\"y"}}}, // text after the closing quote joins the field
        {"a\rb,c", {{"ab", "c"}}}, // a lone carriage return is dropped
        {"\"open,end", {{"open,end"}}}, // unterminated quotes run to the end
        {"", {}},
        {"x,", {{"x", ""}}},
    };
    for (const auto& testCase : cases) {
        // All cases share one EXPECT, so the trace labels a failure with the input text that
        // caused it.
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(CSVFileCompatibilityProvider::parseCSV(testCase.text), testCase.expected);
    }
}

TEST(ExtensionProviderCSV, ReadingAppliesThePlaceholderAndTransposes)
{
    ExtensionTestFolder folder;
    // The second record has one cell against three in the first and third. ReadCSV leaves it
    // short, and only a transposed read pads it.
    folder.write("t.csv", "a,,c\n1\nx,y\n");
    CSVFileCompatibilityProvider files(folder.path);
    EXPECT_EQ(files.invoke("ReadCSV", {Value::string("t.csv")}), table({{"a", "", "c"}, {"1"}, {"x", "y"}}));
    // Member names match regardless of case, so "CSVPlaceholder" is read back as "csvplaceholder"
    // and "readcsv" reaches ReadCSV.
    EXPECT_TRUE(files.setValue(Value::string("-"), "CSVPlaceholder"));
    EXPECT_EQ(files.value("csvplaceholder"), Value::string("-"));
    // Once set, the placeholder replaces the empty field. The short record still keeps its single
    // cell.
    EXPECT_EQ(files.invoke("readcsv", {Value::string("t.csv")}), table({{"a", "-", "c"}, {"1"}, {"x", "y"}}));
    // Transposing pads every record to the widest one (3 cells) with the placeholder. Column 2
    // becomes "-" from the empty field, then "-" as padding for "1", then "y".
    EXPECT_EQ(files.invoke("ReadCSVTransposed", {Value::string("t.csv")}),
              table({{"a", "1", "x"}, {"-", "-", "y"}, {"c", "-", "-"}}));
    // setValue returns false for a property the provider lacks.
    EXPECT_FALSE(files.setValue(Value::string("x"), "Separator"));
}

TEST(ExtensionProviderCSV, TransposingAWideRaggedTableIsRefusedBeforeItFillsTheMemory)
{
    // 1,001 columns in the first record and 1,000 records: 1,001,000 cells from a 3 kB file.
    ExtensionTestFolder folder;
    folder.write(
        "wide.csv", std::string(1000, ',') + "\n" + [] {
            std::string rest;
            for (int line = 0; line < 999; ++line) rest += "a\n";
            return rest;
        }());
    // 999 commas give 1,000 columns, and there are 1,000 records, so 1,000,000 cells. This one is
    // transposed, while wide.csv's 1,001,000 cells are refused.
    folder.write(
        "square.csv", std::string(999, ',') + "\n" + [] {
            std::string rest;
            for (int line = 0; line < 999; ++line) rest += "a\n";
            return rest;
        }());
    CSVFileCompatibilityProvider files(folder.path);
    EXPECT_EQ(message([&] { files.invoke("ReadCSVTransposed", {Value::string("wide.csv")}); }),
              "The program ran out of memory.");
    // Plain ReadCSV of the same file still succeeds, because it does not pad records to the first
    // one's width.
    EXPECT_EQ(files.invoke("ReadCSV", {Value::string("wide.csv")})->arrayPayload().size(), 1000u);

    // Exactly at the limit the table is still transposed.
    const auto square = files.invoke("ReadCSVTransposed", {Value::string("square.csv")});
    ASSERT_TRUE(square && square->isArray());
    EXPECT_EQ(square->arrayPayload().size(), 1000u);
    // Record "1000" of the result is the last column, with one cell for each of the 1,000 original
    // records.
    EXPECT_EQ(square->arrayPayload().at("1000").arrayPayload().size(), 1000u);
}

TEST(ExtensionProviderCSV, WritingOrdersKeysQuotesCellsAndReadsBack)
{
    ExtensionTestFolder folder;
    CSVFileCompatibilityProvider files(folder.path);
    // Records are written in key order "-1", "2", "10", then "x": numeric keys by value, and the
    // non-numeric key last. The non-array "-1" becomes an empty line. Within row "10", cells
    // follow keys "1", "2", "b", so true, 2.5, then null as an empty cell.
    const Value rows = Value::array({
        {"x", row({"last"})},
        {"10", Value::array({{"2", Value::number(2.5)}, {"1", Value::boolean(true)}, {"b", Value::null()}})},
        {"2", row({"line\nbreak", "say \"hi\"", "a,b"})},
        {"-1", Value::string("not a row")},
    });
    // Backslashes act as separators and the missing folders are created. A successful write
    // returns an empty string.
    EXPECT_EQ(files.invoke("WriteCSV", {Value::string("sub\\dir\\out.csv"), rows}), Value::string(""));
    // Cells holding a line break, quote or comma are quoted, with inner quotes doubled. No line
    // break follows the last record.
    EXPECT_EQ(folder.read("sub/dir/out.csv"), "\n\"line\nbreak\",\"say \"\"hi\"\"\",\"a,b\"\nTrue,2.5,\nlast");
    // The empty first line reads back as one record with a single empty field.
    EXPECT_EQ(files.invoke("ReadCSV", {Value::string("sub/dir/out.csv")}),
              table({{""}, {"line\nbreak", "say \"hi\"", "a,b"}, {"True", "2.5", ""}, {"last"}}));
}

TEST(ExtensionProviderCSV, LinesSplitAtEveryLineBreakCharacter)
{
    ExtensionTestFolder folder;
    folder.write("l.txt", "a\n\nb\n");
    folder.write("crlf.txt",
                 "a\r\nb\xE2\x80\xA8"
                 "c");
    folder.write("empty.txt", "");
    CSVFileCompatibilityProvider files(folder.path);
    // An empty line comes back as a single space, not an empty string. The trailing line break
    // adds no element.
    EXPECT_EQ(files.invoke("ReadToArray", {Value::string("l.txt")}), row({"a", " ", "b"}));
    EXPECT_EQ(files.invoke("Length", {Value::string("l.txt")}), Value::number(3));
    EXPECT_EQ(files.invoke("readtoarray", {Value::string("crlf.txt")}), row({"a", " ", "b", "c"}));
    EXPECT_EQ(files.invoke("length", {Value::string("empty.txt")}), Value::number(0));
    EXPECT_EQ(files.invoke("ReadToArray", {Value::string("empty.txt")}), Value::array({}));
}

TEST(ExtensionProviderCSV, FailuresLeaveFilesAlone)
{
    ExtensionTestFolder folder;
    folder.write("keep.csv", "old");
    folder.write("bad.txt", "\xFF\xFE");
    CSVFileCompatibilityProvider files(folder.path);
    // The message repeats the member name as the caller wrote it.
    EXPECT_EQ(message([&] { files.invoke("ReadCsv", {Value::string("")}); }), "Files.ReadCsv requires a file path.");
    EXPECT_EQ(message([&] { files.invoke("Length", {}); }), "Files.Length requires a file path.");
    EXPECT_EQ(message([&] {
                  files.invoke("WriteCSV", {Value::string("keep.csv"), Value::number(3)});
              }),
              "Files.WriteCSV expects a file path and a two-dimensional array.");
    // Argument errors are raised before the file is touched, so keep.csv still holds its old text.
    EXPECT_EQ(folder.read("keep.csv"), "old");
    const std::string folderText = folder.path.string();
    // The full resolved path and the system's error text are both in the message.
    EXPECT_EQ(message([&] { files.invoke("ReadCSV", {Value::string("missing.csv")}); }),
              "Could not read the file '" + folderText + "/missing.csv': No such file or directory.");
    EXPECT_EQ(message([&] { files.invoke("ReadToArray", {Value::string("bad.txt")}); }),
              "The file '" + folderText + "/bad.txt' is not UTF-8 text.");
    // "." resolves to the folder itself, and the error names the folder path without a trailing
    // dot.
    EXPECT_EQ(message([&] { files.invoke("ReadCSV", {Value::string(".")}); }),
              "Could not read the file '" + folderText + "': Is a directory.");
    // A member the provider doesn't know gives std::nullopt instead of an error.
    EXPECT_EQ(files.invoke("Delete", {Value::string("keep.csv")}), std::nullopt);
}

TEST(ExtensionProviderCSV, EndlessOrPipedFilesFailInsteadOfHanging)
{
    ExtensionTestFolder folder;
    std::filesystem::create_symlink("/dev/zero", folder.path / "zero.csv");
    ASSERT_EQ(::mkfifo((folder.path / "pipe.csv").c_str(), 0600), 0);
    CSVFileCompatibilityProvider files(folder.path);
    const std::string tooLarge =
        "Could not read the file '" + (folder.path / "zero.csv").string() + "': it is larger than 256 MB.";
    // /dev/zero never ends, so each reader has to stop at the size cap and fail with the same
    // message rather than loop.
    for (const char* member : {"ReadCSV", "ReadToArray", "Length"})
        EXPECT_EQ(message([&] { files.invoke(member, {Value::string("zero.csv")}); }), tooLarge) << member;
    // A pipe without a writer reads as an empty file.
    EXPECT_EQ(files.invoke("ReadCSV", {Value::string("pipe.csv")}), Value::array({}));
    EXPECT_EQ(files.invoke("Length", {Value::string("pipe.csv")}), Value::number(0));
}

TEST(ExtensionProviderCSV, FileTimesShowAsDates)
{
    ExtensionTestFolder folder;
    folder.write("t.csv", "a");
    // 2024-03-05 12:34:56 UTC, shown in the default short date and medium time style.
    const timespec times[2] = {{1709642096, 0}, {1709642096, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder.path / "t.csv").c_str(), times, 0), 0);
    std::unique_ptr<icu::TimeZone> savedZone(icu::TimeZone::createDefault());
    // The machine's zone is saved and replaced by UTC so the printed time is fixed, then restored
    // before the failing call.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    CSVFileCompatibilityProvider files(folder.path);
    for (const char* member : {"ModifiedTime", "AccessTime"})
        EXPECT_EQ(files.invoke(member, {Value::string("t.csv")})->stringPayload(), "3/5/24, 12:34:56\u202FPM")
            << member;
    // Only the type is checked, because utimensat sets no creation time.
    EXPECT_TRUE(files.invoke("CreationTime", {Value::string("t.csv")})->isString());
    icu::TimeZone::adoptDefault(savedZone.release());
    // A missing file fails with the attributes wording, not the read wording.
    EXPECT_EQ(message([&] { files.invoke("ModifiedTime", {Value::string("gone.csv")}); }),
              "Could not read the attributes of '" + folder.path.string() + "/gone.csv': No such file or directory.");
}

TEST(ExtensionProviderCSV, DrivePathsWithBackslashesResolveUnderTheWorkingDirectory)
{
    ExtensionTestFolder folder;
    folder.write("data/t.csv", "a,\"b,c\",d\n");
    CSVFileCompatibilityProvider files(folder.path);
    // The drive letter is dropped and the backslashes become separators, so the path resolves
    // inside folder.path.
    EXPECT_EQ(files.invoke("ReadCSV", {Value::string("C:\\data\\t.csv")}), table({{"a", "b,c", "d"}}));
}

TEST(ExtensionProviderCSV, ProgramsReachTheProviderThroughBothNamespaces)
{
    ExtensionTestFolder folder;
    folder.write("data/t.csv", "a,\"b,c\",d\n");
    // The placeholder is set through Files and the file is read through LDFile, so both names
    // share one provider. rows has no key 2, and the write leaves that gap out rather than filling
    // it, giving "x,z". Length counts one line.
    const auto run = runWithExtensions(R"(
t = LDFile.ReadCSV("data/t.csv")
TextWindow.WriteLine(t[1][2])
Files.CSVPlaceholder = "?"
rows[1][1] = "x"
rows[1][3] = "z"
Files.WriteCSV("out/o.csv", rows)
TextWindow.WriteLine(LDFile.Length("out/o.csv"))
TextWindow.WriteLine(LDFile.ReadCSV(""))
)",
                                       folder.path);
    EXPECT_EQ(run.output, "b,c\n1\n");
    // Called as LDFile, the error still names Files.ReadCSV, and the run stops there.
    EXPECT_EQ(run.error, "Files.ReadCSV requires a file path.");
    EXPECT_EQ(folder.read("out/o.csv"), "x,z");
}

} // namespace
