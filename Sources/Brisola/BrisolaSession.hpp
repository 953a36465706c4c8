#pragma once
// One library session on the link: the hello exchange, then one message at a time until the
// application closes the link.
#include <string>
#include <vector>

namespace BrisolaSession {

// Returns the process exit status: 0 when the application closed the link, 1 when the link broke
// (a bad frame, a wrong hello, an unknown selector). Compiled libraries go beneath `packageRoot`.
int serve(int fd, const std::vector<std::string>& confinement, const std::string& packageRoot);

} // namespace BrisolaSession
