#pragma once
// The access password window: the first window of every run and the application's main window.

#include "passworddialog.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPassword : public PasswordDialog {
    Q_OBJECT
public:
    explicit TfrmPassword(QWidget* parent = nullptr);

    // The password change window empties these when it hands control back.
    QLineEdit* passwordBox() const { return txtPassword; }
    QLabel* memoryLabel() const { return lblMemory; }

    static const QString kPasswordErrata;
    static const QString kErroreLettura;
    // The notice after the password when the program folder lies on a share or a sync client's folder
    // that defeats the archives' lock; empty when there is nothing to say.
    static QString sharedFolderNotice(const QString& folder);

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void txtPasswordChange();
    void txtPasswordKeyUp();
    bool txtPasswordKeyDown(QKeyEvent* key);
    void cmdOKClick();
    void cmdEsciClick();
    void btnCambiaPasswordClick();
    void applyOkRule();
    void noticeSharedFolder();

    QLabel* imgLogo;
    QLabel* lblRigo05;
    QLineEdit* txtPassword;
    QWidget* effPassword;
    QPushButton* cmdOK;
    QPushButton* cmdEsci;
    QPushButton* btnCambiaPassword;
    QLabel* lblMemory;
    bool m_folderChecked = false; // the shared-folder notice, once per start
};
