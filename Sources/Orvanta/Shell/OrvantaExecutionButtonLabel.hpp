#pragma once
// The label of the Run, Stop and Resume Events buttons: symbol and title in white on a tinted
// rounded rectangle 39 pixels high.
#include <QColor>
#include <QPushButton>

struct OrvantaExecutionButtonLabel {
    QString title;
    QString symbol;
    QColor tint;
    double horizontalPadding = 14;

    // Styles `button` with this label (text, icon, colours, padding, height).
    void apply(QPushButton& button) const;
};
