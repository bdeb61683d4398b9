#pragma once
// The frame of the two password windows: a fixed-size dialog without title-bar buttons, centred on
// the screen, on a steel-blue-to-white background, with FormShow and FormClose like every window.

#include <QWidget>

class QLabel;
class QLineEdit;

// Empties a label or a box that held a password and overwrites the characters it held.
void wipeSecret(QLabel* label);
void wipeSecret(QLineEdit* box);

// The check of both password windows: the store's value goes into the hidden label `scratch`, is
// decoded there and compared, trimmed, with the typed text (trimmed, a-z upper-cased). Then the
// decoded password leaves the label and every buffer that held it. `match` tells the outcome; false
// when the store's value cannot be decoded (a damaged store), with the cause in `error`.
bool matchesStoredPassword(const QString& store, QLabel* scratch, const QString& typed, bool* match, QString* error);

class PasswordDialog : public QWidget {
    Q_OBJECT
public:
    PasswordDialog(const char* objectName, const QString& caption, QSize size, QWidget* parent);

protected:
    virtual void FormShow() {}
    // A close requested by the desktop too (the windows have no close button of their own).
    virtual void FormClose() {}
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
