#include "links.h"

#include "core/text.h"
#include "shell/messages.h"
#include "shell/shellopen.h"

#include <QLineEdit>

const QString kWebAddressMissing =
    QStringLiteral("Attenzione: per collegarsi al sito è necessario indicare il suo Indirizzo.");

void openWebAddress(QWidget* window, QLineEdit* box) {
    const QString address = text::trimmed(box->text());
    if (address.isEmpty()) {
        showMessage(window, MessageKind::Warning, kWebAddressMissing);
        box->setText(QStringLiteral("https://"));
        box->setFocus(Qt::OtherFocusReason);
        return;
    }
    TMisc::Open(address);
}

void openMailLink(QLineEdit* box) {
    TMisc::Open(QLatin1Char('"') + QStringLiteral("mailto:") + text::trimmed(box->text()) + QLatin1Char('"'));
}
