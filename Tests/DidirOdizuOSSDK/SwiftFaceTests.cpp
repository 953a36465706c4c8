/*
 * Builds a Swift probe library against the SDK, loads it with dlopen and calls its C entry points
 * to show that Swift code reaches the handler bound from C++. Each entry returns a heap string,
 * either "status|code|message" or "status|reply". Probe::call copies that string and hands it back
 * to the library's own free function. The test then loads the library in a separate Python
 * process, where the SDK interface is absent, and checks the host failure message. It is skipped
 * when no Swift toolchain is found.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../NativeFixtures/SwiftFixtureBuild.hpp"
#include "ORVOSRuntimeMetrics.hpp"
#include "RecordingHandler.hpp"

namespace fs = std::filesystem;

namespace {

// Holds the loaded library handle and three entry points resolved from it. The pointers are valid
// only until dlclose.
struct Probe {
    void* library = nullptr;
    char* (*systemInfo)() = nullptr;
    char* (*declared)() = nullptr;
    void (*release)(char*) = nullptr;

    std::string call(char* (*entry)()) const
    {
        char* text = entry();
        std::string result = text ? text : "";
        // The text is copied before it is released, because the memory belongs to the library.
        release(text);
        return result;
    }
};

} // namespace

TEST(SwiftFace, ABuiltLibraryReachesTheBoundHandler)
{
    const auto swift = SwiftFixtureBuild::toolchain();
    if (!swift)
        GTEST_SKIP()
            << "No Swift toolchain (neither /opt/swift/usr/bin/swift nor swift on PATH reports \"Swift version\")";
    const fs::path library = SwiftFixtureBuild::build(*swift, "OSSDKProbe", ORV_SOURCE_DIR, ORV_OSSDK_BUILD_DIR);
    ASSERT_TRUE(fs::exists(library)) << library;

    Probe probe;
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than
    // at the first call. RTLD_LOCAL keeps the library's symbols out of the global namespace.
    probe.library = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe.library, nullptr) << dlerror();
    probe.systemInfo = reinterpret_cast<char* (*)()>(dlsym(probe.library, "orv_probe_system_info"));
    probe.declared = reinterpret_cast<char* (*)()>(dlsym(probe.library, "orv_probe_declared"));
    probe.release = reinterpret_cast<void (*)(char*)>(dlsym(probe.library, "orv_probe_free"));
    ASSERT_TRUE(probe.systemInfo && probe.declared && probe.release);

    const auto before = ORVOSRuntimeMetrics::shared().snapshot();
    // Without a binding the probe reports status 1 with the no-active-host-context code, and no
    // attempt is counted.
    EXPECT_EQ(probe.call(probe.systemInfo),
              "1|no-active-host-context|No Orvanta capability context is active for this call.");
    EXPECT_EQ(probe.call(probe.declared), "none");
    EXPECT_EQ(ORVOSRuntimeMetrics::shared().snapshot().attempts, before.attempts);

    RecordingHandler recorder;
    recorder.reply =
        R"({"operatingSystem":"Linux","operatingSystemVersion":"6.1.0","architecture":"x86_64","orvantaVersion":"1.0.0"})";
    // The mixed-case declaration is normalised, as the JSON list returned by the declared entry
    // shows.
    ORVOSCapabilityRuntime::withRequestHandler(recorder.handler(), {"System.Info"}, [&] {
        EXPECT_EQ(probe.call(probe.systemInfo), "0|" + recorder.reply);
        EXPECT_EQ(probe.call(probe.declared), R"(["system.info"])");
    });
    ASSERT_EQ(recorder.requests().size(), 1u);
    EXPECT_EQ(recorder.requests()[0].capability, "system.info");
    EXPECT_EQ(recorder.requests()[0].operation, "read");
    EXPECT_EQ(recorder.requests()[0].payload, "");

    recorder.failure = "[ORVOS:permission-denied] The user declined.";
    ORVOSCapabilityRuntime::withRequestHandler(recorder.handler(), {"system.info"}, [&] {
        EXPECT_EQ(probe.call(probe.systemInfo), "1|permission-denied|The user declined.");
    });
    // The bound success and the scripted failure make two counted attempts; the unbound call added
    // none.
    EXPECT_EQ(ORVOSRuntimeMetrics::shared().snapshot().attempts, before.attempts + 2);
    dlclose(probe.library);

    // A process without the SDK: the request fails as a host failure that names the interface.
    const fs::path output = library.parent_path() / "without-sdk.txt";
    // ctypes loads the same library in a fresh interpreter. restype c_char_p makes the returned
    // pointer come back as bytes, which are decoded and written to the output file.
    const std::string command =
        "/usr/bin/python3 -c \"import ctypes,sys; l=ctypes.CDLL(sys.argv[1]); "
        "f=l.orv_probe_system_info; f.restype=ctypes.c_char_p; sys.stdout.write(f().decode())\" '" +
        library.string() + "' > '" + output.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(SwiftFixtureBuild::readFile(output),
              "1|host-failure|The Orvanta OS SDK interface orv_ossdk_api_v1 (ABI 1) is not loaded in this process.");
}
