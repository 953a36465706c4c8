#include <gtest/gtest.h>

#include "Capabilities/ORVOSDeviceRecords.hpp"
#include "Capabilities/ORVOSFileRecords.hpp"
#include "Capabilities/ORVOSNetworkRecords.hpp"
#include "Capabilities/ORVOSSystemRecords.hpp"
#include "Foundation/BasicBase64.hpp"

namespace {

std::string text(const ORVOSBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

template <class T> T decodeText(std::string_view json) { return ORVOSWire::decode<T>(json); }

} // namespace

TEST(Base64, RFC4648Vectors)
{
    const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(BasicBase64::encode(std::string_view(plain)), encoded);
        const auto decoded = BasicBase64::decode(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
}

TEST(Base64, StrictDecodingRefusesEverythingElse)
{
    for (const char* bad :
         {"Zg", "Zg=", "Zg===", "Z===", "Zm9v\n", " Zm9v", "Zm=v", "Zh==", "Zm9vYg==Zm9v", "Zm9-", "Zm9_"}) {
        EXPECT_FALSE(BasicBase64::decode(bad).has_value()) << bad;
    }
    std::string binary;
    for (int value = 0; value < 256; ++value) binary += static_cast<char>(value);
    const auto roundTrip = BasicBase64::decode(BasicBase64::encode(binary));
    ASSERT_TRUE(roundTrip);
    EXPECT_EQ(std::string(roundTrip->begin(), roundTrip->end()), binary);
}

TEST(WireCodec, OptionalFieldsAreLeftOutAndNullReadsAsAbsent)
{
    EXPECT_EQ(text(ORVOSWire::encode(ORVOSCapabilityTextPayload{"x", std::nullopt})), R"({"text":"x"})");
    EXPECT_EQ(text(ORVOSWire::encode(ORVOSCapabilityFilePickerOptions{})), R"({"allowedContentTypes":[]})");
    const auto reply =
        decodeText<ORVOSCapabilityTextPayload>(R"({"text":"x","suggestedName":null,"extra":[1,{"a":2}]})");
    EXPECT_EQ(reply, (ORVOSCapabilityTextPayload{"x", std::nullopt}));
}

TEST(WireCodec, RecordsRoundTrip)
{
    ORVOSCapabilityDirectoryListing listing{
        {{"a.txt", "file", 12, ORVOSTimePoint{0}}, {"b", "directory", std::nullopt, std::nullopt}}, true};
    EXPECT_EQ(decodeText<ORVOSCapabilityDirectoryListing>(text(ORVOSWire::encode(listing))), listing);

    ORVOSCapabilityMediaData image{{0xFF, 0xD8, 0xFF, 0x00, 0x10}, "image/jpeg", "DidirOdizu-Camera-Capture.jpg"};
    const std::string json = text(ORVOSWire::encode(image));
    EXPECT_NE(json.find(R"("data":"/9j/ABA=")"), std::string::npos) << json;
    EXPECT_EQ(decodeText<ORVOSCapabilityMediaData>(json), image);

    ORVOSHTTPResponse response =
        decodeText<ORVOSHTTPResponse>(R"({"url":"https://a.example/","statusCode":204,"headers":{},"body":""})");
    EXPECT_TRUE(response.headers.empty());
    EXPECT_TRUE(response.body.empty());
}

TEST(WireCodec, IntegersAreExactInt64)
{
    EXPECT_EQ(decodeText<ORVOSBookmarkOperationResult>(R"({"text":"t","bytesTransferred":9223372036854775807})")
                  .bytesTransferred,
              INT64_MAX);
    EXPECT_EQ(decodeText<ORVOSBookmarkOperationResult>(R"({"text":"t","bytesTransferred":-9223372036854775808})")
                  .bytesTransferred,
              INT64_MIN);
    EXPECT_EQ(decodeText<ORVOSBookmarkOperationResult>(R"({"text":"t","bytesTransferred":2})").bytesTransferred, 2);
}

TEST(WireCodec, BadRepliesRaiseTheDecodingError)
{
    const char* cases[] = {
        "", // empty
        "not json", // not JSON
        "[]", // wrong top-level type
        R"({"suggestedName":"n"})", // required key missing
        R"({"text":null})", // required key null
        R"({"text":5})", // wrong type
        "{\"text\":\"\xC3\x28\"}", // invalid UTF-8
        R"({"text":"a"} trailing)", // trailing garbage
    };
    for (const char* reply : cases)
        EXPECT_THROW(decodeText<ORVOSCapabilityTextPayload>(reply), ORVOSDecodingError) << reply;

    const char* listingCases[] = {
        R"({"items":[]})", // no wasTruncated
        R"({"items":[{"name":"a","kind":"file","size":1.5}],"wasTruncated":false})", // size 1.5
        R"({"items":[{"name":"a","kind":"file","size":9223372036854775808}],"wasTruncated":false})", // past int64
        R"({"items":[{"name":"a","kind":"file","size":1e400}],"wasTruncated":false})",
        R"({"items":[{"name":"a","kind":"file","modifiedAt":"yesterday"}],"wasTruncated":false})",
    };
    for (const char* reply : listingCases)
        EXPECT_THROW(decodeText<ORVOSCapabilityDirectoryListing>(reply), ORVOSDecodingError) << reply;

    EXPECT_THROW(decodeText<ORVOSCapabilityBinaryPayload>(R"({"data":"Zg"})"), ORVOSDecodingError);
    EXPECT_THROW(
        decodeText<std::vector<ORVOSCapabilityDisplaySummary>>(
            R"([{"id":1,"name":"n","widthPoints":1,"heightPoints":1,"widthPixels":1,"heightPixels":1,"scaleFactor":1}])"),
        ORVOSDecodingError);
}

TEST(WireCodec, DeepNestingAndHugeTextsNeverCrash)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(decodeText<ORVOSCapabilityTextPayload>(deep), ORVOSDecodingError);
    const std::string deepInside = R"({"text":"x","extra":)" + deep + "}";
    EXPECT_THROW(decodeText<ORVOSCapabilityTextPayload>(deepInside), ORVOSDecodingError);

    const std::string huge(8 << 20, 'a');
    EXPECT_EQ(decodeText<ORVOSCapabilityTextPayload>(R"({"text":")" + huge + "\"}").text.size(), huge.size());
}

TEST(WireCodec, NonFiniteNumbersCannotBeEncoded)
{
    for (double value : std::initializer_list<double>{std::nan(""), INFINITY, -INFINITY}) {
        ORVOSWebSocketReceivePayload payload{"id", value};
        EXPECT_THROW(ORVOSWire::encode(payload), ORVOSEncodingError);
    }
    EXPECT_EQ(text(ORVOSWire::encode(ORVOSWebSocketReceivePayload{"id", 0.5})),
              R"({"identifier":"id","timeoutSeconds":0.5})");
}
