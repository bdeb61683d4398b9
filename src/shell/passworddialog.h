#pragma once
// The frame of the two password windows: a fixed-size dialog without title-bar buttons, centred on
// the screen, on a steel-blue-to-white background, with FormShow and FormClose like every window.

#include <QWidget>

class QLabel;
class QLineEdit;

// Empties a label or a box that held a password and overwrites the characters it held.
void wipeSecret(QLabel* label);
void wipeSecret(QLineEdit* box);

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
