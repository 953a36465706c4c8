#pragma once
// The USB device layer as a table of functions, so the wired-controller monitor can run over
// the real libusb layer or over a stand-in.
#include "ORVGIPUSB.h"

#include <functional>

struct GIPUSBDeviceLayer {
    std::function<size_t(ORVGIPUSBDeviceDescriptor* out, size_t capacity)> copyDevices;
    std::function<ORVGIPUSBHandle*(uint16_t vendor, uint16_t product, uint32_t location, char* error, size_t size)>
        open;
    std::function<ORVIOReturn(ORVGIPUSBHandle*, uint8_t* buffer, size_t capacity, size_t* bytesRead)> read;
    std::function<ORVIOReturn(ORVGIPUSBHandle*)> abortRead;
    std::function<ORVIOReturn(ORVGIPUSBHandle*, const uint8_t* bytes, size_t length)> write;
    std::function<void(ORVGIPUSBHandle*)> close;

    // The libusb layer of ORVGIPUSB.
    static GIPUSBDeviceLayer real()
    {
        return {orvGIPUSBCopyDevices, orvGIPUSBOpen, orvGIPUSBRead, orvGIPUSBAbortRead, orvGIPUSBWrite, orvGIPUSBClose};
    }
};
