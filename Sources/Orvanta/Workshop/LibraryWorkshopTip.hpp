#pragma once
// A tip of a workshop page: a symbol beside a wrapping text on a plate of the badge colour.
#include <QString>

class LibraryWorkshopPlate;
class QWidget;

namespace LibraryWorkshopTip {

// The text label is named "tipText".
LibraryWorkshopPlate* make(const QString& symbol, const QString& text, QWidget* parent);
void setText(LibraryWorkshopPlate* tip, const QString& text);

} // namespace LibraryWorkshopTip
