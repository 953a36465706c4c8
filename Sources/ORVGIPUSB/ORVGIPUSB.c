/*
 * Finds, opens and drives wired GIP pads through libusb. Enumeration and opening walk the device
 * list the same way: each device is identified by vendor, product and a location ID packed from
 * its bus and port path, and its active configuration must hold a GIP data interface that
 * orvGIPUSBFindPipes accepts. An open handle owns a libusb context, a device handle and the
 * claimed interface 0 until orvGIPUSBClose. Reads wait in 100 ms slices so that another thread can
 * end them through the atomic abort flag, while each write is one timed interrupt transfer.
 */
#include "ORVGIPUSB.h"

#include <libusb.h>

#include <limits.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    gipInterfaceClass = 0xFF,
    gipInterfaceSubClass = 0x47,
    gipInterfaceProtocol = 0xD0,
    gipMinimumPacketSize = 64,
    gipMinimumInterval = 4,
    gipMaximumWrite = 64,
    /* A read waits this long per libusb call before it looks at the abort flag again. */
    readSliceMilliseconds = 100,
    writeTimeoutMilliseconds = 1000,
    /* Size of the port buffer given to libusb_get_port_numbers; a seventh port already makes
       orvGIPUSBLocationID fall back. */
    maximumPortDepth = 7,
};

/* One open pad: its own libusb context, the device handle, and the pipe addresses found when it
   was opened. */
struct ORVGIPUSBHandle {
    libusb_context* context;
    libusb_device_handle* device;
    uint8_t inAddress;
    uint8_t outAddress;
    int interfaceClaimed;
    /* Set by orvGIPUSBAbortRead and never cleared, so every read after it returns at once. */
    atomic_int aborted;
    uint16_t vendorID;
    uint16_t productID;
    uint32_t locationID;
};

ORVIOReturn orvGIPUSBCodeForLibUSBError(int libusbError)
{
    switch (libusbError) {
    case LIBUSB_SUCCESS: return ORV_IORETURN_SUCCESS;
    case LIBUSB_ERROR_INVALID_PARAM: return ORV_IORETURN_BAD_ARGUMENT;
    case LIBUSB_ERROR_ACCESS: return ORV_IORETURN_NOT_PERMITTED;
    case LIBUSB_ERROR_NO_DEVICE: return ORV_IORETURN_NO_DEVICE;
    case LIBUSB_ERROR_NOT_FOUND: return ORV_IORETURN_NOT_FOUND;
    case LIBUSB_ERROR_BUSY: return ORV_IORETURN_EXCLUSIVE_ACCESS;
    case LIBUSB_ERROR_TIMEOUT: return ORV_IORETURN_TIMEOUT;
    case LIBUSB_ERROR_OVERFLOW: return ORV_IORETURN_OVERRUN;
    case LIBUSB_ERROR_PIPE: return ORV_IORETURN_NOT_RESPONDING;
    case LIBUSB_ERROR_INTERRUPTED: return ORV_IORETURN_ABORTED;
    case LIBUSB_ERROR_NO_MEM: return ORV_IORETURN_NO_MEMORY;
    case LIBUSB_ERROR_NOT_SUPPORTED: return ORV_IORETURN_UNSUPPORTED;
    /* Every libusb code not listed, such as LIBUSB_ERROR_IO, becomes the generic
       ORV_IORETURN_ERROR. */
    default: return ORV_IORETURN_ERROR;
    }
}

ORVIOReturn orvGIPUSBFindPipes(const ORVGIPUSBInterfaceDescription* interface, uint8_t* inAddress, uint8_t* outAddress)
{
    if (!interface || !inAddress || !outAddress) return ORV_IORETURN_BAD_ARGUMENT;
    *inAddress = 0;
    *outAddress = 0;
    /* The addresses are zeroed before this check, so every rejection from here on leaves both at
       0. */
    if (interface->interfaceClass != gipInterfaceClass || interface->interfaceSubClass != gipInterfaceSubClass ||
        interface->interfaceProtocol != gipInterfaceProtocol || interface->interfaceNumber != 0 ||
        interface->alternateSetting != 0 || interface->endpointCount != 2 || !interface->endpoints)
        return ORV_IORETURN_UNSUPPORTED;
    for (uint8_t i = 0; i < interface->endpointCount; ++i) {
        const ORVGIPUSBEndpointDescription* endpoint = &interface->endpoints[i];
        const int isInterrupt = (endpoint->attributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_INTERRUPT;
        /* The address mask drops the direction bit, so both pipes must be endpoint number 1. An
           endpoint that fails a bound is skipped rather than rejected. */
        if ((endpoint->address & LIBUSB_ENDPOINT_ADDRESS_MASK) != 1 || !isInterrupt ||
            endpoint->maxPacketSize < gipMinimumPacketSize || endpoint->interval < gipMinimumInterval)
            continue;
        if ((endpoint->address & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN) {
            /* Only the first match per direction is kept. With exactly two endpoints, two IN pipes
               leave the OUT address at 0, and the interface fails below. */
            if (!*inAddress) *inAddress = endpoint->address;
        } else if (!*outAddress) {
            *outAddress = endpoint->address;
        }
    }
    /* Both are reset so that a caller never gets one pipe without the other. */
    if (!*inAddress || !*outAddress) {
        *inAddress = 0;
        *outAddress = 0;
        return ORV_IORETURN_UNSUPPORTED;
    }
    return ORV_IORETURN_SUCCESS;
}

uint32_t orvGIPUSBLocationID(uint8_t bus, const uint8_t* ports, int portCount, uint8_t address)
{
    /* Example: bus 2 with ports {1, 3} gives 0x02000000 | 1 << 20 | 3 << 16 = 0x02130000. With no
       ports, the result is the bus alone. */
    uint32_t location = (uint32_t)bus << 24;
    int fits = portCount >= 0 && portCount <= 6 && (ports || portCount == 0);
    for (int i = 0; fits && i < portCount; ++i)
        if (ports[i] > 15) fits = 0;
    /* Fallback example: bus 1, seven ports starting with port 2, and address 9 give 0x01F00902. */
    if (!fits) return location | 0xF00000u | ((uint32_t)address << 8) | (ports && portCount > 0 ? ports[0] : 0);
    /* Port i lands in the nibble at bit 20 - 4i, so the sixth port fills bits 0 to 3. */
    for (int i = 0; i < portCount; ++i) location |= (uint32_t)ports[i] << (20 - 4 * i);
    return location;
}

/* Looks for the GIP data interface in the device's active configuration. */
static ORVIOReturn findGIPInterface(libusb_device* device, uint8_t* inAddress, uint8_t* outAddress)
{
    struct libusb_config_descriptor* config = NULL;
    const int status = libusb_get_active_config_descriptor(device, &config);
    if (status != LIBUSB_SUCCESS) return orvGIPUSBCodeForLibUSBError(status);
    ORVIOReturn result = ORV_IORETURN_NOT_FOUND;
    /* result stays ORV_IORETURN_NOT_FOUND when no interface of the GIP class, subclass and
       protocol has alternate setting 0. */
    for (uint8_t i = 0; i < config->bNumInterfaces && result != ORV_IORETURN_SUCCESS; ++i) {
        const struct libusb_interface* interface = &config->interface[i];
        for (int a = 0; a < interface->num_altsetting && result != ORV_IORETURN_SUCCESS; ++a) {
            const struct libusb_interface_descriptor* described = &interface->altsetting[a];
            if (described->bInterfaceClass != gipInterfaceClass ||
                described->bInterfaceSubClass != gipInterfaceSubClass ||
                described->bInterfaceProtocol != gipInterfaceProtocol || described->bAlternateSetting != 0)
                continue;
            ORVGIPUSBEndpointDescription endpoints[8];
            /* At most eight endpoints are copied, but endpointCount below keeps the real count.
               orvGIPUSBFindPipes therefore rejects any count but two and never reads beyond the
               copy. */
            const uint8_t count = described->bNumEndpoints < 8 ? described->bNumEndpoints : 8;
            for (uint8_t e = 0; e < count; ++e) {
                endpoints[e].address = described->endpoint[e].bEndpointAddress;
                endpoints[e].attributes = described->endpoint[e].bmAttributes;
                endpoints[e].maxPacketSize = described->endpoint[e].wMaxPacketSize;
                endpoints[e].interval = described->endpoint[e].bInterval;
            }
            const ORVGIPUSBInterfaceDescription description = {described->bInterfaceClass,
                                                               described->bInterfaceSubClass,
                                                               described->bInterfaceProtocol,
                                                               described->bInterfaceNumber,
                                                               described->bAlternateSetting,
                                                               described->bNumEndpoints,
                                                               endpoints};
            /* Only the first interface of the GIP kind counts, as a device lists it. */
            result = orvGIPUSBFindPipes(&description, inAddress, outAddress);
            /* Jumping out of both loops lets the config descriptor be freed in one place. */
            goto done;
        }
    }
done:
    libusb_free_config_descriptor(config);
    return result;
}

static int identify(libusb_device* device, ORVGIPUSBDeviceDescriptor* identity)
{
    struct libusb_device_descriptor descriptor;
    /* A device whose descriptor cannot be read is skipped by both callers. */
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS) return 0;
    uint8_t ports[maximumPortDepth];
    /* A negative result, such as libusb's overflow error for a path longer than the buffer,
       becomes an empty path below, so the location ID then holds only the bus. */
    const int depth = libusb_get_port_numbers(device, ports, maximumPortDepth);
    identity->vendorID = descriptor.idVendor;
    identity->productID = descriptor.idProduct;
    identity->locationID = orvGIPUSBLocationID(libusb_get_bus_number(device), depth > 0 ? ports : NULL,
                                               depth > 0 ? depth : 0, libusb_get_device_address(device));
    return 1;
}

size_t orvGIPUSBCopyDevices(ORVGIPUSBDeviceDescriptor* out, size_t capacity)
{
    libusb_context* context = NULL;
    /* Each call makes and ends its own context, so the list is taken fresh every time. */
    if (libusb_init(&context) != LIBUSB_SUCCESS) return 0;
    libusb_device** list = NULL;
    const ssize_t total = libusb_get_device_list(context, &list);
    size_t count = 0;
    for (ssize_t i = 0; i < total; ++i) {
        ORVGIPUSBDeviceDescriptor identity;
        uint8_t in = 0, outAddress = 0;
        if (!identify(list[i], &identity) || findGIPInterface(list[i], &in, &outAddress) != ORV_IORETURN_SUCCESS)
            continue;
        /* count keeps growing past capacity, so the return value is the full number; a null out
           with capacity 0 only counts. */
        if (out && count < capacity) out[count] = identity;
        ++count;
    }
    /* A failed listing (negative total) runs no loop and has no list to free. */
    if (total >= 0) libusb_free_device_list(list, 1);
    libusb_exit(context);
    return count;
}

static void writeMessage(char* error, size_t size, const char* format, ORVIOReturn code)
{
    if (error && size) snprintf(error, size, format, (unsigned)code);
}

/* Opens and claims one candidate; a message and a code on failure. */
static ORVIOReturn openCandidate(ORVGIPUSBHandle* handle, libusb_device* device)
{
    ORVIOReturn result = findGIPInterface(device, &handle->inAddress, &handle->outAddress);
    if (result != ORV_IORETURN_SUCCESS) return result;
    int status = libusb_open(device, &handle->device);
    if (status != LIBUSB_SUCCESS) {
        handle->device = NULL;
        return orvGIPUSBCodeForLibUSBError(status);
    }
    /* The kernel's driver gives the pad back when we release it; meanwhile nobody else reads it. */
    libusb_set_auto_detach_kernel_driver(handle->device, 1);
    status = libusb_claim_interface(handle->device, 0);
    if (status != LIBUSB_SUCCESS) return orvGIPUSBCodeForLibUSBError(status);
    handle->interfaceClaimed = 1;
    return ORV_IORETURN_SUCCESS;
}

static void releaseDevice(ORVGIPUSBHandle* handle)
{
    /* Closes only what openCandidate reached, and the reset below makes a second call do nothing. */
    if (handle->device) {
        if (handle->interfaceClaimed) libusb_release_interface(handle->device, 0);
        libusb_close(handle->device);
    }
    handle->device = NULL;
    handle->interfaceClaimed = 0;
}

ORVGIPUSBHandle* orvGIPUSBOpen(uint16_t vendorID, uint16_t productID, uint32_t locationID, char* error,
                               size_t errorSize)
{
    /* Written first, so finding no matching device leaves this text; a failed candidate overwrites
       it. */
    writeMessage(error, errorSize, "No matching GIP USB device was found.", 0);
    libusb_context* context = NULL;
    if (libusb_init(&context) != LIBUSB_SUCCESS) {
        writeMessage(error, errorSize, "libusb could not enumerate USB devices.", 0);
        return NULL;
    }
    libusb_device** list = NULL;
    const ssize_t total = libusb_get_device_list(context, &list);
    if (total < 0) {
        writeMessage(error, errorSize, "libusb could not enumerate USB devices.", 0);
        libusb_exit(context);
        return NULL;
    }
    ORVGIPUSBHandle* result = NULL;
    for (ssize_t i = 0; i < total && !result; ++i) {
        ORVGIPUSBDeviceDescriptor identity;
        if (!identify(list[i], &identity) || identity.vendorID != vendorID || identity.productID != productID ||
            identity.locationID != locationID)
            continue;
        /* calloc leaves device null and interfaceClaimed at 0, which releaseDevice relies on if
           opening fails. */
        ORVGIPUSBHandle* handle = calloc(1, sizeof *handle);
        if (!handle) break;
        atomic_init(&handle->aborted, 0);
        /* The enumeration context becomes the handle's own, and orvGIPUSBClose ends it. */
        handle->context = context;
        handle->vendorID = vendorID;
        handle->productID = productID;
        handle->locationID = locationID;
        const ORVIOReturn status = openCandidate(handle, list[i]);
        if (status == ORV_IORETURN_SUCCESS) {
            result = handle;
        } else {
            writeMessage(error, errorSize,
                         "Opening the GIP data interface failed (IOReturn 0x%08x). The interface may be owned by "
                         "another driver or app.",
                         status);
            releaseDevice(handle);
            free(handle);
        }
    }
    /* libusb_open took its own reference to the chosen device, so the list and its references can
       go. */
    libusb_free_device_list(list, 1);
    /* The context is ended here only when no handle took it. */
    if (!result) libusb_exit(context);
    return result;
}

static int isOpen(const ORVGIPUSBHandle* handle) { return handle && handle->device && handle->interfaceClaimed; }

ORVIOReturn orvGIPUSBRead(ORVGIPUSBHandle* handle, uint8_t* buffer, size_t capacity, size_t* bytesRead)
{
    /* capacity is capped at INT_MAX because libusb takes the length as an int. */
    if (!handle || !buffer || !bytesRead || capacity == 0 || capacity > INT_MAX || !isOpen(handle))
        return ORV_IORETURN_BAD_ARGUMENT;
    *bytesRead = 0;
    /* The abort flag is checked before each slice, so an abort is seen within about 100 ms. */
    while (!atomic_load(&handle->aborted)) {
        int transferred = 0;
        const int status = libusb_interrupt_transfer(handle->device, handle->inAddress, buffer, (int)capacity,
                                                     &transferred, readSliceMilliseconds);
        /* A slice that timed out empty is retried. One that timed out after some bytes arrived
           falls through and returns them as success. */
        if (status == LIBUSB_ERROR_TIMEOUT && transferred == 0) continue;
        if (status == LIBUSB_ERROR_NO_DEVICE) return ORV_GIP_USB_READ_NO_DEVICE;
        if (status != LIBUSB_SUCCESS && status != LIBUSB_ERROR_TIMEOUT) return orvGIPUSBCodeForLibUSBError(status);
        *bytesRead = (size_t)transferred;
        return ORV_IORETURN_SUCCESS;
    }
    return ORV_GIP_USB_READ_ABORTED;
}

ORVIOReturn orvGIPUSBAbortRead(ORVGIPUSBHandle* handle)
{
    if (!isOpen(handle)) return ORV_IORETURN_BAD_ARGUMENT;
    /* Only the flag is set; the transfer in progress still runs to the end of its slice. */
    atomic_store(&handle->aborted, 1);
    return ORV_IORETURN_SUCCESS;
}

ORVIOReturn orvGIPUSBWrite(ORVGIPUSBHandle* handle, const uint8_t* bytes, size_t length)
{
    /* A length outside 1 to 64, a null buffer or a handle that is not open is rejected before any
       transfer. */
    if (!bytes || length < 1 || length > gipMaximumWrite || !isOpen(handle)) return ORV_IORETURN_BAD_ARGUMENT;
    int transferred = 0;
    /* The const is cast away only because libusb's buffer parameter is not const; an OUT transfer
       only reads from it. */
    const int status = libusb_interrupt_transfer(handle->device, handle->outAddress, (unsigned char*)bytes, (int)length,
                                                 &transferred, writeTimeoutMilliseconds);
    return orvGIPUSBCodeForLibUSBError(status);
}

void orvGIPUSBClose(ORVGIPUSBHandle* handle)
{
    if (!handle) return;
    /* The device is released before its context ends, since the device handle belongs to that
       context. */
    releaseDevice(handle);
    libusb_exit(handle->context);
    free(handle);
}
