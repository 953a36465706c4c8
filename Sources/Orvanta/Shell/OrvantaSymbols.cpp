/*
 * Turns symbol names into single-colour pixmaps and icons. A name first maps to a freedesktop
 * theme icon when the table lists it and the current theme has that icon. Otherwise it maps to an
 * SVG in the bundled resources, and with neither the result is empty. The source is then
 * recoloured to the tint at the screen's pixel density.
 */
#include "Shell/OrvantaSymbols.hpp"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>

// Registers the bundled resources once, on the first lookup. It sits outside the namespace because
// Q_INIT_RESOURCE cannot be used inside one.
static void ensureSymbolResources()
{
    static const bool initialised = [] {
        Q_INIT_RESOURCE(OrvantaSymbols);
        return true;
    }();
    (void)initialised;
}

namespace {
// Theme names are the freedesktop standard icon names.
const QHash<QString, QString>& themeNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("doc"), QStringLiteral("document-new")},
        {QStringLiteral("folder"), QStringLiteral("document-open")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("info.circle"), QStringLiteral("help-about")},
        {QStringLiteral("xmark"), QStringLiteral("window-close")},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
    };
    return names;
}

QString shippedPath(const QString& symbolName)
{
    ensureSymbolResources();
    return QStringLiteral(":/orvanta/symbols/") + symbolName + QStringLiteral(".svg");
}
} // namespace

bool OrvantaSymbols::isShipped(const QString& symbolName) { return QFile::exists(shippedPath(symbolName)); }

QPixmap OrvantaSymbols::pixmap(const QString& symbolName, double points, const QColor& tint)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixel size is points times the device pixel ratio, and at least 1, so 13 points at ratio
    // 2 give 26 px.
    const int pixels = qMax(1, qRound(points * ratio));
    QIcon source;
    const QString theme = themeNames().value(symbolName);
    if (!theme.isEmpty() && QIcon::hasThemeIcon(theme))
        source = QIcon::fromTheme(theme);
    else if (isShipped(symbolName))
        source = QIcon(shippedPath(symbolName));
    else
        return {};

    QPixmap tinted(pixels, pixels);
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, source.pixmap(pixels, pixels));
    // SourceIn keeps the drawn alpha and replaces every colour with the tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), tint);
    painter.end();
    // Marking the pixmap's density makes it lay out at `points` logical pixels.
    tinted.setDevicePixelRatio(ratio);
    return tinted;
}

QIcon OrvantaSymbols::icon(const QString& symbolName, double points, const QColor& tint)
{
    return QIcon(pixmap(symbolName, points, tint));
}
