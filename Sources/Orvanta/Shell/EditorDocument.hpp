#pragma once
// One document tab: dirty while `source` differs from `savedSource`.
#include <QString>
#include <QUuid>

#include <optional>

struct EditorDocument {
    QUuid id = QUuid::createUuid();
    QString name;
    QString source;
    QString savedSource;
    std::optional<QString> fileURL; // absolute, cleaned path; links not resolved

    bool isDirty() const { return source != savedSource; }
    // The file's last path component, else the name.
    QString title() const;

    static const QString& helloWorldSource();
    // The start document: "Untitled.sb" with the hello-world program, clean.
    static EditorDocument startDocument();

    friend bool operator==(const EditorDocument&, const EditorDocument&) = default;
};

// Absolute and cleaned ("." and ".." removed), symbolic links kept: the standardised form of a
// file location.
QString standardizedFilePath(const QString& path);
