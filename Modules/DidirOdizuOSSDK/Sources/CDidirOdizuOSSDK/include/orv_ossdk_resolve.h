/* Finds the OS SDK table of version 1 that the host process loaded; NULL when there is none. */
#ifndef ORV_OSSDK_RESOLVE_H
#define ORV_OSSDK_RESOLVE_H

#include "orv_ossdk.h"

#ifdef __cplusplus
extern "C" {
#endif

const orv_ossdk_api_v1_table *orv_ossdk_resolve_v1(void);

#ifdef __cplusplus
}
#endif

#endif
