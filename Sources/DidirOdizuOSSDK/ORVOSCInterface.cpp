// The C table of version 1: thin wrappers that never let an exception escape.
#include <cstdlib>
#include <cstring>

#include "ORVOSCapabilityCatalog.hpp"
#include "ORVOSCapabilityError.hpp"
#include "ORVOSCapabilityRuntime.hpp"
#include "ORVOSDiagnostics.hpp"
#include "ORVOSExport.hpp"
#include "orv_ossdk.h"

namespace {

// Returns a malloc'd, NUL-terminated copy that the C caller releases through freeString or
// freeError. It returns null when allocation fails, and callers store that null as is.
char* copyText(std::string_view text)
{
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) {
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}

// Every text field is heap-copied, so the C caller owns it and must release it with freeError. A
// null out is ignored.
void fillError(orv_ossdk_error* out, const ORVOSCapabilityError& error)
{
    if (!out) return;
    out->error_case = static_cast<int32_t>(error.errorCase());
    out->is_retryable = error.isRetryable() ? 1 : 0;
    out->code = copyText(ORVOSCapabilityErrorCodes::text(error.code()));
    out->capability = copyText(error.capability());
    out->operation = copyText(error.operation());
    out->message = copyText(error.message());
    out->description = copyText(error.errorDescription());
    out->recovery_suggestion = copyText(error.recoverySuggestion());
}

// A null pointer gives an empty view whatever the length. request rejects a null pointer with a
// nonzero length before calling this.
std::string_view textOf(const char* text, size_t length)
{
    return text ? std::string_view(text, length) : std::string_view();
}

// Returns 0 on success and 1 on failure. The outputs are cleared first, so on every failure path
// the caller sees a null reply and zero length.
int32_t request(const char* capability, size_t capabilityLength, const char* operation, size_t operationLength,
                const uint8_t* payload, size_t payloadLength, uint8_t** reply, size_t* replyLength,
                orv_ossdk_error* error)
{
    if (reply) *reply = nullptr;
    if (replyLength) *replyLength = 0;
    // Zeroing the error means that freeError on an error that was never filled frees only null
    // pointers.
    if (error) *error = orv_ossdk_error{};
    try {
        if ((!capability && capabilityLength) || (!operation && operationLength) || (!payload && payloadLength) ||
            !reply || !replyLength)
            throw ORVOSCapabilityError::hostFailure("The OS SDK request was called with a missing argument.");
        const ORVOSBytes bytes = payload ? ORVOSBytes(payload, payload + payloadLength) : ORVOSBytes();
        ORVOSBytes answer = ORVOSCapabilityRuntime::request(textOf(capability, capabilityLength),
                                                            textOf(operation, operationLength), bytes);
        // An empty answer leaves *reply null with length 0. This skips a zero-byte malloc, whose
        // null result would otherwise be taken as an allocation failure.
        if (!answer.empty()) {
            *reply = static_cast<uint8_t*>(std::malloc(answer.size()));
            if (!*reply) throw ORVOSCapabilityError::hostFailure("The OS SDK could not allocate the reply.");
            std::memcpy(*reply, answer.data(), answer.size());
        }
        *replyLength = answer.size();
        return 0;
    } catch (...) {
        // The inner try absorbs an exception thrown while building the error, so the function
        // still returns 1.
        try {
            fillError(error, ORVOSNormalizeHostError(std::current_exception()));
        } catch (...) {
        }
        return 1;
    }
}

char* activeDeclaredCapabilities()
{
    try {
        const auto declared = ORVOSCapabilityRuntime::activeDeclaredCapabilities();
        // Returns null when the runtime reports no declared set. Otherwise the names are encoded
        // as text by ORVOSWire and copied for the caller.
        if (!declared) return nullptr;
        return copyText(ORVOSWire::encodeText(std::vector<std::string>(declared->begin(), declared->end())));
    } catch (...) {
        return nullptr;
    }
}

char* hostSnapshotJSON()
{
    try {
        return copyText(ORVOSWire::encodeText(ORVOSDiagnostics::hostSnapshot()));
    } catch (...) {
        return nullptr;
    }
}

void freeBytes(uint8_t* bytes) { std::free(bytes); }

void freeString(char* text) { std::free(text); }

void freeError(orv_ossdk_error* error)
{
    if (!error) return;
    for (char** text : {&error->code, &error->capability, &error->operation, &error->message, &error->description,
                        &error->recovery_suggestion}) {
        std::free(*text);
        *text = nullptr;
    }
}

} // namespace

// The table is a function-local static, so every call returns the same address, valid for the rest
// of the program. It carries the ABI version and its own size, so a caller can check them before
// using the function pointers.
extern "C" ORVOS_API const orv_ossdk_api_v1_table* orv_ossdk_api_v1(void)
{
    static const orv_ossdk_api_v1_table table = {
        ORV_OSSDK_ABI_VERSION,
        sizeof(orv_ossdk_api_v1_table),
        "1.0.0",
        &request,
        &activeDeclaredCapabilities,
        &hostSnapshotJSON,
        &freeBytes,
        &freeString,
        &freeError,
    };
    return &table;
}
