#include "links.h"

#include "core/text.h"
#include "shell/messages.h"
#include "shell/shellopen.h"

#include <QLineEdit>
#include <QRegularExpression>

const QString kWebAddressMissing =
    QStringLiteral("Attenzione: per collegarsi al sito è necessario indicare il suo Indirizzo.");
const QString kNotAWebAddress = QStringLiteral("Attenzione: l'indirizzo indicato non è un sito Internet.");

namespace {
const QString kWebDefault = QStringLiteral("https://");
} // namespace

QString webAddressToOpen(const QString& trimmed) {
    if (trimmed == kWebDefault)
        return trimmed; // the box as a new card shows it: the browser opens on its own
    if (trimmed.isEmpty())
        return {};
    // "name:" starts a scheme unless what follows the colon is a port ("esempio.it:8080/pagina").
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?![0-9]+([/?#]|$))"));
    const QRegularExpressionMatch m = scheme.match(trimmed);
    if (!m.hasMatch()) {
        // A bare address starts with the name of a host, never with a path, "~", a dot or a quote.
        const QChar first = trimmed.at(0);
        return first.isLetterOrNumber() || first == QLatin1Char('[') ? trimmed : QString();
    }
    const QString s = m.captured(1).toLower();
    if (!(s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("ftp")))
        return {};
    // A network address names its host after "//": "http:/etc" or "http:///etc" name a local path.
    const QStringView rest = QStringView(trimmed).mid(m.capturedLength(0));
    if (!rest.startsWith(QLatin1String("//")))
        return {};
    QStringView authority = rest.mid(2);
    static const QRegularExpression authorityEndsAt(QStringLiteral("[/?#\\\\]"));
    const qsizetype authorityEnd = authority.indexOf(authorityEndsAt);
    if (authorityEnd >= 0)
        authority = authority.left(authorityEnd);
    const QStringView host = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    // Blanks or odd characters further on are the site's concern, not a reason to refuse.
    if (host.isEmpty() || !(host.at(0).isLetterOrNumber() || host.at(0) == QLatin1Char('[')))
        return {};
    return trimmed;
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
    TMisc::Open(QLatin1Char('"') + QStringLiteral("mailto:") + mailAddressOf(text::trimmed(box->text())) +
                QLatin1Char('"'));
}

QString mailAddressOf(const QString& trimmed) {
    // The address ends where a query ("?attach=", "?subject="), a fragment or an escape that could
    // become one would begin; a double quote would end the quoted link early.
    QString address = trimmed;
    static const QRegularExpression addressEndsAt(QStringLiteral("[?#%]"));
    const qsizetype end = address.indexOf(addressEndsAt);
    if (end >= 0)
        address.truncate(end);
    address.remove(QLatin1Char('"'));
    return address;
}
