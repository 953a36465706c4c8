#pragma once
// The rules by which a decoded native UI message is refused before anything is shown. Each check
// throws ORVNativeUIError(invalidPayload) and reads no state.
#include "Capabilities/ORVOSNativeUIRecords.hpp"

#include <string_view>

namespace ORVNativeUIValidation {
// An ASCII letter followed by at most 47 letters, digits, '.', '_' or '-'.
bool isIdentifier(std::string_view text);

void validate(const ORVOSNativeUIWindowPayload& request);
void validate(const ORVOSNativeUIContextMenuRegistration& request);
void validate(const ORVOSNativeUIMenuPayload& request);
void validate(const ORVOSNativeUIInputPayload& request);
void validate(const ORVOSNativeUIProgressUpdatePayload& request);
void validateBegin(const ORVOSNativeUIProgressBeginPayload& request);
} // namespace ORVNativeUIValidation
