#pragma once
// Reads a PDF back the way another program sees it: poppler's pdftotext and pdfinfo.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pdf {

// The text of every page (pdftotext -layout), one entry per page.
inline QStringList pageTexts(const QString& path, bool layout = true) {
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << path << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast(); // after the last page's form feed
    return pages;
}

// One field of pdfinfo ("Pages", "Title", "Page size"), trimmed.
inline QString info(const QString& path, const QString& field) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    return {};
}

inline int pageCount(const QString& path) {
    return info(path, QStringLiteral("Pages")).toInt();
}

// The non-blank lines of a page's text, each trimmed.
inline QStringList lines(const QString& pageText) {
    QStringList out;
    for (const QString& line : pageText.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

} // namespace pdf
