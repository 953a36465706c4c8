#pragma once
// Conversions between Qt's text and the editor services' UTF-16 text. Both count UTF-16
// units, so offsets carry over unchanged.
#include <QString>
#include <QTextDocument>

#include <string>
#include <string_view>

namespace BasicEditorText {

inline std::u16string_view view(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

inline QString fromUTF16(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// The document's exact text with LF between lines. toPlainText() would turn U+00A0 into a
// space; the raw text keeps every character and marks block ends with U+2029.
inline QString rawText(const QTextDocument& document)
{
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

} // namespace BasicEditorText
