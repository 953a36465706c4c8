#pragma once
// Threads with an explicit stack size, for work that runs Didir Odizu code.
#include <cstddef>
#include <functional>
#include <string>

namespace BasicDetachedThread {

// 64 MiB: the stack of every thread that runs a program or its event handlers.
inline constexpr std::size_t largeStackSize = 64u * 1024u * 1024u;

// Starts `body` on a new detached thread with the given stack size, named
// `kernelName` (the kernel keeps at most 15 bytes). Returns false when the
// system refused to create the thread (`body` is then not run).
bool start(const std::string& kernelName, std::size_t stackSize, std::function<void()> body);

} // namespace BasicDetachedThread
