// LDArray: named arrays kept for the program, their identifiers, sorting, searching and files.
#include "ExtensionProviderTestSupport.hpp"

#include "Core/NativeExtensionError.hpp"
#include "ExtensionProviders/ArrayCompatibilityProvider.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Value = BasicRuntimeValue;

// Identifiers count up from LDArray1 across Create, CopyNew and the Arrays namespace. Namespace
// and member names are matched without regard to case. After Delete, the variable a still holds
// the text LDArray1.
TEST(ExtensionProviderArray, IdentifiersCountUpAndAreNeverReused)
{
    const auto run = runWithExtensions(R"(
a = LDArray.Create(10)
b = LDArray.Create(0)
LDArray.Delete(a)
TextWindow.WriteLine(a + " " + b + " " + LDArray.CopyNew("LDArray99") + " " + LDArray.CopyNew(b) + " " + ldarray.create(1))
TextWindow.WriteLine(Arrays.Create(1))
)");
    EXPECT_EQ(run.error, "");
    // A failed CopyNew hands out no identifier; a deleted one is not handed out again.
    EXPECT_EQ(run.output, "LDArray1 LDArray2 FAILED LDArray3 LDArray4\nLDArray5\n");
}

TEST(ExtensionProviderArray, ArgumentErrorsNameTheMemberAsWritten)
{
    // Messages use the member name as the caller cased it and count arguments from 1. A missing
    // numeric argument is reported as not numeric, while a missing text argument is reported as
    // missing. This check comes before any lookup of the array.
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"LDArray.create(\"x\")", "create expects a numeric argument at position 1."},
        {"LDArray.Create()", "Create expects a numeric argument at position 1."},
        {"LDArray.GetValue(\"LDArray1\")", "GetValue is missing argument 2."},
        {"LDArray.SEARCH(\"LDArray1\", \"a\")", "SEARCH is missing argument 3."},
    };
    for (const auto& testCase : cases) {
        const auto run = runWithExtensions(std::string("x = ") + testCase.call + "\n");
        EXPECT_EQ(run.error, testCase.message) << testCase.call;
    }
}

TEST(ExtensionProviderArray, ValuesKeepTheirKindAndMissesAreFailedResults)
{
    // SetValue without a value, and any call on an unknown array, give FAILED instead of ending
    // the run. A stored number stays a number, so 5 + 1 prints 6. Keys are case-sensitive, and a
    // stored array comes back whole. CopyToSBArray of keys k and n gives 5 + 2 = 7. An unknown
    // array copies to an empty array.
    const auto run = runWithExtensions(R"(
a = LDArray.Create(1)
TextWindow.WriteLine(LDArray.SetValue(a, "k"))
TextWindow.WriteLine(LDArray.SetValue("LDArray9", "k", 1))
TextWindow.WriteLine(LDArray.GetValue("LDArray9", "k"))
LDArray.SetValue(a, "k", 5)
TextWindow.WriteLine(LDArray.GetValue(a, "k") + 1)
TextWindow.WriteLine(LDArray.GetValue(a, "K"))
inner[1] = "x"
inner[2] = "y"
LDArray.SetValue(a, "n", inner)
back = LDArray.GetValue(a, "n")
TextWindow.WriteLine(back[2])
copy = LDArray.CopyToSBArray(a)
TextWindow.WriteLine(copy["k"] + Array.GetItemCount(copy))
TextWindow.WriteLine(Array.GetItemCount(LDArray.CopyToSBArray("LDArray9")))
)");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.output, "FAILED\nFAILED\nFAILED\n6\nFAILED\ny\n7\n0\n");
}

TEST(ExtensionProviderArray, CountSkipsEmptyTextsAndNulls)
{
    // The provider can be driven directly; Create returns the identifier as text.
    ArrayCompatibilityProvider provider(std::filesystem::temp_directory_path());
    const auto id = provider.invoke("Create", {Value::number(0)})->stringValue();
    const std::pair<const char*, Value> values[] = {{"1", Value::string("a")},    {"2", Value::string("")},
                                                    {"3", Value::number(0)},      {"4", Value::null()},
                                                    {"5", Value::boolean(false)}, {"6", Value::array({})}};
    for (const auto& [key, value] : values) provider.invoke("SetValue", {Value::string(id), Value::string(key), value});
    // Of the six values, the empty text and null are not counted, while 0, false and an empty
    // array are, which gives 4.
    EXPECT_EQ(provider.invoke("Count", {Value::string(id)}), Value::number(4));
    // An unknown identifier counts as 0. An unknown member returns no value rather than throwing.
    EXPECT_EQ(provider.invoke("Count", {Value::string("LDArray77")}), Value::number(0));
    EXPECT_EQ(provider.invoke("NoSuchMember", {Value::string(id)}), std::nullopt);
}

TEST(ExtensionProviderArray, CopyReplacesAnExistingDestinationOnly)
{
    // Copy needs an existing destination and returns empty text on success. After the copy b has
    // lost its own key y, and a later change to a does not reach b.
    const auto run = runWithExtensions(R"(
a = LDArray.Create(1)
b = LDArray.Create(1)
LDArray.SetValue(a, "x", "from a")
LDArray.SetValue(b, "y", "from b")
TextWindow.WriteLine(LDArray.Copy(a, "LDArray50"))
TextWindow.WriteLine("[" + LDArray.Copy(a, b) + "]")
TextWindow.WriteLine(LDArray.GetValue(b, "x") + "/" + LDArray.GetValue(b, "y"))
LDArray.SetValue(a, "x", "changed")
TextWindow.WriteLine(LDArray.GetValue(b, "x"))
)");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.output, "FAILED\n[]\nfrom a/FAILED\nfrom a\n");
}

TEST(ExtensionProviderArray, SortRenumbersInTheStandardTextOrder)
{
    // The values b, A, 10 and 9 sort to 9, 10, A, b, so the numeric texts come first in numeric
    // order. The keys become 1 to 4, and the old key w no longer exists.
    const auto run = runWithExtensions(R"(
a = LDArray.Create(4)
LDArray.SetValue(a, "w", "b")
LDArray.SetValue(a, "x", "A")
LDArray.SetValue(a, "y", "10")
LDArray.SetValue(a, "z", "9")
LDArray.Sort(a)
For i = 1 To 4
  TextWindow.Write(LDArray.GetValue(a, i) + " ")
EndFor
TextWindow.WriteLine(LDArray.GetValue(a, "w"))
TextWindow.WriteLine(LDArray.Sort("LDArray9"))
)");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.output, "9 10 A b FAILED\nFAILED\n");
}

TEST(ExtensionProviderArray, SortIndexAndSearchFillAnExistingResultArray)
{
    // Search ignores case, so AN matches Banana (x) and pan (y). It writes the matching keys into
    // r from 1 and returns their count. With an unknown result array it returns 0, and r still
    // holds x. SortIndex writes keys in the order of their values, Banana, cherry, pan, so x, z, y
    // overwrite r.
    const auto run = runWithExtensions(R"(
a = LDArray.Create(3)
r = LDArray.Create(0)
LDArray.SetValue(a, "z", "cherry")
LDArray.SetValue(a, "x", "Banana")
LDArray.SetValue(a, "y", "pan")
TextWindow.WriteLine(LDArray.Search(a, "AN", r))
TextWindow.WriteLine(LDArray.GetValue(r, 1) + LDArray.GetValue(r, 2) + LDArray.GetValue(r, 3))
TextWindow.WriteLine(LDArray.Search(a, "an", "LDArray9"))
TextWindow.WriteLine(LDArray.GetValue(r, 1))
LDArray.SortIndex(a, r)
TextWindow.WriteLine(LDArray.GetValue(r, 1) + LDArray.GetValue(r, 2) + LDArray.GetValue(r, 3))
TextWindow.WriteLine(LDArray.SortIndex(a, "LDArray9"))
)");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.output, "2\nxyFAILED\n0\nx\nxzy\nFAILED\n");
}

TEST(ExtensionProviderArray, SaveWritesCompactSortedEncodedJSON)
{
    // Relative paths in the program resolve against folder.path, the run's working directory.
    ExtensionTestFolder folder;
    const auto run = runWithExtensions(R"(
a = LDArray.Create(3)
LDArray.SetValue(a, "c", MathPlus.IsNumber(1))
LDArray.SetValue(a, "b", "x/y")
LDArray.SetValue(a, "a", 5)
LDArray.SetValue(a, "d", 0.1)
LDArray.SetValue(a, "e", Math.Power(10, 20))
inner[1] = 1
LDArray.SetValue(a, "f", inner)
TextWindow.WriteLine(LDArray.Save(a, "sub\\deeper\\saved.json"))
TextWindow.WriteLine(LDArray.Save("LDArray9", "never.json"))
)",
                                       folder.path);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.output, "6\n0\n");
    // Backslashes in the program's path become subfolders, which are created. The JSON has no
    // spaces, sorted keys and an escaped slash, and every value carries a tag: n: for numbers, s:
    // for text, b:1 for true. A nested array is saved as the text [Array]. Save returns the key
    // count, or 0 with no file for an unknown array.
    EXPECT_EQ(folder.read("sub/deeper/saved.json"),
              R"({"a":"n:5.0","b":"s:x\/y","c":"b:1","d":"n:0.1","e":"n:1e+20","f":"s:[Array]"})");
    EXPECT_FALSE(std::filesystem::exists(folder.path / "never.json"));
}

TEST(ExtensionProviderArray, EncodedNumbersAlwaysShowAFractionOrExponent)
{
    // Whole numbers get .0. Exponent form is used below 0.0001 and from 1e16 upward, always with
    // at least two exponent digits. Other numbers keep their shortest digits, as 123456.789 shows.
    const std::pair<double, const char*> cases[] = {{5, "n:5.0"},
                                                    {-2.5, "n:-2.5"},
                                                    {0.0001, "n:0.0001"},
                                                    {0.00001, "n:1e-05"},
                                                    {0, "n:0.0"},
                                                    {1e15, "n:1000000000000000.0"},
                                                    {1e16, "n:1e+16"},
                                                    {123456.789, "n:123456.789"},
                                                    {1.5e-300, "n:1.5e-300"}};
    for (const auto& [number, text] : cases)
        EXPECT_EQ(ArrayCompatibilityProvider::encode(Value::number(number)), text) << number;
}

TEST(ExtensionProviderArray, LoadDecodesPrefixesAndResolvesDriveAndBackslashPaths)
{
    ExtensionTestFolder folder;
    // C:\data\in.json loses its drive and resolves to data/in.json under the working directory.
    // Untagged text stays as it is. n: parses a number: 2.5 doubled prints 5, and n:abc reads as
    // 0. b:1 reads as True and any other b: value as False. Only the first tag is removed from
    // s:n:1, and C:\temp comes back as \temp.
    folder.write("data/in.json",
                 R"({"k":"hello","p":"C:\\temp","n":"n:2.5","b":"b:1","f":"b:yes","s":"s:n:1","e":"n:abc"})");
    // A value that is not text makes Load return 0, and afterwards the array no longer holds k.
    folder.write("bad.json", R"({"k":"s:x","n":3})");
    const auto run = runWithExtensions(R"(
a = LDArray.Create(0)
LDArray.SetValue(a, "old", 1)
TextWindow.WriteLine(LDArray.Load(a, "C:\\data\\in.json"))
TextWindow.WriteLine(LDArray.GetValue(a, "k") + "|" + LDArray.GetValue(a, "p") + "|" + (LDArray.GetValue(a, "n") * 2))
TextWindow.WriteLine(LDArray.GetValue(a, "b") + "|" + LDArray.GetValue(a, "f") + "|" + LDArray.GetValue(a, "s") + "|" + LDArray.GetValue(a, "e") + "|" + LDArray.GetValue(a, "old"))
TextWindow.WriteLine(LDArray.Load(a, "bad.json"))
TextWindow.WriteLine(LDArray.GetValue(a, "k"))
TextWindow.WriteLine(LDArray.Load("LDArray9", "missing.json"))
)",
                                       folder.path);
    EXPECT_EQ(run.error, "");
    // Load replaces the array's contents, so old is gone. An unknown array returns 0 even though
    // missing.json does not exist, while a missing file for a known array ends the run.
    EXPECT_EQ(run.output, "7\nhello|\\temp|5\nTrue|False|n:1|0|FAILED\n0\nFAILED\n0\n");
}

TEST(ExtensionProviderArray, SaveThenLoadRoundTripsThroughAFile)
{
    ExtensionTestFolder folder;
    // 1/3 must compare equal after the save and load, so the saved digits must give back the same
    // double. The non-ASCII name must survive the JSON encoding.
    const auto run = runWithExtensions(R"(
a = LDArray.Create(0)
LDArray.SetValue(a, "name", "Zoë")
LDArray.SetValue(a, "third", 1 / 3)
LDArray.Save(a, "round.json")
b = LDArray.Create(0)
TextWindow.WriteLine(LDArray.Load(b, "round.json"))
TextWindow.WriteLine(LDArray.GetValue(b, "name") + " " + (LDArray.GetValue(b, "third") = 1 / 3))
)",
                                       folder.path);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.output, "2\nZoë True\n");
}

TEST(ExtensionProviderArray, FileFailuresEndTheRunAndKeepTheArray)
{
    ExtensionTestFolder folder;
    folder.write("broken.json", "{not json");
    folder.write("blocker", "a file where a folder is needed");
    // Unlike a bad value, a missing file ends the run. The error names Arrays even when the call
    // goes through LDArray.
    const auto missing =
        runWithExtensions("a = LDArray.Create(0)\nLDArray.Load(a, \"nothing-here.json\")\n", folder.path);
    EXPECT_EQ(missing.error.rfind("Arrays.Load failed: ", 0), 0u) << missing.error;
    const auto saveFailure =
        runWithExtensions("a = LDArray.Create(0)\nLDArray.Save(a, \"blocker/x.json\")\n", folder.path);
    EXPECT_EQ(saveFailure.error.rfind("Arrays.Save failed: ", 0), 0u) << saveFailure.error;

    ArrayCompatibilityProvider provider(folder.path);
    const auto id = provider.invoke("Create", {Value::number(0)})->stringValue();
    provider.invoke("SetValue", {Value::string(id), Value::string("kept"), Value::number(1)});
    try {
        // Member names are matched without regard to case. A JSON syntax error throws an operation
        // error and leaves the array as it was.
        provider.invoke("load", {Value::string(id), Value::string("broken.json")});
        FAIL() << "a JSON syntax error must be thrown";
    } catch (const NativeExtensionError& error) {
        EXPECT_EQ(error.kind(), NativeExtensionError::Kind::operation);
        EXPECT_EQ(std::string(error.what()).rfind("Arrays.Load failed: ", 0), 0u);
    }
    EXPECT_EQ(provider.invoke("GetValue", {Value::string(id), Value::string("kept")}), Value::number(1));
}

TEST(ExtensionProviderArray, LoadingAnEndlessOrPipedFileFailsAndKeepsTheArray)
{
    ExtensionTestFolder folder;
    std::filesystem::create_symlink("/dev/zero", folder.path / "zero.json");
    ASSERT_EQ(::mkfifo((folder.path / "pipe.json").c_str(), 0600), 0);
    ArrayCompatibilityProvider provider(folder.path);
    const auto id = provider.invoke("Create", {Value::number(0)})->stringValue();
    provider.invoke("SetValue", {Value::string(id), Value::string("kept"), Value::number(1)});
    const auto loadFailure = [&](const std::string& file) {
        try {
            provider.invoke("Load", {Value::string(id), Value::string(file)});
        } catch (const NativeExtensionError& error) {
            return std::string(error.what());
        }
        return std::string("loaded");
    };
    // /dev/zero is refused once it passes 256 MB, and the message gives the full resolved path.
    EXPECT_EQ(loadFailure("zero.json"),
              "Arrays.Load failed: Could not read the file '" + (folder.path / "zero.json").string() +
                  "': it is larger than 256 MB.");
    // A pipe without a writer reads as empty, which is no JSON.
    EXPECT_EQ(loadFailure("pipe.json").rfind("Arrays.Load failed: ", 0), 0u);
    EXPECT_EQ(provider.invoke("GetValue", {Value::string(id), Value::string("kept")}), Value::number(1));
}

} // namespace
