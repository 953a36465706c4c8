#pragma once
// The pages of a package open in the workshop, and the kinds of package the create form makes.
#include <QString>

#include <array>
#include <optional>

enum class LibraryWorkshopPage { overview, package, code, example, dictionary, build };

enum class LibraryWorkshopPackageKind { swiftNative, portableBASIC };

namespace LibraryWorkshopPages {

// In navigation order.
constexpr std::array<LibraryWorkshopPage, 6> all{LibraryWorkshopPage::overview,   LibraryWorkshopPage::package,
                                                 LibraryWorkshopPage::code,       LibraryWorkshopPage::example,
                                                 LibraryWorkshopPage::dictionary, LibraryWorkshopPage::build};
// "overview" … "build": the case name.
QString rawValue(LibraryWorkshopPage page);
// Exact, case-sensitive match against the six raw values.
std::optional<LibraryWorkshopPage> fromRawValue(const QString& text);

} // namespace LibraryWorkshopPages

namespace LibraryWorkshopPackageKinds {

constexpr std::array<LibraryWorkshopPackageKind, 2> all{LibraryWorkshopPackageKind::swiftNative,
                                                        LibraryWorkshopPackageKind::portableBASIC};
// "swiftNative" or "portableBASIC".
QString rawValue(LibraryWorkshopPackageKind kind);
// "Swift Native (.swlib)" or "Portable BASIC (.sblib)".
QString pickerLabel(LibraryWorkshopPackageKind kind);

} // namespace LibraryWorkshopPackageKinds
