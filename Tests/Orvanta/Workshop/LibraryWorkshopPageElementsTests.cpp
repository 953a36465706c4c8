// The shared elements of the workshop pages and the package-kind icon, as real widgets.
#include "Workshop/LibraryWorkshopPageElements.hpp"
#include "Workshop/LibraryWorkshopSurfaces.hpp"
#include "Workshop/OrvantaLibraryPackageIcon.hpp"

#include "Shell/OrvantaPalette.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace Elements = LibraryWorkshopPageElements;

namespace {

// Returns "<absent>" when no label has that object name, so a missing label fails the comparison
// instead of dereferencing null.
QString textOf(QWidget& root, const char* name)
{
    auto* found = root.findChild<QLabel*>(QString::fromLatin1(name));
    return found ? found->text() : QStringLiteral("<absent>");
}

// The colour of the most opaque pixel of an image: the tint a symbol was drawn in.
QColor inkOf(const QImage& image)
{
    // Starting from fully transparent, only a strictly higher alpha replaces the best pixel. Among
    // equally opaque pixels the first in row-major order wins, and an empty or fully transparent
    // image yields transparent.
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > best.alpha()) best = pixel;
        }
    return best;
}

// Shows a widget at a width and lets its layout settle.
void showAtWidth(QWidget& widget, int width)
{
    widget.setFixedWidth(width);
    widget.show();
    // adjustSize recomputes the height for the fixed width. processEvents then lets pending show
    // and layout work run before any geometry is read.
    widget.adjustSize();
    QApplication::processEvents();
}

} // namespace

// Only the outlined "info.circle" is tinted orange; its filled variant and the other symbols are
// green. Each case builds its row under a fresh host, so rows do not accumulate.
TEST(LibraryWorkshopPageElements, BuildCheckTintsOnlyTheInformingSymbolOrange)
{
    struct Case {
        const char* symbol;
        QColor expected;
    };
    const Case cases[] = {
        {"info.circle", OrvantaPalette::orange},
        {"info.circle.fill", OrvantaPalette::green},
        {"checkmark.circle.fill", OrvantaPalette::green},
        {"exclamationmark.circle", OrvantaPalette::green},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.symbol);
        QWidget host;
        QWidget* row = Elements::buildCheck("BASIC example (optional)", "Not included · does not affect linking",
                                            check.symbol, &host);
        EXPECT_EQ(textOf(*row, "title"), "BASIC example (optional)");
        EXPECT_EQ(textOf(*row, "detail"), "Not included · does not affect linking");
        auto* symbol = row->findChild<QLabel*>("symbol");
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->accessibleName(), check.symbol);
        // The label's pixmap is scanned for its most opaque pixel. An alpha above 200 proves a
        // symbol was drawn, and its RGB, ignoring alpha, must equal the palette colour.
        const QColor ink = inkOf(symbol->pixmap().toImage());
        ASSERT_GT(ink.alpha(), 200) << "the symbol is drawn";
        EXPECT_EQ(ink.rgb(), check.expected.rgb());
    }
}

TEST(LibraryWorkshopPageElements, ExplainerStepWrapsItsTextBelowTheTitleAndKeepsTheBadgeAtTheTop)
{
    const QString longText = QStringLiteral("Write the BASIC or Swift implementation, then come back to this step "
                                            "whenever a command needs another parameter or a clearer name.");
    QWidget* step = Elements::explainerStep("2", "Add your commands", longText, nullptr);
    // The step has no parent, so the unique_ptr deletes it when the test ends.
    std::unique_ptr<QWidget> owner(step);
    showAtWidth(*step, 220);

    auto* badge = step->findChild<QLabel*>("badge");
    auto* title = step->findChild<QLabel*>("title");
    auto* text = step->findChild<QLabel*>("text");
    ASSERT_TRUE(badge && title && text);
    EXPECT_EQ(badge->text(), "2");
    EXPECT_EQ(badge->size(), QSize(23, 23));
    EXPECT_EQ(text->text(), longText);
    // At 220 px the long text must take at least two line heights and start below the title's
    // bottom edge.
    EXPECT_GE(text->height(), 2 * text->fontMetrics().lineSpacing()) << "the text wraps onto several lines";
    EXPECT_GE(text->y(), title->y() + title->height());
    EXPECT_EQ(badge->y(), 0) << "the badge stays at the top of the row";
    // The text's right edge must stay within the fixed 220 px width, so it wraps instead of
    // overflowing.
    EXPECT_LE(text->geometry().right(), 220);
}

TEST(LibraryWorkshopPageElements, PageHeadingWrapsALongSubtitleInsteadOfCuttingIt)
{
    const QString subtitle = QStringLiteral("Link to Host saves your current code, validates the Swift package, and "
                                            "asks you to approve linking its source into the signed native host.");
    QWidget* heading = Elements::pageHeading("Link your library to the host", subtitle, nullptr);
    std::unique_ptr<QWidget> owner(heading);
    showAtWidth(*heading, 260);

    auto* title = heading->findChild<QLabel*>("title");
    auto* sub = heading->findChild<QLabel*>("subtitle");
    ASSERT_TRUE(title && sub);
    EXPECT_EQ(title->text(), "Link your library to the host");
    EXPECT_EQ(sub->text(), subtitle);
    // At 260 px the subtitle needs at least three lines, which proves it wraps rather than being
    // cut.
    EXPECT_GE(sub->height(), 3 * sub->fontMetrics().lineSpacing());
    // The heading must be tall enough for the title, a 5 px gap and the full wrapped subtitle.
    EXPECT_GE(heading->height(), title->height() + 5 + sub->height());
}

TEST(LibraryWorkshopPageElements, NextStepRowIsOneButtonThatCallsItsActionFromAnyPartOfTheRow)
{
    int calls = 0;
    LibraryWorkshopCardButton* row = Elements::nextStepRow(
        "Check and build the library", "ORV checks your source and creates the native library.", "hammer",
        [&] { ++calls; }, nullptr);
    std::unique_ptr<QWidget> owner(row);
    showAtWidth(*row, 420);
    EXPECT_EQ(textOf(*row, "title"), "Check and build the library");
    EXPECT_EQ(textOf(*row, "detail"), "ORV checks your source and creates the native library.");
    EXPECT_EQ(row->accessibleName(), "Check and build the library");

    // On the title text, on the chevron and on the empty middle of the row.
    auto* title = row->findChild<QLabel*>("title");
    auto* chevron = row->findChild<QLabel*>("chevron");
    ASSERT_TRUE(title && chevron);
    // The three points are the title's centre, the chevron's centre, and a point three quarters
    // across at mid-height. Each click calls the action once (3), and Space on the focused row
    // makes 4.
    for (const QPoint point :
         {title->geometry().center(), chevron->geometry().center(), QPoint(row->width() * 3 / 4, row->height() / 2)}) {
        QTest::mouseClick(row, Qt::LeftButton, {}, point);
    }
    EXPECT_EQ(calls, 3);
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_EQ(calls, 4);
}

TEST(LibraryWorkshopPageElements, InfoTileShowsItsFigureAtTheLeadingEdgeAndIsAtLeast105High)
{
    QWidget* tile = Elements::infoTile("Code files", "3", "Files that contain your Swift code", "doc.text", nullptr);
    std::unique_ptr<QWidget> owner(tile);
    showAtWidth(*tile, 200);
    EXPECT_EQ(textOf(*tile, "value"), "3");
    EXPECT_EQ(textOf(*tile, "title"), "Code files");
    EXPECT_EQ(textOf(*tile, "detail"), "Files that contain your Swift code");
    EXPECT_GE(tile->height(), 105);
    auto* value = tile->findChild<QLabel*>("value");
    // A value label that starts within 30 px sits at the tile's leading edge, not centred or
    // right-aligned.
    EXPECT_LT(value->x(), 30);
    EXPECT_EQ(inkOf(tile->findChild<QLabel*>("symbol")->pixmap().toImage()).rgb(), OrvantaPalette::blue.rgb());
}

TEST(OrvantaLibraryPackageIcon, ShowsTheArtworkOrTheKindsFallbackSymbolWithTheSameLabel)
{
    using Kind = OrvantaLibraryPackageIcon::Kind;
    // One folder holds a valid 20 by 10 red SVG, one holds junk under the same file name, and one
    // is empty. The unreadable and missing cases must both fall back to the symbol.
    QTemporaryDir withArtwork;
    QTemporaryDir broken;
    QTemporaryDir empty;
    {
        QFile svg(withArtwork.filePath("SWLibrary.svg"));
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write(
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10" fill="#ff0000"/></svg>)");
        QFile junk(broken.filePath("SWLibrary.svg"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not an image");
    }
    struct Case {
        const char* name;
        QString folder;
        bool showsArtwork;
    };
    const Case cases[] = {
        {"artwork present", withArtwork.path(), true},
        {"artwork unreadable", broken.path(), false},
        {"no artwork", empty.path(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument is the folder the icon reads its artwork from; the label is the same
        // whatever that folder contains.
        OrvantaLibraryPackageIcon icon(Kind::swiftNative, nullptr, c.folder);
        icon.setFixedSize(34, 34);
        EXPECT_EQ(icon.accessibleName(), "Didir Odizu native Swift library");
        EXPECT_EQ(icon.artwork().isNull(), !c.showsArtwork);
        QImage drawn(34, 34, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        icon.render(&drawn, {}, {}, QWidget::DrawChildren);
        if (c.showsArtwork) {
            // 20 by 10 scaled to fit 34 by 34 keeps its ratio: a band 17 high in the middle.
            EXPECT_EQ(drawn.pixelColor(17, 17).rgb(), QColor(255, 0, 0).rgb());
            // Scaling by 34/20 = 1.7 gives a band 17 px high at rows 8.5 to 25.5, so row 2 lies
            // above it and must not be red.
            EXPECT_NE(drawn.pixelColor(17, 2).rgb(), QColor(255, 0, 0).rgb());
        } else {
            EXPECT_EQ(OrvantaLibraryPackageIcon::fallbackSymbol(Kind::swiftNative), "puzzlepiece.extension.fill");
            // The fallback symbol is drawn in the widget palette's window-text colour.
            EXPECT_EQ(inkOf(drawn).rgb(), icon.palette().windowText().color().rgb());
        }
    }
    // The portable kind has its own label and fallback symbol, and needs no artwork to be
    // constructed.
    OrvantaLibraryPackageIcon portable(Kind::portable, nullptr, empty.path());
    EXPECT_EQ(portable.accessibleName(), "Didir Odizu portable library");
    EXPECT_EQ(OrvantaLibraryPackageIcon::fallbackSymbol(Kind::portable), "book.closed.fill");
}

TEST(OrvantaLibraryPackageIcon, TheApplicationShipsArtworkForBothKinds)
{
    for (auto kind : {OrvantaLibraryPackageIcon::Kind::portable, OrvantaLibraryPackageIcon::Kind::swiftNative}) {
        // Without a folder argument the icon must find artwork shipped with the application;
        // artworkName names the kind that failed.
        OrvantaLibraryPackageIcon icon(kind);
        icon.setFixedSize(34, 34);
        EXPECT_FALSE(icon.artwork().isNull()) << OrvantaLibraryPackageIcon::artworkName(kind).toStdString();
    }
}
