#pragma once
// The program's date and number formats: short dates dd/mm/yyyy, "," as decimal separator.

#include <QDate>
#include <QString>

namespace formats {
inline QString shortDate(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}
inline QString decimal(double value, int decimals) {
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}
} // namespace formats
