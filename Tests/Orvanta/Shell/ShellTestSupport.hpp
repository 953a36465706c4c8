/*
 * Test helpers shared by the shell tests: a dialogs implementation that answers from queues the
 * test fills in advance, a gtest printer for QString, and helpers that write and read whole files.
 * Each dialog call pops the front of its queue. Once that queue is empty, it answers as a
 * cancelled dialog would: no files, no location, cancel.
 */
#pragma once
// Shared pieces of the shell's tests: dialogs answered from a script, files in a private folder.
#include "Shell/OrvantaDocumentDialogs.hpp"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <deque>
#include <ostream>

// Lets gtest print QString values, quoted, in failure messages.
inline void PrintTo(const QString& text, std::ostream* stream) { *stream << '"' << text.toStdString() << '"'; }

class ScriptedDocumentDialogs : public OrvantaDocumentDialogs {
public:
    std::deque<QStringList> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<UnsavedAnswer> unsavedAnswers;
    int saveQuestions = 0;
    QStringList lastUnsavedTitles;

    QStringList chooseFilesToOpen(QWidget*) override
    {
        if (openAnswers.empty()) return {};
        QStringList answer = openAnswers.front();
        openAnswers.pop_front();
        return answer;
    }
    std::optional<QString> chooseSaveLocation(QWidget*, const QString&) override
    {
        ++saveQuestions;
        if (saveAnswers.empty()) return std::nullopt;
        // A queued nullopt scripts a cancelled save; chosen keeps that case apart from a chosen
        // empty path.
        const bool chosen = saveAnswers.front().has_value();
        const QString answer = saveAnswers.front().value_or(QString());
        saveAnswers.pop_front();
        return chosen ? std::optional<QString>(answer) : std::nullopt;
    }
    UnsavedAnswer askAboutUnsavedDocuments(QWidget*, const QStringList& titles) override
    {
        lastUnsavedTitles = titles;
        if (unsavedAnswers.empty()) return UnsavedAnswer::cancel;
        UnsavedAnswer answer = unsavedAnswers.front();
        unsavedAnswers.pop_front();
        return answer;
    }
};

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Throws so that a test fails during setup when its fixture file cannot be written.
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
    file.write(bytes);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}
