#include "Shell/OrvantaPlatformWording.hpp"

#include "Foundation/BasicPlatformWording.hpp"

namespace {
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }
} // namespace

QString OrvantaPlatformWording::worded(QString message)
{
    const std::pair<QString, QString> replacements[] = {
        {QStringLiteral("macOS"), text(BasicPlatformWording::operatingSystem)},
        {QStringLiteral("Finder"), text(BasicPlatformWording::fileManager)},
        {QStringLiteral("this Mac"), QStringLiteral("this computer")},
        {QStringLiteral("your Mac"), QStringLiteral("your computer")},
        {QStringLiteral("Keychain"), QStringLiteral("keyring")},
    };
    for (const auto& [from, to] : replacements) message.replace(from, to);
    return message;
}
