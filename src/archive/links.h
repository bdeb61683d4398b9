#pragma once
// The web and e-mail buttons beside the address boxes of the cards.

#include <QString>

class QLineEdit;
class QWidget;

extern const QString kWebAddressMissing;

// Hands the trimmed web address to the desktop as it stands (no scheme added, no quotes). An empty box
// gets a warning, then "https://" again and the focus.
void openWebAddress(QWidget* window, QLineEdit* box);
// Hands "mailto:" and the trimmed address, in double quotes, to the desktop.
void openMailLink(QLineEdit* box);
