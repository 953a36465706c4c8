/* The USB layer of wired GIP controllers over libusb: find GIP pads, open one, move bytes over
 * its interrupt pipes. Failures are IOReturn-style codes (values below); nothing is logged and
 * no state is kept between calls (each enumeration and each handle has its own libusb context). */
#ifndef ORVGIPUSB_H
#define ORVGIPUSB_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t ORVIOReturn;

#define ORV_IORETURN_SUCCESS ((ORVIOReturn)0)
#define ORV_IORETURN_ERROR ((ORVIOReturn)0xE00002BC)
#define ORV_IORETURN_NO_MEMORY ((ORVIOReturn)0xE00002BD)
#define ORV_IORETURN_NO_DEVICE ((ORVIOReturn)0xE00002C0)
#define ORV_IORETURN_BAD_ARGUMENT ((ORVIOReturn)0xE00002C2)
#define ORV_IORETURN_EXCLUSIVE_ACCESS ((ORVIOReturn)0xE00002C5)
#define ORV_IORETURN_UNSUPPORTED ((ORVIOReturn)0xE00002C7)
#define ORV_IORETURN_TIMEOUT ((ORVIOReturn)0xE00002D6)
#define ORV_IORETURN_NOT_PERMITTED ((ORVIOReturn)0xE00002E2)
#define ORV_IORETURN_OVERRUN ((ORVIOReturn)0xE00002E8)
#define ORV_IORETURN_ABORTED ((ORVIOReturn)0xE00002EB)
#define ORV_IORETURN_NOT_RESPONDING ((ORVIOReturn)0xE00002ED)
#define ORV_IORETURN_NOT_FOUND ((ORVIOReturn)0xE00002F0)

/* What orvGIPUSBRead returns for a vanished device and for an aborted read. */
#define ORV_GIP_USB_READ_NO_DEVICE ((ORVIOReturn)-1)
#define ORV_GIP_USB_READ_ABORTED ((ORVIOReturn)-2)

typedef struct ORVGIPUSBDeviceDescriptor {
    uint16_t vendorID;
    uint16_t productID;
    uint32_t locationID;
} ORVGIPUSBDeviceDescriptor;

/* One endpoint and one interface as the device describes them. */
typedef struct ORVGIPUSBEndpointDescription {
    uint8_t address; /* bit 7 set: IN */
    uint8_t attributes; /* bits 0-1: transfer type, 3 = interrupt */
    uint16_t maxPacketSize;
    uint8_t interval;
} ORVGIPUSBEndpointDescription;

typedef struct ORVGIPUSBInterfaceDescription {
    uint8_t interfaceClass;
    uint8_t interfaceSubClass;
    uint8_t interfaceProtocol;
    uint8_t interfaceNumber;
    uint8_t alternateSetting;
    uint8_t endpointCount;
    const ORVGIPUSBEndpointDescription* endpoints;
} ORVGIPUSBInterfaceDescription;

typedef struct ORVGIPUSBHandle ORVGIPUSBHandle;

/* Number of GIP controllers present; the first `capacity` are written to `out` (may be null). */
size_t orvGIPUSBCopyDevices(ORVGIPUSBDeviceDescriptor* out, size_t capacity);

/* Opens the controller with this identity and claims its GIP data interface (a kernel driver
 * bound to it is detached meanwhile). Null with a message in `error` (may be null) on failure. */
ORVGIPUSBHandle* orvGIPUSBOpen(uint16_t vendorID, uint16_t productID, uint32_t locationID, char* error,
                               size_t errorSize);

/* Waits for one report from the IN pipe. Returns success with *bytesRead set, -1 when the
 * device went away, -2 once orvGIPUSBAbortRead was called for the handle, or another code. */
ORVIOReturn orvGIPUSBRead(ORVGIPUSBHandle* handle, uint8_t* buffer, size_t capacity, size_t* bytesRead);

/* Ends a waiting read, and every later one, of this handle. Safe from another thread. */
ORVIOReturn orvGIPUSBAbortRead(ORVGIPUSBHandle* handle);

/* Sends 1 to 64 bytes over the OUT pipe. */
ORVIOReturn orvGIPUSBWrite(ORVGIPUSBHandle* handle, const uint8_t* bytes, size_t length);

/* Releases the interface and closes the device; null is ignored. */
void orvGIPUSBClose(ORVGIPUSBHandle* handle);

/* Whether the interface is a GIP data interface: class FF, subclass 47, protocol D0, number 0,
 * alternate setting 0, exactly two endpoints, an interrupt IN and an interrupt OUT endpoint
 * number 1 with packets of 64 bytes or more and an interval of 4 or more. Success sets the
 * endpoint addresses; otherwise ORV_IORETURN_UNSUPPORTED or ORV_IORETURN_BAD_ARGUMENT. */
ORVIOReturn orvGIPUSBFindPipes(const ORVGIPUSBInterfaceDescription* interface, uint8_t* inAddress, uint8_t* outAddress);

/* The location ID of a device: its bus in the top byte, then its port path one nibble per
 * port from the root (at most six). A path deeper than six ports, or with a port above 15,
 * cannot be written that way: the lower 24 bits then hold 0xF00000 | (the device address
 * << 8) | (the first port, cut to 8 bits), still unique on the bus. */
uint32_t orvGIPUSBLocationID(uint8_t bus, const uint8_t* ports, int portCount, uint8_t address);

/* The IOReturn-style code for a libusb error code. */
ORVIOReturn orvGIPUSBCodeForLibUSBError(int libusbError);

#ifdef __cplusplus
}
#endif

#endif
