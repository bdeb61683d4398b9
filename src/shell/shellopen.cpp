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
    // "esempio.it:8080/x" names a host and its port, not a scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:(?![0-9]+([/?#]|$))"));
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("./")) ||
        text.startsWith(QLatin1String("~")))
        return QUrl::fromLocalFile(text);
    if (scheme.match(text).hasMatch())
        return QUrl(text, QUrl::TolerantMode);
    // A bare address such as www.example.it: let the browser have it as a web address, also when
    // it cannot be a valid one (a blank in the host): that is for the browser to say.
    const QUrl url = QUrl::fromUserInput(text);
    return url.isValid() ? url : QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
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
