#pragma once
// The fourteen workshop commands that the ribbon posts, and the one hub they travel through.
// Only orvLibraryBuilderGo carries an object: a page's raw value.
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>

namespace LibraryWorkshopCommands {

inline const QString orvLibraryBuilderNew = QStringLiteral("ORV.LibraryBuilder.New");
inline const QString orvLibraryBuilderOpen = QStringLiteral("ORV.LibraryBuilder.Open");
inline const QString orvLibraryBuilderShelf = QStringLiteral("ORV.LibraryBuilder.Shelf");
inline const QString orvLibraryBuilderGo = QStringLiteral("ORV.LibraryBuilder.Go");
inline const QString orvLibraryBuilderSaveCode = QStringLiteral("ORV.LibraryBuilder.SaveCode");
inline const QString orvLibraryBuilderBuild = QStringLiteral("ORV.LibraryBuilder.Build");
inline const QString orvLibraryBuilderInstall = QStringLiteral("ORV.LibraryBuilder.Install");
inline const QString orvLibraryBuilderCopyExample = QStringLiteral("ORV.LibraryBuilder.CopyExample");
inline const QString orvLibraryBuilderSaveDictionary = QStringLiteral("ORV.LibraryBuilder.SaveDictionary");
inline const QString orvLibraryBuilderRefreshDictionary = QStringLiteral("ORV.LibraryBuilder.RefreshDictionary");
inline const QString orvLibraryBuilderShowFolder = QStringLiteral("ORV.LibraryBuilder.ShowFolder");
inline const QString orvLibraryBuilderClose = QStringLiteral("ORV.LibraryBuilder.Close");
inline const QString orvLibraryBuilderAdvancedDictionaries = QStringLiteral("ORV.LibraryBuilder.AdvancedDictionaries");
inline const QString orvLibraryBuilderManageNative = QStringLiteral("ORV.LibraryBuilder.ManageNative");

} // namespace LibraryWorkshopCommands

// The application-wide hub (GUI thread): the ribbon posts, every workshop observes.
class LibraryWorkshopCommandCenter : public QObject {
    Q_OBJECT
public:
    static LibraryWorkshopCommandCenter& defaultCenter();

    void post(const QString& name, const QVariant& object = {}) { emit posted(name, object); }

signals:
    void posted(const QString& name, const QVariant& object);
};
