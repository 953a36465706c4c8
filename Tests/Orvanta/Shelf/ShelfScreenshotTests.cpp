// Saves a picture of the shelf as a user sees it: packages listed, one selected with its versions.
#include "Shelf/ORVRegistryShelfWidgets.hpp"
#include "Shelf/ShelfTestSupport.hpp"

#include <QDir>
#include <QImage>

using namespace ShelfTesting;

TEST_F(ShelfTest, ScreenshotOfASelectedPackage)
{
    // Two versions, a summary and an author give the details pane something to draw.
    auto math = package("math", "Math Helpers", "1.1.0", {"1.0.0", "1.1.0"});
    math["summary"] = "Vectors, matrices and a few number tricks for games.";
    math["author"] = "Ada";
    serve(nlohmann::json::array({math, package("text", "Text Tools", "0.2.0", {"0.2.0"}),
                                 package("sprites", "Sprite Sheets", "2.0.1", {"2.0.1"})}));
    storedToken_ = publisherToken;
    auto given = inputs();
    // Only the path is given; no Mine.swlib folder is created.
    given.currentPackageURL = folder_ / "Mine.swlib";
    auto view = openShelf(std::move(given));
    // Clicks the row whose accessible name is the display name, which opens its details.
    for (auto* row : view->findChildren<ORVRegistryShelfRow*>(QStringLiteral("packageRow"))) {
        if (row->accessibleName() == "Math Helpers") QTest::mouseClick(row, Qt::LeftButton);
    }
    ASSERT_TRUE(eventually([&] { return view->model().state().packageDetails.has_value(); }));
    EXPECT_EQ(labelText(*view, "detailAuthor"), "Published by Ada");
    // A short wait lets pending paints land before the grab.
    QTest::qWait(50);
    QDir().mkpath(ORV_SCREENSHOT_DIR);
    const QImage image = view->grab().toImage();
    ASSERT_TRUE(image.save(QStringLiteral(ORV_SCREENSHOT_DIR "/registry-shelf.png")));
    // The image must be at least the 900 × 610 size that openShelf gives the view.
    EXPECT_GE(image.width(), 900);
    EXPECT_GE(image.height(), 610);
}
