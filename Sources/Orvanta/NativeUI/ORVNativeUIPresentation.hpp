#pragma once
// The modal surfaces of the native UI service, shown on the GUI thread for one request each.
#include "Capabilities/ORVOSNativeUIRecords.hpp"

#include <QString>

namespace ORVNativeUIPresentation {
ORVOSNativeUIWindowResult presentWindow(const ORVOSNativeUIWindowPayload& request, const QString& nameSpace);
// Throws parentWindowUnavailable when the application has no active window.
ORVOSNativeUIWindowResult presentSheet(const ORVOSNativeUIWindowPayload& request, const QString& nameSpace);
ORVOSNativeUIMenuResult presentMenu(const ORVOSNativeUIMenuPayload& request, const QString& nameSpace, bool atPointer);
ORVOSNativeUIInputResult presentInput(const ORVOSNativeUIInputPayload& request, const QString& nameSpace);
} // namespace ORVNativeUIPresentation
