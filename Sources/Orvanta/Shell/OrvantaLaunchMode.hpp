#pragma once
// Whether this process is the editor or an exported application's standalone runner: the one
// place that decides.
#include <QString>

struct OrvantaLaunchMode {
    bool isStandalone = false;
    QString displayName = QStringLiteral("Orvanta");

    // Reads "Info.json" beside the executable: "ORVStandaloneApplication" must be the Boolean
    // true; "CFBundleDisplayName" names the window. Anything else means the editor.
    static OrvantaLaunchMode current();
    static OrvantaLaunchMode fromInfoFile(const QString& path);
};
