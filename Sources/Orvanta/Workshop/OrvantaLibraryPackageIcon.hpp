#pragma once
// The icon of a package kind: the application's artwork for the kind, scaled to fit and keeping
// its aspect ratio, or the kind's fallback symbol in the foreground colour when the artwork is
// missing or unreadable. The artwork file is read each time the icon is drawn.
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class OrvantaLibraryPackageIcon : public QWidget {
    Q_OBJECT
public:
    enum class Kind { portable, swiftNative };

    // `resourceFolder` holds the artwork; by default the application's shared resources
    // (share/orvanta beside the executable's folder).
    explicit OrvantaLibraryPackageIcon(Kind kind, QWidget* parent = nullptr,
                                       std::optional<QString> resourceFolder = std::nullopt);

    Kind kind() const { return kind_; }
    static QString artworkName(Kind kind);
    static QString fallbackSymbol(Kind kind);
    static QString accessibilityLabel(Kind kind);
    // What the icon shows now: the artwork, else a null image (the fallback symbol is drawn).
    QImage artwork() const;

    QSize sizeHint() const override { return {34, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage loadImage(const QString& name) const;

    Kind kind_;
    QString resourceFolder_;
};
