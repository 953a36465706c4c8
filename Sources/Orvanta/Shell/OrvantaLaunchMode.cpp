/*
 * Decides between the editor and a standalone runner from the Info.json file beside the
 * executable; an unreadable, oversized or malformed file leaves the default editor mode, named
 * "Orvanta".
 */
#include "Shell/OrvantaLaunchMode.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

OrvantaLaunchMode OrvantaLaunchMode::fromInfoFile(const QString& path)
{
    OrvantaLaunchMode mode;
    QFile file(path);
    // Files larger than 1 MiB are not read at all.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024) return mode;
    const QJsonObject info = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonValue flag = info.value(QStringLiteral("ORVStandaloneApplication"));
    mode.isStandalone = flag.isBool() && flag.toBool();
    const QString name = info.value(QStringLiteral("CFBundleDisplayName")).toString();
    // The display name is taken only in standalone mode and only when it is not empty.
    if (mode.isStandalone && !name.isEmpty()) mode.displayName = name;
    return mode;
}

OrvantaLaunchMode OrvantaLaunchMode::current()
{
    return fromInfoFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Info.json"));
}
