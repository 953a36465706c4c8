/*
 * Declares the static entry points an application uses to show native dialogs, windows, sheets,
 * menus, pickers, text input and progress indicators. The type cannot be constructed, and every
 * member is static. Context menus and progress indicators are named by string identifiers, so a
 * caller passes the same identifier across several calls instead of holding an object.
 */
#pragma once
// Native user interface shown by the application on a provider's behalf.
#include "Capabilities/ORVOSFileRecords.hpp"
#include "Capabilities/ORVOSNativeUIRecords.hpp"
#include "ORVOSExport.hpp"

struct ORVOS_API ORVOSNativeUI {
    // Deleted so the type only groups static calls.
    ORVOSNativeUI() = delete;

    static ORVOSCapabilityTextPayload alert(const std::string& title, const std::string& message);
    // Returns a plain bool, so a caller cannot tell the confirm button from any other way of
    // closing the dialog.
    static bool confirm(const std::string& title, const std::string& message, const std::string& confirmTitle,
                        const std::string& cancelTitle);
    static ORVOSNativeUIWindowResult showWindow(const std::string& title, const std::string& message,
                                                const std::vector<ORVOSNativeUIField>& fields,
                                                const std::vector<ORVOSNativeUIButton>& buttons);
    // Takes the same arguments and returns the same result type as showWindow; only the
    // presentation differs.
    static ORVOSNativeUIWindowResult showSheet(const std::string& title, const std::string& message,
                                               const std::vector<ORVOSNativeUIField>& fields,
                                               const std::vector<ORVOSNativeUIButton>& buttons);
    // The identifier given here is the one that showContextMenu and unregisterContextMenu take
    // later.
    static ORVOSNativeUIContextMenuResult registerContextMenu(const std::string& identifier, const std::string& title,
                                                              const std::vector<ORVOSNativeUIMenuItem>& items);
    // Gives no value when nothing is chosen.
    static std::optional<std::string> showContextMenu(const std::string& identifier);
    static ORVOSNativeUIContextMenuResult unregisterContextMenu(const std::string& identifier);
    // A one-field window; none when cancelled or when the reply holds no value.
    static std::optional<std::string> pickColor(const std::string& title, const std::string& initialHex);
    static std::optional<std::string> pickFont(const std::string& title, const std::string& initialFont);
    static std::optional<std::string> showMenu(const std::string& title,
                                               const std::vector<ORVOSNativeUIMenuItem>& items);
    static std::optional<std::string> input(const std::string& title, const std::string& message,
                                            const std::string& placeholder, const std::string& defaultValue);
    // Returns a string that updateProgress and endProgress take as their identifier argument.
    static std::string beginProgress(const std::string& title, const std::string& message, bool indeterminate,
                                     double value);
    // Each optional argument can be left empty, so a caller can pass only the parts it wants to
    // change.
    static void updateProgress(const std::string& identifier, const std::optional<std::string>& message,
                               std::optional<double> value, std::optional<bool> indeterminate);
    static void endProgress(const std::string& identifier);
};
