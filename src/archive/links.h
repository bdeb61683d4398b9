#pragma once
// The web and e-mail buttons beside the address boxes of the cards.

#include <QString>

class QLineEdit;
class QWidget;

extern const QString kWebAddressMissing;
extern const QString kNotAWebAddress;

// What the site button may hand to the desktop for a trimmed address: the address itself when it is
// an http, https or ftp address with a host, "https://" and the address when it is a bare address
// such as www.esempio.it, the untouched default "https://" as it is. Anything else (a local path,
// "~", "file:", another scheme) gives a null string: a card from a shared archive must not make the
// button open a local file or start a program.
QString webAddressToOpen(const QString& trimmed);

// Hands the web address to the desktop. An empty box gets a warning, then "https://" again and the
// focus; an address that is not a web site gets a warning and nothing is opened.
void openWebAddress(QWidget* window, QLineEdit* box);
// Hands "mailto:" and the trimmed address, in double quotes, to the desktop: always a mail link.
void openMailLink(QLineEdit* box);
