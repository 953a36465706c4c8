#pragma once
// Finding a shown message box and answering it, as a user would, in widget tests.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

// The visible message box with this object name, or none.
inline QMessageBox* shownMessageBox(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->objectName() == objectName && box->isVisible()) return box;
    }
    return nullptr;
}

// Clicks the box's button with this text; the test fails when there is no such box or button.
inline void press(QMessageBox* box, const QString& buttonText)
{
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == buttonText) {
            button->click();
            return;
        }
    }
    FAIL() << "no button " << buttonText.toStdString();
}
