/* The OS SDK's C interface, version 1. A process finds it through one symbol,
 * orv_ossdk_api_v1, which returns a table of functions. Entries are only ever appended (check
 * `size` before using a later one); a breaking change gets a new symbol. No function lets an
 * exception escape, and every pointer argument may be NULL. */
#ifndef ORV_OSSDK_H
#define ORV_OSSDK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORV_OSSDK_ABI_VERSION 1
#define ORV_OSSDK_API_V1_SYMBOL "orv_ossdk_api_v1"

/* The cases of the SDK's error, in declaration order. */
enum {
    ORV_OSSDK_ERROR_NOT_DECLARED = 0,
    ORV_OSSDK_ERROR_UNSUPPORTED_OPERATION = 1,
    ORV_OSSDK_ERROR_DENIED = 2,
    ORV_OSSDK_ERROR_HOST_FAILURE = 3,
    ORV_OSSDK_ERROR_REMOTE_FAILURE = 4,
    ORV_OSSDK_ERROR_NO_ACTIVE_HOST_CONTEXT = 5
};

/* A failed request, exactly as the SDK made it. Texts are NUL-terminated UTF-8 owned by the
 * SDK until free_error; texts a case does not carry are empty. */
typedef struct orv_ossdk_error {
    int32_t error_case;
    int32_t is_retryable;
    char *code;        /* "user-cancelled", "host-failure", ... */
    char *capability;
    char *operation;
    char *message;
    char *description; /* the error's description text */
    char *recovery_suggestion;
} orv_ossdk_error;

typedef struct orv_ossdk_api_v1_table {
    uint32_t abi_version; /* ORV_OSSDK_ABI_VERSION */
    uint32_t size;        /* sizeof(orv_ossdk_api_v1_table) of the SDK that made it */
    const char *sdk_version;

    /* One capability request under the handler bound for the running call. Returns 0 and sets
     * *reply (free with free_bytes; NULL for an empty reply) and *reply_length; or returns 1
     * and fills *error (free with free_error). Texts are given with their byte lengths. */
    int32_t (*request)(const char *capability, size_t capability_length, const char *operation,
        size_t operation_length, const uint8_t *payload, size_t payload_length, uint8_t **reply,
        size_t *reply_length, orv_ossdk_error *error);

    /* The declared capabilities in force as a JSON array of texts, or NULL when nothing is
     * bound. Free with free_string. */
    char *(*active_declared_capabilities)(void);

    /* The host diagnostics record as JSON. Free with free_string. */
    char *(*host_snapshot_json)(void);

    void (*free_bytes)(uint8_t *bytes);
    void (*free_string)(char *text);
    void (*free_error)(orv_ossdk_error *error);
} orv_ossdk_api_v1_table;

const orv_ossdk_api_v1_table *orv_ossdk_api_v1(void);

#ifdef __cplusplus
}
#endif

#endif
