/*
 * Converts between the page and package-kind enums and their string forms. rawValue and
 * fromRawValue are inverse for the six pages. fromRawValue scans the all array in navigation order
 * and returns nothing on no match. For package kinds, any value other than swiftNative maps to the
 * portable strings.
 */
#include "Workshop/LibraryWorkshopPage.hpp"

QString LibraryWorkshopPages::rawValue(LibraryWorkshopPage page)
{
    switch (page) {
    case LibraryWorkshopPage::overview: return QStringLiteral("overview");
    case LibraryWorkshopPage::package: return QStringLiteral("package");
    case LibraryWorkshopPage::code: return QStringLiteral("code");
    case LibraryWorkshopPage::example: return QStringLiteral("example");
    case LibraryWorkshopPage::dictionary: return QStringLiteral("dictionary");
    case LibraryWorkshopPage::build: return QStringLiteral("build");
    }
    // Reached only for a value outside the six enumerators; it yields an empty string.
    return {};
}

std::optional<LibraryWorkshopPage> LibraryWorkshopPages::fromRawValue(const QString& text)
{
    for (LibraryWorkshopPage page : all)
        if (rawValue(page) == text) return page;
    return std::nullopt;
}

QString LibraryWorkshopPackageKinds::rawValue(LibraryWorkshopPackageKind kind)
{
    return kind == LibraryWorkshopPackageKind::swiftNative ? QStringLiteral("swiftNative")
                                                           : QStringLiteral("portableBASIC");
}

QString LibraryWorkshopPackageKinds::pickerLabel(LibraryWorkshopPackageKind kind)
{
    return kind == LibraryWorkshopPackageKind::swiftNative ? QStringLiteral("Swift Native (.swlib)")
                                                           : QStringLiteral("Portable BASIC (.sblib)");
}
