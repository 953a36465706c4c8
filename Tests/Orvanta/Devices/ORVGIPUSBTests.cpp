// The libusb device layer without a pad: its refusals, its descriptor test and location IDs.
#include "ORVGIPUSB.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// Builds an endpoint of type 0x03; the "bulk" case below uses 0x02 instead. Packet size and
// interval default to values the GIP case accepts.
ORVGIPUSBEndpointDescription interruptEndpoint(uint8_t address, uint16_t packet = 64, uint8_t interval = 4)
{
    return {address, 0x03, packet, interval};
}

} // namespace

// Only the case labelled "gip" is accepted: interface 0, alternate 0, the given class, subclass
// and protocol, and exactly two interrupt endpoints, 0x81 and 0x01, with 64-byte packets and an
// interval other than 1. Each other case changes one of these and must be refused.
TEST(ORVGIPUSB, OnlyTheGIPDataInterfaceQualifies)
{
    struct Case {
        const char* label;
        ORVGIPUSBInterfaceDescription interface;
        std::vector<ORVGIPUSBEndpointDescription> endpoints;
        ORVIOReturn expected;
    };
    // Interface fields follow the labels: class, subclass, protocol, interface number, alternate
    // setting, endpoint count, then the endpoint pointer that the loop fills in.
    Case cases[] = {
        {"gip",
         {0xFF, 0x47, 0xD0, 0, 0, 2, nullptr},
         {interruptEndpoint(0x81), interruptEndpoint(0x01)},
         ORV_IORETURN_SUCCESS},
        {"three endpoints",
         {0xFF, 0x47, 0xD0, 0, 0, 3, nullptr},
         {interruptEndpoint(0x81), interruptEndpoint(0x01), interruptEndpoint(0x82)},
         ORV_IORETURN_UNSUPPORTED},
        {"interval 1",
         {0xFF, 0x47, 0xD0, 0, 0, 2, nullptr},
         {interruptEndpoint(0x81, 64, 1), interruptEndpoint(0x01, 64, 1)},
         ORV_IORETURN_UNSUPPORTED},
        {"32-byte packets",
         {0xFF, 0x47, 0xD0, 0, 0, 2, nullptr},
         {interruptEndpoint(0x81, 32), interruptEndpoint(0x01, 32)},
         ORV_IORETURN_UNSUPPORTED},
        {"bulk",
         {0xFF, 0x47, 0xD0, 0, 0, 2, nullptr},
         {{0x81, 0x02, 64, 4}, {0x01, 0x02, 64, 4}},
         ORV_IORETURN_UNSUPPORTED},
        {"endpoint 2",
         {0xFF, 0x47, 0xD0, 0, 0, 2, nullptr},
         {interruptEndpoint(0x82), interruptEndpoint(0x02)},
         ORV_IORETURN_UNSUPPORTED},
        {"no OUT",
         {0xFF, 0x47, 0xD0, 0, 0, 2, nullptr},
         {interruptEndpoint(0x81), interruptEndpoint(0x81)},
         ORV_IORETURN_UNSUPPORTED},
        {"protocol",
         {0xFF, 0x47, 0x01, 0, 0, 2, nullptr},
         {interruptEndpoint(0x81), interruptEndpoint(0x01)},
         ORV_IORETURN_UNSUPPORTED},
        {"interface 1",
         {0xFF, 0x47, 0xD0, 1, 0, 2, nullptr},
         {interruptEndpoint(0x81), interruptEndpoint(0x01)},
         ORV_IORETURN_UNSUPPORTED},
        {"alternate 1",
         {0xFF, 0x47, 0xD0, 0, 1, 2, nullptr},
         {interruptEndpoint(0x81), interruptEndpoint(0x01)},
         ORV_IORETURN_UNSUPPORTED},
    };
    for (Case& c : cases) {
        // The endpoint array lives in the case's vector, so the pointer is set here, after the
        // array has been built.
        c.interface.endpoints = c.endpoints.data();
        // The outputs start at 0xEE so the test can see that a refusal writes zero to both, rather
        // than leaving them untouched.
        uint8_t in = 0xEE, out = 0xEE;
        EXPECT_EQ(orvGIPUSBFindPipes(&c.interface, &in, &out), c.expected) << c.label;
        EXPECT_EQ(in, c.expected == ORV_IORETURN_SUCCESS ? 0x81 : 0) << c.label;
        EXPECT_EQ(out, c.expected == ORV_IORETURN_SUCCESS ? 0x01 : 0) << c.label;
    }
    uint8_t in = 0, out = 0;
    EXPECT_EQ(orvGIPUSBFindPipes(nullptr, &in, &out), ORV_IORETURN_BAD_ARGUMENT);
}

// The bus takes the top byte and each port one nibble after it. For example, bus 1 with path 1,
// 10, 3 gives 0x011A3000, and the device address does not appear. When a port does not fit in a
// nibble (16) or the path is deeper than six ports, the expectations show the form 0xBBF0AAPP:
// bus, F0, device address, and first port.
TEST(ORVGIPUSB, LocationIDsCarryBusAndPortNibbles)
{
    const uint8_t path[] = {1, 10, 3};
    EXPECT_EQ(orvGIPUSBLocationID(1, path, 3, 9), 0x011A3000u);
    EXPECT_EQ(orvGIPUSBLocationID(2, nullptr, 0, 1), 0x02000000u);
    const uint8_t wide[] = {2, 16};
    EXPECT_EQ(orvGIPUSBLocationID(3, wide, 2, 0x2A), 0x03F02A02u);
    const uint8_t deep[] = {1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(orvGIPUSBLocationID(4, deep, 7, 5), 0x04F00501u);
}

TEST(ORVGIPUSB, WithoutAPadNothingIsFoundAndBadCallsAreRefused)
{
    // The machines that run this have no GIP pad attached.
    EXPECT_EQ(orvGIPUSBCopyDevices(nullptr, 0), 0u);
    char error[256];
    // Filling the buffer with 'x' makes the string comparison below fail unless open writes a
    // terminated message.
    std::memset(error, 'x', sizeof error);
    EXPECT_EQ(orvGIPUSBOpen(0x045E, 0x02D1, 0x01100000, error, sizeof error), nullptr);
    const std::string message = error;
    // Either message is accepted, depending on whether libusb could enumerate at all on this
    // machine.
    EXPECT_TRUE(message == "No matching GIP USB device was found." ||
                message == "libusb could not enumerate USB devices.")
        << message;
    // A null error buffer with size zero must still return null without writing.
    EXPECT_EQ(orvGIPUSBOpen(0x045E, 0x02D1, 0x01100000, nullptr, 0), nullptr);

    const uint8_t bytes[65] = {};
    EXPECT_EQ(orvGIPUSBWrite(nullptr, bytes, 0), ORV_IORETURN_BAD_ARGUMENT);
    // Both an empty write and a 65-byte write are refused, here already because the handle is
    // null.
    EXPECT_EQ(orvGIPUSBWrite(nullptr, bytes, 65), ORV_IORETURN_BAD_ARGUMENT);
    uint8_t buffer[64];
    size_t count = 0;
    EXPECT_EQ(orvGIPUSBRead(nullptr, buffer, 0, &count), ORV_IORETURN_BAD_ARGUMENT);
    EXPECT_EQ(orvGIPUSBAbortRead(nullptr), ORV_IORETURN_BAD_ARGUMENT);
    // Closing a null handle must simply return.
    orvGIPUSBClose(nullptr);
    EXPECT_EQ(static_cast<uint32_t>(orvGIPUSBCodeForLibUSBError(-4 /* no device */)), 0xE00002C0u);
}

// The real libusb layer over an emulated system (umockdev) holding one wired pad behind port 3
// of bus 1 and a root hub. The emulation answers enumeration but no USB requests, so opening
// fails the way a pad held by another driver does.
TEST(ORVGIPUSB, EmulatedPadIsListedWithItsLocationAndItsRefusedOpenIsExplained)
{
    // Outside the emulation, the test reruns its own binary (through Linux's /proc/<pid>/exe)
    // under umockdev-run with the marker variable set, and passes or fails on that run's exit
    // status.
    if (std::getenv("ORV_UMOCKDEV_INNER") == nullptr) {
        if (std::system("command -v umockdev-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "umockdev is not installed";
        const std::string command = std::string("ORV_UMOCKDEV_INNER=1 umockdev-run -d '") + ORV_SOURCE_DIR +
            "/Tests/Orvanta/Devices/Fixtures/gip-pad.umockdev' -- /proc/" + std::to_string(::getpid()) +
            "/exe --gtest_filter=ORVGIPUSB.Emulated* > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << "the emulated run failed";
        return;
    }
    ORVGIPUSBDeviceDescriptor found[2] = {};
    // Capacity 2 checks that exactly one device is listed, not just that the first slot is filled.
    ASSERT_EQ(orvGIPUSBCopyDevices(found, 2), 1u);
    EXPECT_EQ(found[0].vendorID, 0x045E);
    EXPECT_EQ(found[0].productID, 0x02D1);
    // Port 3 on bus 1 yields 0x01300000 by the nibble layout tested above.
    EXPECT_EQ(found[0].locationID, 0x01300000u);
    EXPECT_EQ(orvGIPUSBCopyDevices(nullptr, 0), 1u);
    char error[256] = {};
    EXPECT_EQ(orvGIPUSBOpen(0x045E, 0x02D1, 0x01300000, error, sizeof error), nullptr);
    EXPECT_EQ(std::string(error),
              "Opening the GIP data interface failed (IOReturn 0xe00002bc). The interface may be "
              "owned by another driver or app.");
    // A location with no device is reported as not found, unlike the refused open above.
    EXPECT_EQ(orvGIPUSBOpen(0x045E, 0x02D1, 0x01400000, error, sizeof error), nullptr);
    EXPECT_EQ(std::string(error), "No matching GIP USB device was found.");
}
