#pragma once
// The fixed colours of the main window and its neighbours, and the point-to-font conversion.
#include <QColor>
#include <QFont>
#include <QPixmap>

class QWidget;

namespace OrvantaPalette {
inline const QColor window{244, 246, 249};
inline const QColor toolbar{248, 250, 252};
inline const QColor editor{255, 255, 255};
inline const QColor editorHeader{246, 248, 251};
inline const QColor inspector{246, 248, 251};
inline const QColor inspectorHeader{251, 252, 254};
inline const QColor panel{234, 240, 246};
inline const QColor badge{234, 243, 252};
inline const QColor separator{220, 227, 235};
inline const QColor primaryText{38, 52, 67};
inline const QColor secondaryText{120, 134, 149};
inline const QColor blue{33, 133, 208};
inline const QColor green{46, 173, 101};
inline const QColor orange{215, 140, 53};

// "#rrggbb" or "rgba(...)" for style sheets.
QString css(const QColor& colour, double opacity = 1.0);
} // namespace OrvantaPalette

// A font of the given size in device-independent pixels (the layout's points).
QFont orvantaFont(double points, QFont::Weight weight = QFont::Normal, bool monospaced = false);

// A one-pixel horizontal line in the separator colour.
QWidget* orvantaSeparatorLine(QWidget* parent, double opacity = 1.0);

// A filled circle `diameter` pixels wide (the unsaved-changes and status dots).
QPixmap orvantaDotPixmap(const QColor& colour, int diameter);
