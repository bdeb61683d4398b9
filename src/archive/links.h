#pragma once
// The web and e-mail buttons beside the address boxes of the cards.

#include <QString>

class QLineEdit;
class QWidget;

extern const QString kWebAddressMissing;
extern const QString kNotAWebAddress;

// What the site button may hand to the desktop for a trimmed address: the address unchanged when it is
// a network address, that is an http, https or ftp address naming a host after "//", a bare address
// starting with a host name (www.esempio.it; the desktop takes it as a web address), or the
// untouched default "https://". Anything else (a local path, "~", "file:", another scheme, a web
// scheme without a host) gives a null string: a card from a shared archive must not make the button
// open a local file or start a program. Blanks inside the address are the site's concern.
QString webAddressToOpen(const QString& trimmed);

// Hands the web address to the desktop. An empty box gets a warning, then "https://" again and the
// focus; an address that is not a web site gets a warning and nothing is opened.
void openWebAddress(QWidget* window, QLineEdit* box);
// Hands "mailto:" and the address of the trimmed box, in double quotes, to the desktop: always a
// mail link, and nothing but the address in it.
void openMailLink(QLineEdit* box);
// The address alone of a trimmed e-mail box: cut before any "?", "#" or "%" (a query such as
// "?attach=/etc/passwd" would make some mail programs attach a file), double quotes dropped.
QString mailAddressOf(const QString& trimmed);
