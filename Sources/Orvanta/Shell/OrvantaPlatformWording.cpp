/*
 * Rewrites texts that use another desktop's terms, taking the names of the system and the file
 * manager from BasicPlatformWording.
 */
#include "Shell/OrvantaPlatformWording.hpp"

#include "Foundation/BasicPlatformWording.hpp"

#include <QRegularExpression>

namespace {
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }
} // namespace

QString OrvantaPlatformWording::worded(QString message)
{
    const std::pair<QString, QString> replacements[] = {
        {QStringLiteral("macOS"), text(BasicPlatformWording::operatingSystem)},
        {QStringLiteral("Finder"), text(BasicPlatformWording::fileManager)},
        {QStringLiteral("this Mac"), QStringLiteral("this computer")},
        {QStringLiteral("Keychain"), QStringLiteral("keyring")},
        {QStringLiteral("Apple's GameController framework"), QStringLiteral("the SDL game controller interface")},
    };
    // Plain, case-sensitive substring replacements in table order, not limited to whole words.
    for (const auto& [from, to] : replacements) message.replace(from, to);
    // "Mac" on its own names the machine ("Current Mac architecture").
    static const QRegularExpression machine(QStringLiteral("\\bMac\\b"));
    // Word boundaries leave "Macintosh" alone but turn "Current Mac architecture" into "Current
    // computer architecture".
    message.replace(machine, QStringLiteral("computer"));
    return message;
}
