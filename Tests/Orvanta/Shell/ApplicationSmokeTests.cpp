/*
 * Checks that the tests run inside a QApplication on the offscreen platform.
 */
#include <gtest/gtest.h>

#include <QApplication>

TEST(ApplicationSmoke, TheTestsOwnAnApplicationOnTheOffscreenPlatform)
{
    ASSERT_NE(qApp, nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
}
