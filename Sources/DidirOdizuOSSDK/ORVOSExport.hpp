#pragma once
// Everything in the OS SDK is hidden unless marked: only these names leave the shared library.
#define ORVOS_API __attribute__((visibility("default")))
