/*
 * Declares the password change dialog built on PasswordDialog. It has boxes for the old password,
 * the new one and its confirmation, and each box has change, key-down and key-up handlers. It also
 * has OK and exit buttons and five message texts shared as static constants. The key-down handlers
 * take the key event and return a bool, while the key-up and change handlers take nothing.
 */
#pragma once
// The password change window, reached from the password window before signing in.

#include "passworddialog.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmCambiaPassword : public PasswordDialog {
    Q_OBJECT
public:
    explicit TfrmCambiaPassword(QWidget* parent = nullptr);

    static const QString kVecchiaErrata;
    static const QString kNonConfermata;
    static const QString kCompletata;
    static const QString kErroreModifica;
    static const QString kNonAmmessa;

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void txtPasswordOldChange();
    void txtPasswordNewChange();
    void txtConfermaChange();
    void txtPasswordOldKeyUp();
    void txtPasswordNewKeyUp();
    void txtConfermaKeyUp();
    bool txtPasswordOldKeyDown(QKeyEvent* key);
    bool txtPasswordNewKeyDown(QKeyEvent* key);
    bool txtConfermaKeyDown(QKeyEvent* key);
    void cmdOKClick();
    void cmdEsciClick();
    void applyOkRule();
    QLineEdit* addBox(const char* name, const QString& accessibleName, int top);

    QLabel* imgLogo;
    QLabel* lblRigo05;
    QLabel* lblRigo06;
    QLabel* lblRigo07;
    QLineEdit* txtPasswordOld;
    QLineEdit* txtPasswordNew;
    QLineEdit* txtConferma;
    // These follow addFocusFrame's naming: eff plus the box's name after txt.
    QWidget* effPasswordOld;
    QWidget* effPasswordNew;
    QWidget* effConferma;
    QPushButton* cmdEsci;
    QPushButton* cmdOK;
    QLabel* lblMemory;
};
