/*
 * Drives a real, confined Brisola process over its link to check how it answers host calls:
 * linking packages, invoking members, reading and writing properties, and resetting. A Session
 * waits for Brisola's hello, answers with the broker hello, then sends numbered call frames and
 * returns the result field of each reply. Packages are linked from a manifest and build metadata
 * generated here and sent as base64 JSON, so each test controls which of their fields agree. Most
 * replies are arrays whose first element reports success, and invoke flattens them into short
 * strings. The two tests that link providers end by closing the link and expecting Brisola to exit
 * with status 0.
 */
#include "BrisolaProcess.hpp"

#include <sys/utsname.h>

#include "Foundation/BasicBase64.hpp"

namespace {

// Returns the kernel's hardware name from uname, so the metadata's architecture matches the
// machine that runs the test.
std::string machine()
{
    utsname names{};
    ::uname(&names);
    return names.machine;
}

// Builds the manifest as compact JSON; the namespace also names the product and the library, so
// "MathHelpers" gives the name "MathHelpers Library", and system.info is the only capability.
std::string manifest(const std::string& namespaceName, const std::string& providerType)
{
    return nlohmann::json{{"formatVersion", 1},           {"name", namespaceName + " Library"},
                          {"version", "1.0.0"},           {"namespace", namespaceName},
                          {"product", namespaceName},     {"providerType", providerType},
                          {"summary", "Samples."},        {"minimumOrvantaVersion", "0.8.0"},
                          {"minimumSDKVersion", "1.0.0"}, {"capabilities", {"system.info"}}}
        .dump();
}

// Repeats the manifest's name, version, namespace, product, provider type, minimum versions and
// capability, and adds artifact, platform and build details; PackageRefusals changes single fields
// of these documents to provoke refusals.
std::string buildMetadata(const std::string& namespaceName, const std::string& providerType)
{
    return nlohmann::json{{"formatVersion", 1},
                          {"name", namespaceName + " Library"},
                          {"version", "1.0.0"},
                          {"namespace", namespaceName},
                          {"product", namespaceName},
                          {"providerType", providerType},
                          {"configuration", "release"},
                          {"artifact", "host-linked-placeholder.so"},
                          {"platform", "Linux"},
                          {"architecture", machine()},
                          {"swiftVersion", "6.0"},
                          {"minimumOrvantaVersion", "0.8.0"},
                          {"minimumSDKVersion", "1.0.0"},
                          {"requestedCapabilities", {"system.info"}},
                          {"dependencies", nlohmann::json::array()},
                          {"builtAt", "2026-03-01T09:30:00Z"}}
        .dump();
}

// Every document and argument list crosses the link base64-encoded; the string is passed to
// BasicBase64::encode as a view.
std::string base64(const std::string& text) { return BasicBase64::encode(std::string_view(text)); }

// A confined Brisola past the hello exchange, with a helper that calls and returns the reply list.
class Session {
public:
    // Brisola must speak first; only after its hello has arrived is the broker hello sent, and
    // calls come after that. A missing hello fails the test and prints Brisola's standard error.
    Session()
    {
        EXPECT_TRUE(brisola.readFrame().has_value()) << brisola.standardError();
        brisola.send(BasicHostLinkFrame::hello(BasicHostLinkFrame::brokerInterface));
    }

    // Sends one call frame with the next id and reads exactly one frame back, so it only suits
    // calls during which Brisola asks the broker nothing. If no frame comes (end of file, a bad
    // frame or the timeout) the result is null; otherwise the reply must carry the call's id, and
    // its r field is returned.
    nlohmann::json call(const std::string& selector, nlohmann::json arguments)
    {
        const int id = nextID++;
        brisola.send({{"t", "call"}, {"id", id}, {"m", selector}, {"a", std::move(arguments)}});
        const auto reply = brisola.readFrame();
        if (!reply) return nullptr;
        EXPECT_EQ((*reply)["id"], id);
        return (*reply)["r"];
    }

    // Loads a linked package from the generated manifest and metadata alone, with no artifact
    // bytes; success is [true, namespace, null].
    nlohmann::json link(const std::string& namespaceName, const std::string& providerType)
    {
        return call(
            "loadLinkedPackageWithManifestJSON:buildMetadataJSON:reply:",
            {base64(manifest(namespaceName, providerType)), base64(buildMetadata(namespaceName, providerType))});
    }

    // "ok:<json>", "none" or "fail:<text>".
    std::string invoke(const std::string& namespaceName, const std::string& member, const nlohmann::json& arguments)
    {
        const auto r =
            call("invokeWithNamespace:member:argumentsJSON:reply:", {namespaceName, member, base64(arguments.dump())});
        // A success reply holds the base64 of the result JSON in its second slot; .value() assumes
        // that text decodes, and the decoded bytes become the text after "ok:".
        if (r.is_array() && r.size() == 3 && r[0] == true) {
            const auto bytes = BasicBase64::decode(r[1].get<std::string>()).value();
            return "ok:" + std::string(bytes.begin(), bytes.end());
        }
        // Any other three-element reply with a string in its third slot is a failure message.
        // Everything else reads as "none", including the null that call returns when no frame
        // came.
        if (r.is_array() && r.size() == 3 && r[2].is_string()) return "fail:" + r[2].get<std::string>();
        return "none";
    }

    // Owns the child: its destructor closes the link, kills Brisola if its exit was not collected,
    // and removes its folder.
    BrisolaProcess brisola;
    // Ids start at 1 and grow by one per call, so each reply can be matched to its call.
    int nextID = 1;
};

// Arguments travel as kind-tagged objects; number(3) gives {"kind":"number","number":3}, and text
// builds the string form the same way.
nlohmann::json number(double value) { return {{"kind", "number"}, {"number", value}}; }

nlohmann::json text(const std::string& value) { return {{"kind", "string"}, {"string", value}}; }

} // namespace

// Links two providers and one that Brisola refuses, then checks invocation results, property
// access, and that reset forgets the linked packages.
TEST(BrisolaCalls, LinkedProvidersAnswerInTheConfinedProcess)
{
    Session session;
    EXPECT_EQ(session.link("MathHelpers", "MathHelpers.MathHelpersProvider"),
              nlohmann::json::array({true, "MathHelpers", nullptr}));
    EXPECT_EQ(session.link("SwiftMath", "SwiftMath.SwiftMathProvider"),
              nlohmann::json::array({true, "SwiftMath", nullptr}));
    // An unknown provider type is refused without a message: [false, null, null].
    EXPECT_EQ(session.link("Elsewhere", "Elsewhere.Provider"), nlohmann::json::array({false, nullptr, nullptr}));

    // The lower-case namespace still finds MathHelpers, and the string "2" is accepted as a
    // number, so 2 + 3 yields 5.0.
    EXPECT_EQ(session.invoke("mathhelpers", "Add", nlohmann::json::array({text("2"), number(3)})),
              R"(ok:{"kind":"number","number":5.0})");
    // With one argument missing, the failure message names the position of the argument.
    EXPECT_EQ(session.invoke("MathHelpers", "Add", nlohmann::json::array({number(1)})),
              "fail:Expected a number for argument 2.");
    EXPECT_EQ(session.invoke("SwiftMath", "IsEven", nlohmann::json::array({number(1e300)})),
              R"(ok:{"boolean":true,"kind":"boolean"})");
    // An unknown member, like an unknown namespace on the next line, gives no failure text at all,
    // only "none".
    EXPECT_EQ(session.invoke("MathHelpers", "Cube", nlohmann::json::array({number(1)})), "none");
    EXPECT_EQ(session.invoke("Nowhere", "Add", nlohmann::json::array()), "none");

    // Reading VERSION succeeds; only the success flag is checked, not the value.
    const auto property = session.call("getPropertyWithNamespace:property:reply:", {"SwiftMath", "VERSION"});
    ASSERT_TRUE(property.is_array());
    EXPECT_EQ(property[0], true);
    // Writing Version is refused, and this refusal reply has two elements, not three.
    EXPECT_EQ(session.call("setPropertyWithNamespace:property:valueJSON:reply:",
                           {"SwiftMath", "Version", base64(number(2).dump())}),
              nlohmann::json::array({false, nullptr}));

    // Reset answers with an empty array; afterwards MathHelpers is unknown, so the same Add that
    // worked before gives "none".
    EXPECT_EQ(session.call("resetWithReply:", nlohmann::json::array()), nlohmann::json::array());
    EXPECT_EQ(session.invoke("MathHelpers", "Add", nlohmann::json::array({number(1), number(2)})), "none");

    // Closing the parent end is how Brisola is told to end, and it must exit with status 0.
    session.brisola.closeLink();
    const auto status = session.brisola.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// Each refusal here is a three-element reply ending in a message, and the same session keeps
// answering after every refusal.
TEST(BrisolaCalls, PackageRefusals)
{
    Session session;
    auto metadata = nlohmann::json::parse(buildMetadata("MathHelpers", "MathHelpers.MathHelpersProvider"));
    // Only the metadata's version differs from the manifest's, and that alone is enough for a
    // refusal.
    metadata["version"] = "2.0.0";
    auto reply =
        session.call("loadLinkedPackageWithManifestJSON:buildMetadataJSON:reply:",
                     {base64(manifest("MathHelpers", "MathHelpers.MathHelpersProvider")), base64(metadata.dump())});
    EXPECT_EQ(reply, nlohmann::json::array({false, nullptr, "The package metadata does not match its manifest."}));
    // A linked package's metadata must name the manifest's provider type.
    reply = session.call("loadLinkedPackageWithManifestJSON:buildMetadataJSON:reply:",
                         {base64(manifest("MathHelpers", "MathHelpers.MathHelpersProvider")),
                          base64(buildMetadata("MathHelpers", "MathHelpers.Elsewhere"))});
    EXPECT_EQ(reply, nlohmann::json::array({false, nullptr, "The package metadata does not match its manifest."}));

    // Both documents require SDK 2.0.0, so they agree with each other and the refusal comes from
    // the SDK check instead, whose message names 1.0.0 as the runtime's SDK.
    auto future = nlohmann::json::parse(manifest("MathHelpers", "MathHelpers.MathHelpersProvider"));
    future["minimumSDKVersion"] = "2.0.0";
    auto futureMetadata = nlohmann::json::parse(buildMetadata("MathHelpers", "MathHelpers.MathHelpersProvider"));
    futureMetadata["minimumSDKVersion"] = "2.0.0";
    reply = session.call("loadLinkedPackageWithManifestJSON:buildMetadataJSON:reply:",
                         {base64(future.dump()), base64(futureMetadata.dump())});
    ASSERT_TRUE(reply.is_array());
    EXPECT_EQ(reply[2],
              "This native library is incompatible with the current Orvanta/OS SDK runtime. "
              "SDK 1.0.0 is older than the required SDK 2.0.0.");

    // Arguments that do not decode as base64 are refused before any JSON is read.
    reply = session.call("loadLinkedPackageWithManifestJSON:buildMetadataJSON:reply:", {"not base64!", "x"});
    EXPECT_EQ(reply, nlohmann::json::array({false, nullptr, "The host call's arguments are malformed."}));
    // A manifest of 1,000,001 spaces is refused with the size-limit message.
    reply = session.call(
        "loadLinkedPackageWithManifestJSON:buildMetadataJSON:reply:",
        {base64(std::string(1000001, ' ')), base64(buildMetadata("MathHelpers", "MathHelpers.MathHelpersProvider"))});
    EXPECT_EQ(reply, nlohmann::json::array({false, nullptr, "The linked package metadata exceeds the safety limit."}));
}

// Links the SVG renderer and the System provider, then checks one rendering, one validation and
// one System refusal.
TEST(BrisolaCalls, SVGRendererAndSystemAnswerInTheConfinedProcess)
{
    Session session;
    EXPECT_EQ(session.link("SVGRenderer", "SVGRenderer.SVGRendererProvider"),
              nlohmann::json::array({true, "SVGRenderer", nullptr}));
    EXPECT_EQ(session.link("System", "System.SystemOSSDKProvider"), nlohmann::json::array({true, "System", nullptr}));

    const std::string svg = "<svg viewBox='0 0 10 10'><circle cx='5' cy='5' r='4' fill='teal' stroke='navy'/></svg>";
    const auto rendered =
        session.invoke("SVGRenderer", "RenderDataURI", nlohmann::json::array({text(svg), number(64), number(64)}));
    // Only the prefix of the data URI is compared, so the exact rendered pixels do not matter.
    EXPECT_TRUE(rendered.starts_with(R"(ok:{"kind":"string","string":"data:image/png;base64,iVBORw0KGgo)")) << rendered;
    // A document whose DOCTYPE declares an entity is reported as invalid rather than rendered.
    EXPECT_EQ(session.invoke("SVGRenderer", "Validate",
                             nlohmann::json::array({text("<!DOCTYPE svg [<!ENTITY a 'b'>]><svg>&a;</svg>")})),
              R"(ok:{"boolean":false,"kind":"boolean"})");
    // A plain http URL is refused with the provider's own message.
    EXPECT_EQ(session.invoke("System", "HTTPSGet", nlohmann::json::array({text("http://example.org")})),
              "fail:System.HTTPSGet requires an https:// URL without embedded credentials.");

    session.brisola.closeLink();
    const auto status = session.brisola.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 0) << session.brisola.standardError();
}
