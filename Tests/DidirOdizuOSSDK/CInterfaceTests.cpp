/*
 * Tests the versioned C function table that the OS SDK library exports. The table is looked up by
 * symbol name at run time, the way hosted code finds it. Requests go through the table's request
 * function, and RecordingHandler's bound scope supplies the active host context that replies or
 * fails. The tests cover the table's self-description, how capability names and failures cross
 * into the C error struct, tolerance of null arguments, and that the shared library exports only
 * SDK symbols. Every returned string, byte buffer and error is handed back through the table's own
 * free functions.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <sstream>

#include "RecordingHandler.hpp"
#include "orv_ossdk.h"

namespace {

// Returns null when the symbol is not present in the process, and the tests that follow call
// through it without checking.
const orv_ossdk_api_v1_table* table()
{
    // Found the way hosted code finds it: by name in the process, no link-time tie.
    using Entry = const orv_ossdk_api_v1_table* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(RTLD_DEFAULT, ORV_OSSDK_API_V1_SYMBOL));
    return entry ? entry() : nullptr;
}

// Reply owns the C error's allocations and releases them through free_error on destruction. Its
// status starts at -1 so that a call that never stored a status stays visible.
struct Reply {
    int32_t status = -1;
    std::string bytes;
    orv_ossdk_error error{};
    ~Reply() { table()->free_error(&error); }
};

// The views are passed with explicit lengths, so no terminating character is needed.
void call(Reply& reply, std::string_view capability, std::string_view operation, std::string_view payload)
{
    uint8_t* bytes = nullptr;
    size_t length = 0;
    reply.status = table()->request(capability.data(), capability.size(), operation.data(), operation.size(),
                                    reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), &bytes, &length,
                                    &reply.error);
    // The bytes are copied before free_bytes releases them. free_bytes runs even when no buffer
    // came back, which the null-pointer test shows is accepted.
    if (bytes) reply.bytes.assign(reinterpret_cast<char*>(bytes), length);
    table()->free_bytes(bytes);
}

} // namespace

TEST(CInterface, TableDescribesItself)
{
    const auto* api = table();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->abi_version, 1u);
    EXPECT_EQ(api->size, sizeof(orv_ossdk_api_v1_table));
    EXPECT_STREQ(api->sdk_version, "1.0.0");
    // Outside a bound handler scope there are no declared capabilities.
    EXPECT_EQ(api->active_declared_capabilities(), nullptr);
    char* snapshot = api->host_snapshot_json();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(nlohmann::json::parse(snapshot)["sdkVersion"], "1.0.0");
    api->free_string(snapshot);
}

TEST(CInterface, RequestsAndErrorsCrossAsTheyWereMade)
{
    RecordingHandler recorder;
    recorder.reply = R"({"text":"ok"})";
    recorder.bound([&] {
        char* declared = table()->active_declared_capabilities();
        ASSERT_NE(declared, nullptr);
        // Inside the bound scope the declared capabilities come back as a JSON array of 25
        // entries.
        EXPECT_EQ(nlohmann::json::parse(declared).size(), 25u);
        table()->free_string(declared);

        Reply success;
        // A leading space and mixed case still reach system.info, and the refusal below reports
        // the name in lowercase.
        call(success, " System.Info", "read", "");
        EXPECT_EQ(success.status, 0);
        EXPECT_EQ(success.bytes, recorder.reply);

        Reply refused;
        call(refused, "system.info", "write", "x");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.error.error_case, ORV_OSSDK_ERROR_UNSUPPORTED_OPERATION);
        EXPECT_STREQ(refused.error.code, "unsupported-operation");
        EXPECT_STREQ(refused.error.capability, "system.info");
        EXPECT_STREQ(refused.error.operation, "write");
        EXPECT_STREQ(refused.error.description, "The operation 'write' is not supported for capability 'system.info'.");
    });
    // Failure text of the form [ORVOS:code] message is split into the code and the message and
    // reported as a remote failure that is not retryable.
    recorder.failure = "[ORVOS:user-cancelled] Closed.";
    recorder.bound([&] {
        Reply coded;
        call(coded, "files.user-selected", "read-text", "");
        EXPECT_EQ(coded.status, 1);
        EXPECT_EQ(coded.error.error_case, ORV_OSSDK_ERROR_REMOTE_FAILURE);
        EXPECT_STREQ(coded.error.code, "user-cancelled");
        EXPECT_STREQ(coded.error.message, "Closed.");
        EXPECT_EQ(coded.error.is_retryable, 0);
    });
    // This call is made after both bound scopes have ended, so no host context is active for it.
    Reply unbound;
    call(unbound, "system.info", "read", "");
    EXPECT_EQ(unbound.error.error_case, ORV_OSSDK_ERROR_NO_ACTIVE_HOST_CONTEXT);
    EXPECT_STREQ(unbound.error.description, "No Orvanta capability context is active for this call.");
}

TEST(CInterface, SurvivesNullPointers)
{
    const auto* api = table();
    // Passing null for every argument, including the error output, must still return status 1
    // without crashing.
    EXPECT_EQ(api->request(nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr), 1);
    orv_ossdk_error error{};
    uint8_t* reply = nullptr;
    size_t length = 0;
    // A null capability with a nonzero length is reported as a host failure.
    EXPECT_EQ(api->request(nullptr, 5, "read", 4, nullptr, 0, &reply, &length, &error), 1);
    EXPECT_EQ(error.error_case, ORV_OSSDK_ERROR_HOST_FAILURE);
    api->free_error(&error);
    // free_error resets the freed fields, so freeing the same error again is harmless.
    EXPECT_EQ(error.code, nullptr);
    // A null payload with a nonzero length is also refused with status 1.
    EXPECT_EQ(api->request("system.info", 11, "read", 4, nullptr, 3, &reply, &length, &error), 1);
    api->free_error(&error);
    api->free_error(nullptr);
    api->free_bytes(nullptr);
    api->free_string(nullptr);
}

TEST(CInterface, ExportsOnlySDKSymbols)
{
    // nm lists the library's defined dynamic symbols with C++ names demangled, one per line.
    const std::string command = "nm -D --defined-only -C '" ORV_OSSDK_LIBRARY_PATH "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
    ASSERT_EQ(::pclose(pipe), 0);
    std::istringstream lines(output);
    std::string line;
    std::size_t symbols = 0;
    bool foundTable = false;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        ++symbols;
        // Each line has the form address, type, name, so the name starts after the second space.
        const std::string name = line.substr(line.find(' ', line.find(' ') + 1) + 1);
        foundTable = foundTable || name == "orv_ossdk_api_v1";
        // Every symbol must be the table entry point or carry ORVOS in its name.
        EXPECT_TRUE(name == "orv_ossdk_api_v1" || name.find("ORVOS") != std::string::npos) << name;
    }
    EXPECT_TRUE(foundTable);
    EXPECT_GT(symbols, 10u);
}
