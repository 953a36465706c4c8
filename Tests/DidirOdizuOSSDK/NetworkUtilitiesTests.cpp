/*
 * Checks the HTTPS URL validator, the IPv6 literal grammar and the query-string encoder of the
 * network utilities. A table of fixed cases and a length boundary test pin the accept or reject
 * answer for single inputs. Four thousand generated URLs are fed to an external Python script, and
 * each of its answer lines must match the validator in order. The query-string tests compare exact
 * encoded output, once against literals and once against urllib's quote with only the unreserved
 * marks kept safe. Both external comparisons skip when python3 or the module they need is missing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Capabilities/ORVOSURIGrammar.hpp"
#include "ORVOSNetwork.hpp"

namespace {

// Reduces the optional returned by validatedHTTPSURL to whether a value came back, so every test
// here judges only acceptance and never the normalised URL.
bool accepted(std::string_view text) { return ORVOSNetworkUtilities::validatedHTTPSURL(text).has_value(); }

// URLs built from pieces of every component, picked by a fixed generator. The independent checker
// does not look at the characters of path, query and fragment, so those pieces hold only legal
// ones there; the strict character rules are tested by the table of cases above.
std::vector<std::string> generatedURLs()
{
    const std::vector<std::string> schemes = {"https:", "HTTPS:", "HtTpS:", "http:", "wss:", "ht tps:", "1https:", ""};
    // Empty and ordinary pieces appear more than once in these lists, which weights the draw
    // toward common forms so that enough generated URLs are valid for the acceptance counts
    // checked at the end.
    const std::vector<std::string> userInfos = {"", "", "", "@", "u@", "u:p@", ":@", "u%41@", "a@b@"};
    const std::vector<std::string> hosts = {"a.example",
                                            "a.example",
                                            "[::1]",
                                            "[2001:db8::7]",
                                            "[v1.x]",
                                            "",
                                            "a_b~c-d",
                                            "a b",
                                            "[::1",
                                            "[1:2:3:4:5:6:7:8]",
                                            "[::1:2:3:4:5:6:7:8]",
                                            "[::ffff:10.0.0.1]",
                                            "h%41st",
                                            "a|b"};
    const std::vector<std::string> ports = {"", "", ":", ":443", ":44x"};
    const std::vector<std::string> paths = {"", "/", "/a/b", "/a%20b", "/a:b@c", "//x", "/!$&'()*+,;=", "/~a_b.c-d"};
    const std::vector<std::string> queries = {"", "", "?q=1&r", "?/?:@", "?a=%7Bx%7D"};
    const std::vector<std::string> fragments = {"", "", "#f", "#a#b", "#/?", "#%5E"};
    std::vector<std::string> urls;
    // The state always starts from this fixed value, so every run builds the same 4000 URLs and
    // any disagreement reproduces.
    std::uint64_t state = 0x5DEECE66DULL;
    auto pick = [&](const std::vector<std::string>& pieces) -> const std::string& {
        // A 64-bit linear congruential step; unsigned overflow wraps by definition. Only the upper
        // bits, after shifting by 33, are reduced modulo the list size, because the low bits of
        // such a generator repeat with short periods.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return pieces[(state >> 33) % pieces.size()];
    };
    for (int index = 0; index < 4000; ++index) {
        // Every URL puts "//" after the scheme, so an authority part is always present, even when
        // the host piece is empty.
        urls.push_back(pick(schemes) + "//" + pick(userInfos) + pick(hosts) + pick(ports) + pick(paths) +
                       pick(queries) + pick(fragments));
    }
    return urls;
}

} // namespace

TEST(NetworkUtilities, ValidatedHTTPSURLCases)
{
    struct Row {
        std::string text;
        bool accepted;
    };
    // The rows accept only https in any letter case with a non-empty host and no user info.
    // Spaces, control characters, backslashes, braces, carets, brackets outside a host, a bad
    // percent escape, non-ASCII bytes, a missing "//" and an IPv6 literal with nine groups are all
    // refused.
    const Row rows[] = {
        {"https://a.example/", true},
        {"HTTPS://a.example", true},
        {"https://a.example:443/p?q=1#f", true},
        {"https://[::1]:8443/", true},
        {"http://a.example/", false},
        {"wss://a.example/", false},
        {"https://", false},
        {"https:///path", false},
        {"https://@a.example/", false},
        {"https://:@a.example/", false},
        {"https://user@a.example/", false},
        {"https://user:pw@a.example/", false},
        {"https://a.example/a b", false},
        {" https://a.example/", false},
        {"https://a.example/\n", false},
        {"https:a.example", false},
        {"https://a.example:80x/", false},
        {"https://a.example/%zz", false},
        {"https://a.example/a\\b", false},
        {"https://a.example/?{x}", false},
        {"https://a.example/#^", false},
        {"https://a.example/[x]", false},
        {"https://caf\xC3\xA9.example/", false},
        {"https://[::1:2:3:4:5:6:7:8]/", false},
    };
    // Streaming the text into the failure message names the row that disagreed.
    for (const auto& row : rows) EXPECT_EQ(accepted(row.text), row.accepted) << row.text;
}

TEST(NetworkUtilities, URLLengthLimit)
{
    const std::string prefix = "https://a.example/";
    // The prefix has 18 characters, so 2030 padding letters make the whole URL exactly 2048 long.
    // One more character must be refused, as must a path of 1<<20 = 1048576 letters.
    const std::string exact = prefix + std::string(2048 - prefix.size(), 'a');
    EXPECT_TRUE(accepted(exact));
    EXPECT_FALSE(accepted(exact + "a"));
    EXPECT_FALSE(accepted(prefix + std::string(1 << 20, 'a')));
}

TEST(NetworkUtilities, IPv6Literals)
{
    // These are accepted: the all-zero "::", compression at the start or the end, a full eight
    // groups, compression standing for one group at either end, and a dotted quad in the last 32
    // bits.
    for (const char* good : {"::", "::1", "1::", "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7::", "::2:3:4:5:6:7:8",
                             "1:2:3:4:5:6:1.2.3.4", "::ffff:255.255.255.255", "fe80::a:b"})
        EXPECT_TRUE(ORVOSURIGrammar::isIPv6Address(good)) << good;
    // These are rejected: seven groups without compression, nine groups, two compressions, a group
    // of five hex digits, an octet over 255, a leading zero in an octet, a dotted quad after seven
    // groups, and a non-hex digit.
    for (const char* bad : {"", ":", ":::", "1:2:3:4:5:6:7", "1:2:3:4:5:6:7:8:9", "1::2::3", "12345::", "::1.2.3.256",
                            "::01.2.3.4", "1:2:3:4:5:6:7:1.2.3.4", "g::"})
        EXPECT_FALSE(ORVOSURIGrammar::isIPv6Address(bad)) << bad;
}

TEST(NetworkUtilities, AgreesWithAnIndependentRFC3986Checker)
{
    const char* python = "/usr/bin/python3";
    // The probe imports the module in a throwaway interpreter. A non-zero status means the
    // reference script cannot run, so the test is skipped rather than failed.
    if (std::system("/usr/bin/python3 -c 'import rfc3986' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-rfc3986 is not installed; the comparison table cannot be checked";
    const auto urls = generatedURLs();
    // The process id keeps this folder apart from those of other test processes running at the
    // same time.
    const auto folder = std::filesystem::temp_directory_path() / ("orv-url-table-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto input = folder / "urls.txt";
    {
        // Binary mode writes newline bytes unchanged. No generated piece holds a newline, so each
        // line of the file is exactly one URL, in the same order as urls.
        std::ofstream out(input, std::ios::binary);
        for (const auto& url : urls) out << url << '\n';
    }
    // ORV_OSSDK_TEST_DIR must expand to a string literal, because it is joined to the script name
    // by adjacent-literal concatenation.
    const std::string command =
        std::string(python) + " " + ORV_OSSDK_TEST_DIR "/url_check_reference.py < " + input.string();
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string answers;
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) answers.append(buffer, count);
    // pclose yields the script's exit status. A non-zero status is reported, but the answers
    // already read are still compared.
    EXPECT_EQ(::pclose(pipe), 0);
    // The folder is removed only after pclose, when the script has finished reading the input
    // file.
    std::filesystem::remove_all(folder);

    std::istringstream lines(answers);
    std::string line;
    std::size_t index = 0;
    std::size_t acceptedCount = 0;
    // Stops at whichever runs out first, the answer lines or the URLs. A short answer list is
    // caught by the index check after the loop.
    for (; std::getline(lines, line) && index < urls.size(); ++index) {
        // Any line other than exactly "1", including one with a trailing carriage return, counts
        // as a rejection.
        const bool expected = line == "1";
        acceptedCount += expected;
        EXPECT_EQ(accepted(urls[index]), expected) << urls[index];
    }
    EXPECT_EQ(index, urls.size());
    EXPECT_GT(acceptedCount, 100u); // the table holds both answers in numbers
    EXPECT_GT(urls.size() - acceptedCount, 100u);
}

TEST(NetworkUtilities, QueryString)
{
    // Pairs come out sorted by key and joined with '&'. Spaces become %20 rather than '+', and
    // reserved characters are percent-encoded with upper-case hex.
    EXPECT_EQ(ORVOSNetworkUtilities::queryString({{"b", "1 2"}, {"a", "x&y"}}), "a=x%26y&b=1%202");
    EXPECT_EQ(ORVOSNetworkUtilities::queryString({{"k", ""}}), "k=");
    EXPECT_EQ(ORVOSNetworkUtilities::queryString({}), "");
    // The non-ASCII key is encoded byte by byte, while the four unreserved marks pass through
    // unchanged.
    EXPECT_EQ(ORVOSNetworkUtilities::queryString({{"\xC3\xA9", "-._~"}}), "%C3%A9=-._~");
    // Sorting is by byte value, so the upper-case "B" comes before "a" and "b". Every reserved
    // delimiter in the value is encoded.
    EXPECT_EQ(ORVOSNetworkUtilities::queryString({{"b", "1"}, {"B", "2"}, {"a", "/?#[]@!$&'()*+,;="}}),
              "B=2&a=%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D&b=1");
}

TEST(NetworkUtilities, QueryStringAgreesWithPythonQuote)
{
    if (std::system("/usr/bin/python3 -c 'import urllib.parse' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is not available";
    std::string value;
    // Covers every byte from 1 to 127; NUL is left out. Sequences of two, three and four high
    // bytes follow.
    for (int byte = 1; byte < 128; ++byte) value += static_cast<char>(byte);
    value += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const auto folder = std::filesystem::temp_directory_path() / ("orv-query-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto input = folder / "value.bin";
    // The temporary stream is flushed and closed at the end of this statement, before Python opens
    // the file.
    std::ofstream(input, std::ios::binary) << value;
    // Giving safe='-._~' replaces quote's default safe "/", so every byte except letters, digits
    // and those four marks is encoded. The "k=" prefix matches the output for the single pair.
    const std::string command =
        "/usr/bin/python3 -c \"import sys,urllib.parse; "
        "v=open(sys.argv[1],'rb').read(); sys.stdout.write('k='+urllib.parse.quote(v, safe='-._~'))\" " +
        input.string();
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string expected;
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) expected.append(buffer, count);
    EXPECT_EQ(::pclose(pipe), 0);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(ORVOSNetworkUtilities::queryString({{"k", value}}), expected);
}
