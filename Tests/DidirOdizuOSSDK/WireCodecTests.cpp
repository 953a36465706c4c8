#include <gtest/gtest.h>

#include "Capabilities/ORVOSFileRecords.hpp"

TEST(WireCodec, Smoke)
{
    EXPECT_EQ(ORVOSWire::decode<ORVOSCapabilityTextPayload>(std::string_view(R"({"text":"x"})")).text, "x");
}
