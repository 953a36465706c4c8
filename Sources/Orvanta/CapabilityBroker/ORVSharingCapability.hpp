#pragma once
// The share picker a native library may show with a text: a small menu of the desktop's ways to
// pass the text on, shown at the centre of Orvanta's window. The request ends as soon as the
// picker is on screen; the user's choice is not reported.
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace ORVOrvantaOSCapabilityBroker {

// Throws invalidPayload unless the payload carries a text of 1 to 16,384 bytes.
void checkSharePayload(const std::vector<std::uint8_t>& payload);
std::vector<std::uint8_t> performShare(const std::vector<std::uint8_t>& payload);

// The picker last shown and its anchor, replaced by the next share; GUI thread only.
QPointer<QMenu> lastSharePicker();
QPointer<QWidget> lastShareAnchor();

} // namespace ORVOrvantaOSCapabilityBroker
