#include "shellopen.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace shellopen {
namespace {
Backend& backend() {
    static Backend b;
    return b;
}
} // namespace

QUrl targetOf(const QString& sCommand) {
    QString text = sCommand.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QUrl(text, QUrl::TolerantMode);
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("./")) ||
        text.startsWith(QLatin1String("~")))
        return QUrl::fromLocalFile(text);
    if (scheme.match(text).hasMatch())
        return QUrl(text, QUrl::TolerantMode);
    // A bare address such as www.example.it: let the browser have it as a web address.
    return QUrl::fromUserInput(text);
}

void setBackend(Backend b) {
    backend() = std::move(b);
}

} // namespace shellopen

void TMisc::Open(const QString& sCommand) {
    const QUrl target = shellopen::targetOf(sCommand);
    if (shellopen::backend()) {
        shellopen::backend()(sCommand, target);
        return;
    }
    QDesktopServices::openUrl(target); // the desktop's answer is not reported
}
