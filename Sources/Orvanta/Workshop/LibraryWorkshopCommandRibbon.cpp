/*
 * Builds the Library Builder's row of large icon tiles and rebuilds it from scratch whenever the
 * window state reports a change to the library-builder context. Each rebuild reads three fields
 * (package open, page name, package kind), adds a page group chosen by the first matching case,
 * then a package group and an Advanced menu. Every tile or menu entry runs a closure that posts
 * one named command, with a page name for navigation, to the default command center; the ribbon
 * holds no state beyond its layout. RibbonTile paints its own background, icon and title rather
 * than relying on the style.
 */
#include "Workshop/LibraryWorkshopCommandRibbon.hpp"

#include "Workshop/LibraryWorkshopCommands.hpp"

#include "Shell/OrvantaMainWindowState.hpp"
#include "Shell/OrvantaPalette.hpp"
#include "Shell/OrvantaSymbols.hpp"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace Commands = LibraryWorkshopCommands;

namespace {

// Forwards to the application-wide hub, whose posted signal reaches every connected observer.
void post(const QString& name, const QVariant& object = {})
{
    LibraryWorkshopCommandCenter::defaultCenter().post(name, object);
}

// The closure keeps the raw pointer, so page must outlive the tile; every caller here passes a
// string literal.
std::function<void()> go(const char* page)
{
    return [page] { post(Commands::orvLibraryBuilderGo, QString::fromLatin1(page)); };
}

std::function<void()> command(const QString& name)
{
    return [name] { post(name); };
}

// A tile of a symbol over a one-line title that shrinks to 80 % of its size before it is cut.
class RibbonTile : public QToolButton {
public:
    RibbonTile(const QString& title, const QString& symbol, bool prominent, QSize size, QWidget* parent)
        : QToolButton(parent), symbol_(symbol), prominent_(prominent)
    {
        setText(title);
        setToolTip(title);
        setAccessibleName(title);
        setFixedSize(size);
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Prominent tiles are always filled blue, darker while pressed; plain tiles get a
    // half-transparent separator fill only while pressed or hovered. The half-pixel inset keeps
    // the antialiased edge of the rounded rectangle inside the widget.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = prominent_ ? QColor(Qt::white) : OrvantaPalette::primaryText;
        if (prominent_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? OrvantaPalette::blue.darker(115) : OrvantaPalette::blue);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        } else if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(orvantaHover());
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        }
        const QPixmap icon = OrvantaSymbols::pixmap(symbol_, 19, ink);
        const QSizeF iconSize = icon.deviceIndependentSize();
        // The 19-point icon is centred horizontally with its top 9 px down, above the title band
        // that starts at y 32.
        painter.drawPixmap(QPointF((width() - iconSize.width()) / 2, 9), icon);

        QFont font = orvantaFont(10, prominent_ ? QFont::DemiBold : QFont::Medium);
        const double full = font.pointSizeF();
        // Three pixels of margin on each side: a 72 px tile leaves 66 px for the title.
        const int room = width() - 6;
        // Steps the size down by 5 % at a time while the scale stays at or above 0.8, stopping at
        // the first size that fits; a 10 pt title tries 10, 9.5, 9 and so on. If none fits, the
        // last size tried is kept and the text is elided below.
        for (double scale = 1.0; scale >= 0.8; scale -= 0.05) {
            font.setPointSizeF(full * scale);
            if (QFontMetrics(font).horizontalAdvance(text()) <= room) break;
        }
        painter.setFont(font);
        painter.setPen(ink);
        const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, room);
        painter.drawText(QRect(3, 32, room, 15), Qt::AlignHCenter | Qt::AlignVCenter, shown);
    }

private:
    static QColor orvantaHover()
    {
        QColor hover = OrvantaPalette::separator;
        hover.setAlphaF(0.5f);
        return hover;
    }

    QString symbol_;
    bool prominent_;
};

} // namespace

// The title also becomes the object name, and the prominence and symbol are stored as dynamic
// properties that can be read back from the button. The click connection uses the button as its
// context, so it ends when the tile is destroyed.
QToolButton* LibraryWorkshopCommandRibbon::commandRibbonButton(const QString& title, const QString& systemImage,
                                                               bool prominent, std::function<void()> action,
                                                               QWidget* parent)
{
    auto* button = new RibbonTile(title, systemImage, prominent, QSize(72, 51), parent);
    button->setObjectName(title);
    button->setProperty("prominent", prominent);
    button->setProperty("systemImage", systemImage);
    QObject::connect(button, &QToolButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

LibraryWorkshopCommandRibbon::LibraryWorkshopCommandRibbon(OrvantaMainWindowState& state, QWidget* parent)
    : QWidget(parent), state_(state), row_(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("libraryBuilderCommandRibbon"));
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(4);
    // Only the library-builder context field triggers a rebuild; other state changes leave the row
    // alone.
    connect(&state_, &OrvantaMainWindowState::changed, this, [this](OrvantaStateField field) {
        if (field == OrvantaStateField::libraryBuilderContext) rebuild();
    });
    rebuild();
}

void LibraryWorkshopCommandRibbon::rebuild()
{
    // Empties the row: takeAt(0) returns null once nothing is left. Tiles go through deleteLater,
    // which defers their deletion to the event loop; spacer items have no widget and are freed
    // with their layout item.
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    const bool hasPackage = state_.libraryBuilderHasPackage;
    const QString& page = state_.libraryBuilderPage;
    const bool isSource = state_.libraryBuilderIsSource;
    auto add = [this](const QString& title, const char* symbol, bool prominent, std::function<void()> action) {
        row_->addWidget(commandRibbonButton(title, QString::fromLatin1(symbol), prominent, std::move(action), this));
    };

    // The page group: the first matching condition decides.
    if (!hasPackage) {
        // With no package open the page is ignored and only New and Open appear.
        add(QStringLiteral("New Library"), "doc.badge.plus", true, command(Commands::orvLibraryBuilderNew));
        add(QStringLiteral("Open Library"), "folder", false, command(Commands::orvLibraryBuilderOpen));
    } else if (page == QStringLiteral("overview")) {
        add(QStringLiteral("Edit Code"), "chevron.left.forwardslash.chevron.right", false, go("code"));
        add(QStringLiteral("Dictionary"), "text.book.closed", false, go("dictionary"));
        // Both package kinds navigate to the build page; only the label differs.
        add(isSource ? QStringLiteral("Validate") : QStringLiteral("Build"), "hammer", true, go("build"));
    } else if (page == QStringLiteral("code")) {
        add(QStringLiteral("Save Code"), "square.and.arrow.down", false, command(Commands::orvLibraryBuilderSaveCode));
        add(QStringLiteral("Build"), "hammer", false, go("build"));
    } else if (page == QStringLiteral("example")) {
        add(QStringLiteral("Copy Example"), "doc.on.doc", false, command(Commands::orvLibraryBuilderCopyExample));
        add(QStringLiteral("Edit Code"), "chevron.left.forwardslash.chevron.right", false, go("code"));
    } else if (page == QStringLiteral("dictionary")) {
        add(QStringLiteral("Save Dictionary"), "square.and.arrow.down", true,
            command(Commands::orvLibraryBuilderSaveDictionary));
        add(QStringLiteral("Refresh Symbols"), "arrow.clockwise", false,
            command(Commands::orvLibraryBuilderRefreshDictionary));
    } else if (page == QStringLiteral("build")) {
        add(isSource ? QStringLiteral("Validate & Save") : QStringLiteral("Link to Host"), "hammer.fill", true,
            command(Commands::orvLibraryBuilderBuild));
        if (isSource)
            add(QStringLiteral("Install & Enable"), "checkmark.seal.fill", false,
                command(Commands::orvLibraryBuilderInstall));
    }

    // The package group.
    if (hasPackage) {
        auto* divider = new QWidget(this);
        divider->setObjectName(QStringLiteral("ribbonDivider"));
        divider->setFixedSize(1, 30);
        // WA_StyledBackground makes a plain QWidget paint its stylesheet background, without which
        // the 1 px line would not show.
        divider->setAttribute(Qt::WA_StyledBackground);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(OrvantaPalette::css(OrvantaPalette::separator)));
        row_->addSpacing(4);
        row_->addWidget(divider, 0, Qt::AlignVCenter);
        row_->addSpacing(4);
    }
    // Online Shelf and Advanced appear in every state. For example, a native package on the code
    // page yields Save Code, Build, the divider, Online Shelf, Show Folder, Close Library and
    // Advanced.
    add(QStringLiteral("Online Shelf"), "cloud", false, command(Commands::orvLibraryBuilderShelf));
    if (hasPackage) {
        add(QStringLiteral("Show Folder"), "folder", false, command(Commands::orvLibraryBuilderShowFolder));
        add(QStringLiteral("Close Library"), "xmark", false, command(Commands::orvLibraryBuilderClose));
    }

    // The "Advanced" menu.
    auto* advanced =
        new RibbonTile(QStringLiteral("Advanced"), QStringLiteral("slider.horizontal.3"), false, QSize(70, 51), this);
    advanced->setObjectName(QStringLiteral("advancedMenu"));
    // InstantPopup opens the menu on any press, and the menu is parented to the tile so it is
    // deleted with it on the next rebuild.
    advanced->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(advanced);
    menu->addAction(OrvantaSymbols::icon(QStringLiteral("text.book.closed"), 14, OrvantaPalette::primaryText),
                    QStringLiteral("Reference Dictionaries…"), advanced,
                    command(Commands::orvLibraryBuilderAdvancedDictionaries));
    menu->addAction(OrvantaSymbols::icon(QStringLiteral("puzzlepiece.extension"), 14, OrvantaPalette::primaryText),
                    QStringLiteral("Manage Installed Libraries…"), advanced,
                    command(Commands::orvLibraryBuilderManageNative));
    advanced->setMenu(menu);
    row_->addWidget(advanced);
}
