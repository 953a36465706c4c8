/*
 * Draws the icon of a package kind. It looks for an SVG named after the kind in the resource
 * folder, reads it scaled to the widget's device-pixel size and centres it fitted with its aspect
 * ratio kept. When that file is absent or does not decode, it draws the kind's fallback symbol in
 * the window-text colour instead. Nothing is cached, so each paint reads the file again and picks
 * up a resize or a change of pixel ratio.
 */
#include "Workshop/OrvantaLibraryPackageIcon.hpp"

#include "Shell/OrvantaSymbols.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

// The default folder is worked out once, relative to the executable's directory; whether it exists
// is not checked here.
OrvantaLibraryPackageIcon::OrvantaLibraryPackageIcon(Kind kind, QWidget* parent, std::optional<QString> resourceFolder)
    : QWidget(parent), kind_(kind), resourceFolder_(resourceFolder.value_or(QCoreApplication::applicationDirPath() +
                                                                            QStringLiteral("/../share/orvanta")))
{
    setAccessibleName(accessibilityLabel(kind));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString OrvantaLibraryPackageIcon::artworkName(Kind kind)
{
    return kind == Kind::portable ? QStringLiteral("SBLibrary") : QStringLiteral("SWLibrary");
}

QString OrvantaLibraryPackageIcon::fallbackSymbol(Kind kind)
{
    return kind == Kind::portable ? QStringLiteral("book.closed.fill") : QStringLiteral("puzzlepiece.extension.fill");
}

QString OrvantaLibraryPackageIcon::accessibilityLabel(Kind kind)
{
    return kind == Kind::portable ? QStringLiteral("Didir Odizu portable library")
                                  : QStringLiteral("Didir Odizu native Swift library");
}

QImage OrvantaLibraryPackageIcon::loadImage(const QString& name) const
{
    // The artwork is scalable (SVG), read at the size it is drawn.
    const QString path = resourceFolder_ + QLatin1Char('/') + name + QStringLiteral(".svg");
    // A missing file gives a null image, which paintEvent takes as the cue to draw the fallback
    // symbol.
    if (!QFileInfo(path).isFile()) return {};
    QImageReader reader(path);
    const qreal ratio = devicePixelRatioF();
    const QSize size = reader.size();
    // Without a usable intrinsic size the SVG is read at its default size. Otherwise it is fitted
    // to the device-pixel box: a 100x50 SVG in a 34x34 widget at ratio 2 is read at 68x34.
    // expandedTo keeps a zero-sized widget from asking for an empty target.
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size.scaled(QSize(qRound(width() * ratio), qRound(height() * ratio)).expandedTo({1, 1}),
                                         Qt::KeepAspectRatio));
    QImage image = reader.read();
    // Tagging the ratio makes deviceIndependentSize report logical pixels (68x34 at ratio 2 gives
    // 34x17), which is what paintEvent fits.
    if (!image.isNull()) image.setDevicePixelRatio(ratio);
    return image;
}

QImage OrvantaLibraryPackageIcon::artwork() const { return loadImage(artworkName(kind_)); }

void OrvantaLibraryPackageIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF area = size();
    QImage image = artwork();
    QPixmap fallback;
    QSizeF natural;
    if (!image.isNull()) {
        natural = image.deviceIndependentSize();
    } else {
        // The symbol is requested at the shorter side, so it never overflows the area.
        const double side = std::min(area.width(), area.height());
        fallback = OrvantaSymbols::pixmap(fallbackSymbol(kind_), side, palette().windowText().color());
        natural = fallback.deviceIndependentSize();
    }
    // An empty size (a symbol that produced nothing, or an empty widget) draws nothing.
    if (natural.isEmpty()) return;
    const QSizeF fitted = natural.scaled(area, Qt::KeepAspectRatio);
    // Centres the fitted size: a 34x17 natural size in a 40x40 area fits to 40x20 and is placed at
    // (0, 10).
    const QRectF target(QPointF((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
    if (!image.isNull())
        painter.drawImage(target, image);
    else
        painter.drawPixmap(target, fallback, QRectF(fallback.rect()));
}
