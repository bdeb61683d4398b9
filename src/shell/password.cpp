/*
 * The access window. It places its controls at fixed design positions and keeps OK enabled only
 * while the box holds text that isn't blank. OK, or Enter in the box, checks the typed text
 * through matchesStoredPassword, using the hidden lblMemory as scratch space, and then empties the
 * box. A match hands control to the main menu window and, only on the first match of a run, shows
 * the shared-folder notice over it. A mismatch shows a message and puts the focus back in the box.
 * A store that cannot be decoded is logged and reported as a read error, not as a wrong password.
 * Every way of closing the window ends the program; "Cambia password" hands over to the change
 * window.
 */
#include "password.h"

#include "conventions.h"
#include "messages.h"
#include "navigation.h"
#include "picture.h"

#include "core/io.h"
#include "core/passwordcheck.h"
#include "core/programfolder.h"
#include "core/scrambler.h"
#include "core/sharedfolder.h"
#include "core/text.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TfrmPassword::kPasswordErrata = QStringLiteral("Attenzione: password errata.");
const QString TfrmPassword::kErroreLettura =
    QStringLiteral("Attenzione: si è verificato un errore durante la procedura di lettura della password. "
                   "Si consiglia di reinstallare il software.");

TfrmPassword::TfrmPassword(QWidget* parent)
    : PasswordDialog("TfrmPassword", QStringLiteral(" Foliarium - Accesso al programma"), QSize(388, 405), parent) {

    imgLogo = addPicture(this, "imgLogo", QStringLiteral("logo"), QRect(30, 14, 328, 160));

    lblRigo05 = new QLabel(QStringLiteral("Immetti la password e premi OK."), this);
    nameControl(lblRigo05, "lblRigo05", lblRigo05->text());
    lblRigo05->setGeometry(30, 196, 328, 20);

    txtPassword = new QLineEdit(this);
    nameControl(txtPassword, "txtPassword", QStringLiteral("Password"));
    txtPassword->setEchoMode(QLineEdit::Password);
    QFont boxFont(QStringLiteral("Verdana"), 14);
    boxFont.setBold(true);
    txtPassword->setFont(boxFont);
    txtPassword->setGeometry(34, 226, 240, 34);
    lblRigo05->setBuddy(txtPassword);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    nameControl(cmdOK, "cmdOK", QStringLiteral("OK"));
    cmdOK->setAccessibleDescription(QStringLiteral("Controlla la password ed entra nel programma."));
    cmdOK->setGeometry(290, 226, 64, 34);
    // OK starts disabled because the box starts empty; applyOkRule turns it on once the box holds
    // non-blank text.
    cmdOK->setEnabled(false);

    cmdEsci = new QPushButton(QStringLiteral("Esci"), this);
    nameControl(cmdEsci, "cmdEsci", QStringLiteral("Esci"));
    cmdEsci->setAccessibleDescription(QStringLiteral("Chiudi il programma."));
    cmdEsci->setGeometry(16, 352, 110, 34);

    btnCambiaPassword = new QPushButton(QStringLiteral("Cambia password"), this);
    nameControl(btnCambiaPassword, "btnCambiaPassword", QStringLiteral("Cambia password"));
    btnCambiaPassword->setAccessibleDescription(QStringLiteral("Sostituisci la password di accesso."));
    btnCambiaPassword->setGeometry(222, 352, 150, 34);

    // The hidden scratch label that matchesStoredPassword fills with the stored value and empties
    // again; it is never shown, so the decoded value never appears on screen.
    lblMemory = new QLabel(this);
    nameControl(lblMemory, "lblMemory", QStringLiteral("lblMemory"));
    lblMemory->hide();

    effPassword = addFocusFrame(txtPassword);

    // Tab runs from box to OK, then Esci, then "Cambia password", the same order the buttons are
    // checked in with Enter.
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdEsci);
    setTabOrder(cmdEsci, btnCambiaPassword);
    // A focused button answers Enter as Space: Tab to "OK", Enter checks the password.
    enterPressesButtons(this);

    // The filter sees Enter before the line edit does, so txtPasswordKeyDown can consume it.
    txtPassword->installEventFilter(this);
    connect(txtPassword, &QLineEdit::textChanged, this, [this] { txtPasswordChange(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdEsci, &QPushButton::clicked, this, [this] { cmdEsciClick(); });
    connect(btnCambiaPassword, &QPushButton::clicked, this, [this] { btnCambiaPasswordClick(); });

    centreOnScreen(this);
}

void TfrmPassword::FormShow() {
    activateWindow();
    txtPassword->setFocus(Qt::OtherFocusReason);
}

// The window has no close button; a close requested by the desktop (a keyboard shortcut of the window
// manager, logging out) is taken as "Esci", so the program never lingers without a window.
void TfrmPassword::FormClose() {
    endProgram();
}

bool TfrmPassword::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPassword) {
        if (event->type() == QEvent::KeyPress)
            return txtPasswordKeyDown(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease)
            txtPasswordKeyUp();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmPassword::applyOkRule() {
    cmdOK->setEnabled(!text::isBlank(txtPassword->text()));
}

void TfrmPassword::txtPasswordChange() {
    applyOkRule();
}

void TfrmPassword::txtPasswordKeyUp() {
    applyOkRule();
}

// Enter checks the password as OK would; it never moves the focus. Other keys belong to the box.
bool TfrmPassword::txtPasswordKeyDown(QKeyEvent* key) {
    if (!isEnterKey(key->key()))
        return false;
    // An auto-repeated Enter from a held key is ignored, so one press checks once. Blank text is
    // not checked, matching the disabled OK button, yet Enter is still consumed below.
    if (!key->isAutoRepeat() && !text::isBlank(txtPassword->text()))
        cmdOKClick();
    return true;
}

void TfrmPassword::cmdOKClick() {
    const QString store = passwordcheck::storePath();
    bool match = false;
    QString cause;
    // A false return means the store's value could not be decoded; this is reported apart from a
    // wrong password, with the cause logged.
    if (!matchesStoredPassword(store, lblMemory, txtPassword->text(), &match, &cause)) {
        io::logFailure(cause);
        showMessage(this, MessageKind::Plain, kErroreLettura);
        return;
    }
    if (match) {
        // The box is wiped before the handover so the typed password does not stay in this hidden
        // window.
        wipeSecret(txtPassword);
        handOver(this, longLived().avvio);
        // The notice comes after the handover so it shows over the main menu window, not over this
        // one.
        noticeSharedFolder();
        return;
    }
    showMessage(this, MessageKind::Plain, kPasswordErrata);
    // After a wrong password the box is emptied so the user retypes it whole.
    wipeSecret(txtPassword);
    txtPassword->setFocus(Qt::OtherFocusReason);
}

QString TfrmPassword::sharedFolderNotice(const QString& folder) {
    QList<sharedfolder::Finding> findings;
    QString cause;
    // A failed check is logged but does not stop the notice: whatever findings were gathered are
    // still reported.
    if (!sharedfolder::check(folder, &findings, &cause))
        io::logFailure(cause);
    // No findings gives an empty string, which noticeSharedFolder takes as nothing to show.
    if (findings.isEmpty())
        return QString();
    QStringList risks;
    for (const sharedfolder::Finding& f : findings)
        risks << sharedfolder::describe(f);
    return QStringLiteral("Attenzione: %1.\r\n\r\nPer lavorare in sicurezza da più postazioni conviene tenere la "
                          "cartella del programma su un disco locale o su una cartella condivisa che gestisca i "
                          "blocchi dei file.")
        .arg(risks.join(QStringLiteral(";\r\n")));
}

// Once per start, right after the password: the main menu is shown, then the notice, then the user goes on.
void TfrmPassword::noticeSharedFolder() {
    // The flag is set before the check, so a second match in the same run shows nothing even if
    // the first check found nothing.
    if (m_folderChecked)
        return;
    m_folderChecked = true;
    const QString notice = sharedFolderNotice(programFolder());
    if (!notice.isEmpty())
        showMessage(longLived().avvio, MessageKind::Plain, notice);
}

void TfrmPassword::cmdEsciClick() {
    // close() goes through closeEvent to FormClose and endProgram, so "Esci" and a close from the
    // desktop end the program the same way.
    close();
}

void TfrmPassword::btnCambiaPasswordClick() {
    handOver(this, longLived().cambiaPassword);
}
