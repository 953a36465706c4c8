/*
 * Resolves the process-wide entry symbol through dlsym, calls it, and vets the table it returns.
 */
#define _GNU_SOURCE
#include "orv_ossdk_resolve.h"

#include <dlfcn.h>

const orv_ossdk_api_v1_table *orv_ossdk_resolve_v1(void)
{
    typedef const orv_ossdk_api_v1_table *(*entry_t)(void);
    entry_t entry = (entry_t)dlsym(RTLD_DEFAULT, ORV_OSSDK_API_V1_SYMBOL);
    if (!entry)
        return 0;
    const orv_ossdk_api_v1_table *table = entry();
    /* A size above this build's struct passes; only a smaller one is refused. */
    if (!table || table->abi_version != ORV_OSSDK_ABI_VERSION || table->size < sizeof(orv_ossdk_api_v1_table))
        return 0;
    return table;
}
