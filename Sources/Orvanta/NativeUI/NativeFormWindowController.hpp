#pragma once
// One form window (free-standing or attached to a parent window) built from a window request;
// it collects the answer: the pressed button and the value text of every field.
#include "Capabilities/ORVOSNativeUIRecords.hpp"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QMap>
#include <QSet>

#include <optional>

class QAbstractButton;
class QPushButton;

class NativeFormWindowController : public QDialog {
    Q_OBJECT
public:
    NativeFormWindowController(const ORVOSNativeUIWindowPayload& request, const QString& nameSpace,
                               QWidget* sheetParent);

    // Throws ORVNativeUIError(responseTooLarge) when the values are over their limits.
    ORVOSNativeUIWindowResult result() const;
    bool didFinish() const { return didFinish_; }
    QString readValue(const QString& identifier) const;

    static int windowHeight(const std::vector<ORVOSNativeUIField>& fields);
    static QString hexString(const QColor& colour);
    static QColor color(const QString& hex);
    static QFont font(const QString& text);
    static QString fontValue(const QFont& font);
    static QString fontTitle(const QFont& font);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* makeField(const ORVOSNativeUIField& field);
    void selectButton(const QString& identifier);
    void finish(int code);
    void chooseColor(const QString& identifier);
    void chooseFont(const QString& identifier);

    ORVOSNativeUIWindowPayload request_;
    QMap<QString, QWidget*> controls_;
    QSet<QString> requiredFieldIDs_;
    QMap<QString, QString> buttonRoles_;
    std::optional<QString> selectedButtonID_;
    bool didFinish_ = false;
    QMap<QString, QColor> colorValues_;
    QMap<QString, QFont> fontValues_;
    QPushButton* escapeButton_ = nullptr;
};
