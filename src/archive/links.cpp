#include "links.h"

#include "core/text.h"
#include "shell/messages.h"
#include "shell/shellopen.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QUrl>

const QString kWebAddressMissing =
    QStringLiteral("Attenzione: per collegarsi al sito è necessario indicare il suo Indirizzo.");
const QString kNotAWebAddress = QStringLiteral("Attenzione: l'indirizzo indicato non è un sito Internet.");

namespace {
const QString kWebDefault = QStringLiteral("https://");
} // namespace

QString webAddressToOpen(const QString& trimmed) {
    if (trimmed == kWebDefault)
        return trimmed; // the box as a new card shows it: the browser opens on its own
    // "name:" starts a scheme unless what follows the colon is a port ("esempio.it:8080/pagina").
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?![0-9]+(/|$))"));
    QString candidate = trimmed;
    const QRegularExpressionMatch m = scheme.match(trimmed);
    if (!m.hasMatch()) {
        // A bare address starts with the name of a host, never with a path, "~" or a quote.
        if (trimmed.isEmpty() || !(trimmed.at(0).isLetterOrNumber() || trimmed.at(0) == QLatin1Char('[')))
            return {};
        candidate = kWebDefault + trimmed;
    }
    const QUrl url(candidate, QUrl::TolerantMode);
    const QString s = url.scheme().toLower();
    if (!url.isValid() || !(s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("ftp")))
        return {};
    const QString host = url.host();
    if (host.isEmpty() || !(host.at(0).isLetterOrNumber() || host.contains(QLatin1Char(':'))))
        return {};
    return candidate;
}

void openWebAddress(QWidget* window, QLineEdit* box) {
    const QString address = text::trimmed(box->text());
    if (address.isEmpty()) {
        showMessage(window, MessageKind::Warning, kWebAddressMissing);
        box->setText(kWebDefault);
        box->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString target = webAddressToOpen(address);
    if (target.isNull()) {
        showMessage(window, MessageKind::Warning, kNotAWebAddress);
        return;
    }
    TMisc::Open(target);
}

void openMailLink(QLineEdit* box) {
    // A double quote inside the address would end the link early and leave the rest to the desktop.
    QString address = text::trimmed(box->text());
    address.remove(QLatin1Char('"'));
    TMisc::Open(QLatin1Char('"') + QStringLiteral("mailto:") + address + QLatin1Char('"'));
}
