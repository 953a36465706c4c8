#pragma once
// The rounded surfaces of the workshop pages: a plate behind a group of elements, and a card that
// is one button as a whole (its children only show, the card takes the clicks).
#include <QAbstractButton>
#include <QBrush>
#include <QColor>
#include <QWidget>

// A filled rectangle with rounded corners behind the widget's children.
class LibraryWorkshopPlate : public QWidget {
    Q_OBJECT
public:
    explicit LibraryWorkshopPlate(QWidget* parent = nullptr);

    void setFill(const QBrush& fill);
    void setBorder(const QColor& colour, double width);
    void setRadius(double radius);
    const QBrush& fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush fill_{Qt::transparent};
    QColor border_{Qt::transparent};
    double borderWidth_ = 0;
    double radius_ = 8;
};

// A plain-style button drawn as a rounded card; its layout holds the label views.
class LibraryWorkshopCardButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LibraryWorkshopCardButton(QWidget* parent = nullptr);

    void setFill(const QBrush& fill);
    void setBorder(const QColor& colour, double width);
    void setRadius(double radius);
    const QBrush& fill() const { return fill_; }
    const QColor& border() const { return border_; }
    double borderWidth() const { return borderWidth_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void childEvent(QChildEvent* event) override;

private:
    QBrush fill_{Qt::transparent};
    QColor border_{Qt::transparent};
    double borderWidth_ = 0;
    double radius_ = 8;
};

// An sRGB colour at an opacity (the Parts' "blue at 9 %").
QColor orvantaWithOpacity(const QColor& colour, double opacity);
