/*
 * Builds a tip plate that holds a top-aligned symbol and a wrapping label. setText finds that
 * label by its "tipText" object name, so it expects a plate made by make().
 */
#include "Workshop/LibraryWorkshopTip.hpp"

#include "Workshop/LibraryWorkshopPageElements.hpp"
#include "Workshop/LibraryWorkshopSurfaces.hpp"

#include "Shell/OrvantaPalette.hpp"

#include <QHBoxLayout>
#include <QLabel>

LibraryWorkshopPlate* LibraryWorkshopTip::make(const QString& symbol, const QString& text, QWidget* parent)
{
    auto* plate = new LibraryWorkshopPlate(parent);
    plate->setObjectName(QStringLiteral("tip"));
    plate->setFill(OrvantaPalette::badge);
    plate->setRadius(8);
    auto* row = new QHBoxLayout(plate);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(LibraryWorkshopPageElements::symbol(symbol, 13, OrvantaPalette::blue, plate), 0, Qt::AlignTop);
    QLabel* label =
        LibraryWorkshopPageElements::wrappingLabel(text, 10, QFont::Normal, OrvantaPalette::secondaryText, plate);
    label->setObjectName(QStringLiteral("tipText"));
    // Stretch 1 gives the text all the width left beside the symbol.
    row->addWidget(label, 1);
    return plate;
}

void LibraryWorkshopTip::setText(LibraryWorkshopPlate* tip, const QString& text)
{
    tip->findChild<QLabel*>(QStringLiteral("tipText"))->setText(text);
}
