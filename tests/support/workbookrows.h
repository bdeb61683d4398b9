#pragma once
// The one reader of workbooks in the tests: the data rows as a spreadsheet program shows them.
// Header-only so the core tests use it without linking the windows.

#include "core/codepage.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The data rows of a workbook as a reader sees them: the cell texts, entities resolved.
inline QList<QStringList> workbookRows(const QByteArray& bytes) {
    static const QRegularExpression rowRe(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression cellRe(
        QStringLiteral("<td style=\"text-align: left;\" sdnum=\"1040;0;@\">(.*?)</td>"));
    QList<QStringList> rows;
    const QString text = cp1252::toUnicode(bytes);
    for (auto r = rowRe.globalMatch(text); r.hasNext();) {
        const QString row = r.next().captured(1);
        QStringList cells;
        for (auto c = cellRe.globalMatch(row); c.hasNext();) {
            QString cell = c.next().captured(1);
            cell.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            cells.append(cell);
        }
        if (!cells.isEmpty())
            rows.append(cells);
    }
    return rows;
}
