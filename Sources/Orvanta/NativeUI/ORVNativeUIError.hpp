#pragma once
// The failures of the native UI service; the description is the text the library receives.
#include <stdexcept>
#include <string>

class ORVNativeUIError : public std::runtime_error {
public:
    enum class Case {
        payloadTooLarge,
        responseTooLarge,
        invalidPayload,
        invalidProgressSession,
        tooManyProgressPanels,
        tooManyContextMenus,
        invalidContextMenu,
        parentWindowUnavailable,
        nativeWindowUnavailable,
        unsupportedOperation,
    };

    explicit ORVNativeUIError(Case errorCase);
    Case errorCase() const { return errorCase_; }
    static std::string description(Case errorCase);

private:
    Case errorCase_;
};
