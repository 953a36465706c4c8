#pragma once
// Empties a list of rows that is rebuilt on every change. A row may be the sender of the change
// being shown, so its widget is hidden at once and deleted later.
#include <QBoxLayout>
#include <QWidget>

// Removes the items before the last `keptAtEnd` (a trailing stretch, say).
inline void discardRows(QBoxLayout* layout, int keptAtEnd = 0)
{
    while (layout->count() > keptAtEnd) {
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}
