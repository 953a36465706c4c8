/*
 * Maps each failure case to a fixed sentence and hands that sentence to std::runtime_error, so
 * what() returns the same text as description gives for the stored case.
 */
#include "NativeUI/ORVNativeUIError.hpp"

// The case is kept beside the text so callers can branch on errorCase rather than on the message.
ORVNativeUIError::ORVNativeUIError(Case errorCase) : std::runtime_error(description(errorCase)), errorCase_(errorCase)
{
}

std::string ORVNativeUIError::description(Case errorCase)
{
    switch (errorCase) {
    case Case::payloadTooLarge: return "The native UI request exceeded its size limit.";
    case Case::responseTooLarge: return "The native UI response exceeded the allowed input size.";
    case Case::invalidPayload: return "The native UI request contains invalid or out-of-range fields.";
    case Case::invalidProgressSession:
        return "The progress session does not exist or belongs to another native library.";
    case Case::tooManyProgressPanels:
        return "This application already has the maximum number of active progress panels.";
    case Case::tooManyContextMenus: return "This library has reached the maximum number of registered context menus.";
    case Case::invalidContextMenu: return "The context menu does not exist or belongs to another native library.";
    case Case::parentWindowUnavailable: return "A parent application window is not available for the requested sheet.";
    case Case::nativeWindowUnavailable: return "A native menu could not obtain a presentation window.";
    case Case::unsupportedOperation: return "The requested native UI operation is not supported.";
    }
    // Reached only for a value outside the named cases; it gives an empty message.
    return {};
}
