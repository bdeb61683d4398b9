/*
 * The change-password dialog checks the old password against the stored one. The new one must be
 * typed the same twice and fit the scrambler, and its scrambled form is written to the
 * Accesso/Valore entry of the password store. OK is enabled only while none of the three boxes is
 * blank, and this is re-checked on each text change and key release; Enter moves around the boxes
 * instead. The hidden lblMemory is lent to the stored-password check and carries the scrambled
 * value. FormClose wipes every box, that label and the password window's own box before control
 * goes back to the password window.
 */
#include "cambiapassword.h"

#include "conventions.h"
#include "messages.h"
#include "navigation.h"
#include "password.h"
#include "picture.h"

#include "core/inistore.h"
#include "core/io.h"
#include "core/passwordcheck.h"
#include "core/programfolder.h"
#include "core/scrambler.h"
#include "core/text.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TfrmCambiaPassword::kVecchiaErrata = QStringLiteral("Attenzione: vecchia password errata.");
const QString TfrmCambiaPassword::kNonConfermata =
    QStringLiteral("Attenzione: la nuova password non è stata confermata correttamente. "
                   "E' necessario reinserire entrambi i valori.");
const QString TfrmCambiaPassword::kCompletata = QStringLiteral("Modifica della password completata con successo.");
const QString TfrmCambiaPassword::kErroreModifica =
    QStringLiteral("Attenzione: si è verificato un errore durante la procedura di modifica della password. "
                   "Si consiglia di reinstallare il software.");
// The store keeps one byte per character and at most 255 of them: anything else could not be read back.
const QString TfrmCambiaPassword::kNonAmmessa =
    QStringLiteral("Attenzione: la nuova password può contenere al massimo 255 caratteri dell'alfabeto latino. "
                   "E' necessario reinserire entrambi i valori.");

TfrmCambiaPassword::TfrmCambiaPassword(QWidget* parent)
    : PasswordDialog("TfrmCambiaPassword", QStringLiteral(" Cambia password"), QSize(411, 418), parent) {

    imgLogo = addPicture(this, "imgLogo", QStringLiteral("logo"), QRect(29, 10, 353, 148));

    // Each label sits 20 above its box, and the boxes are 62 apart: labels at 166, 228 and 290,
    // boxes at 186, 248 and 310.
    lblRigo05 = new QLabel(QStringLiteral("Vecchia password:"), this);
    nameControl(lblRigo05, "lblRigo05", lblRigo05->text());
    lblRigo05->setGeometry(34, 166, 340, 18);
    txtPasswordOld = addBox("txtPasswordOld", QStringLiteral("Vecchia password"), 186);
    lblRigo05->setBuddy(txtPasswordOld);

    lblRigo06 = new QLabel(QStringLiteral("Nuova password:"), this);
    nameControl(lblRigo06, "lblRigo06", lblRigo06->text());
    lblRigo06->setGeometry(34, 228, 340, 18);
    txtPasswordNew = addBox("txtPasswordNew", QStringLiteral("Nuova password"), 248);
    lblRigo06->setBuddy(txtPasswordNew);

    lblRigo07 = new QLabel(QStringLiteral("Conferma nuova password:"), this);
    nameControl(lblRigo07, "lblRigo07", lblRigo07->text());
    lblRigo07->setGeometry(34, 290, 340, 18);
    txtConferma = addBox("txtConferma", QStringLiteral("Conferma nuova password"), 310);
    lblRigo07->setBuddy(txtConferma);

    cmdEsci = new QPushButton(QStringLiteral("Chiudi"), this);
    nameControl(cmdEsci, "cmdEsci", QStringLiteral("Chiudi"));
    cmdEsci->setAccessibleDescription(QStringLiteral("Torna alla finestra della password senza cambiarla."));
    cmdEsci->setGeometry(16, 368, 110, 34);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    nameControl(cmdOK, "cmdOK", QStringLiteral("OK"));
    cmdOK->setAccessibleDescription(QStringLiteral("Registra la nuova password."));
    cmdOK->setGeometry(285, 368, 110, 34);
    cmdOK->setEnabled(false);

    // Never shown: it only holds secret text for the steps of cmdOKClick and is wiped after use.
    lblMemory = new QLabel(this);
    nameControl(lblMemory, "lblMemory", QStringLiteral("lblMemory"));
    lblMemory->hide();

    effPasswordOld = addFocusFrame(txtPasswordOld);
    effPasswordNew = addFocusFrame(txtPasswordNew);
    effConferma = addFocusFrame(txtConferma);

    setTabOrder(txtPasswordOld, txtPasswordNew);
    setTabOrder(txtPasswordNew, txtConferma);
    setTabOrder(txtConferma, cmdEsci);
    setTabOrder(cmdEsci, cmdOK);
    // A focused "Chiudi" answers Enter; OK is pressed by a click or Space only, never by Enter.
    enterPressesButtons(this, {cmdOK});

    connect(txtPasswordOld, &QLineEdit::textChanged, this, [this] { txtPasswordOldChange(); });
    connect(txtPasswordNew, &QLineEdit::textChanged, this, [this] { txtPasswordNewChange(); });
    connect(txtConferma, &QLineEdit::textChanged, this, [this] { txtConfermaChange(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdEsci, &QPushButton::clicked, this, [this] { cmdEsciClick(); });

    centreOnScreen(this);
}

// Every box masks what is typed and has this dialog as its event filter, which is how eventFilter
// sees its keys.
QLineEdit* TfrmCambiaPassword::addBox(const char* name, const QString& accessibleName, int top) {
    auto* box = new QLineEdit(this);
    nameControl(box, name, accessibleName);
    box->setEchoMode(QLineEdit::Password);
    QFont font(QStringLiteral("Verdana"), 14);
    font.setBold(true);
    box->setFont(font);
    box->setGeometry(38, top, 335, 32);
    box->installEventFilter(this);
    return box;
}

// Each showing starts empty, so nothing typed during an earlier showing is still there.
void TfrmCambiaPassword::FormShow() {
    txtPasswordOld->clear();
    txtPasswordNew->clear();
    txtConferma->clear();
    lblMemory->clear();
    activateWindow();
    txtPasswordOld->setFocus(Qt::OtherFocusReason);
}

// Back to the password window, with its box empty. Whatever was typed here (the old password once,
// the new one twice) leaves the boxes and the memory they held, whether the change was made or not.
void TfrmCambiaPassword::FormClose() {
    // The password window's box and memory label are wiped before that window gets control back,
    // so it shows with an empty box.
    wipeSecret(txtPasswordOld);
    wipeSecret(txtPasswordNew);
    wipeSecret(txtConferma);
    wipeSecret(lblMemory);
    auto* password = qobject_cast<TfrmPassword*>(longLived().password);
    if (password) {
        wipeSecret(password->passwordBox());
        wipeSecret(password->memoryLabel());
    }
    handOver(this, longLived().password);
    // Focus goes to the password window's box only after the hand-over, and only when that window
    // exists.
    if (password)
        password->passwordBox()->setFocus(Qt::OtherFocusReason);
}

bool TfrmCambiaPassword::eventFilter(QObject* watched, QEvent* event) {
    // A key press returns what its handler says, so only Enter, which the handlers take, is kept
    // from the box. Key releases re-check OK and then pass on to QWidget::eventFilter.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == txtPasswordOld)
            return txtPasswordOldKeyDown(key);
        if (watched == txtPasswordNew)
            return txtPasswordNewKeyDown(key);
        if (watched == txtConferma)
            return txtConfermaKeyDown(key);
    } else if (event->type() == QEvent::KeyRelease) {
        if (watched == txtPasswordOld)
            txtPasswordOldKeyUp();
        else if (watched == txtPasswordNew)
            txtPasswordNewKeyUp();
        else if (watched == txtConferma)
            txtConfermaKeyUp();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmCambiaPassword::applyOkRule() {
    // Blank is meant in text::isBlank's sense. Because the rule runs on every change and key
    // release, it also follows text that is pasted or cleared.
    cmdOK->setEnabled(!text::isBlank(txtPasswordOld->text()) && !text::isBlank(txtPasswordNew->text()) &&
                      !text::isBlank(txtConferma->text()));
}

void TfrmCambiaPassword::txtPasswordOldChange() {
    applyOkRule();
}
void TfrmCambiaPassword::txtPasswordNewChange() {
    applyOkRule();
}
void TfrmCambiaPassword::txtConfermaChange() {
    applyOkRule();
}
void TfrmCambiaPassword::txtPasswordOldKeyUp() {
    applyOkRule();
}
void TfrmCambiaPassword::txtPasswordNewKeyUp() {
    applyOkRule();
}
void TfrmCambiaPassword::txtConfermaKeyUp() {
    applyOkRule();
}

// Enter walks the three boxes in a ring; it never presses OK here.
bool TfrmCambiaPassword::txtPasswordOldKeyDown(QKeyEvent* key) {
    // Any other key returns false and reaches the box; Enter moves the focus on and is consumed.
    if (!isEnterKey(key->key()))
        return false;
    txtPasswordNew->setFocus(Qt::TabFocusReason);
    return true;
}

bool TfrmCambiaPassword::txtPasswordNewKeyDown(QKeyEvent* key) {
    if (!isEnterKey(key->key()))
        return false;
    txtConferma->setFocus(Qt::TabFocusReason);
    return true;
}

bool TfrmCambiaPassword::txtConfermaKeyDown(QKeyEvent* key) {
    if (!isEnterKey(key->key()))
        return false;
    txtPasswordOld->setFocus(Qt::TabFocusReason);
    return true;
}

void TfrmCambiaPassword::cmdOKClick() {
    // Failing to read the stored password, unlike a wrong password, is logged and ends with the
    // reinstall message, leaving every box as it is.
    const QString store = passwordcheck::storePath();
    bool match = false;
    QString cause;
    if (!matchesStoredPassword(store, lblMemory, txtPasswordOld->text(), &match, &cause)) {
        io::logFailure(cause);
        showMessage(this, MessageKind::Plain, kErroreModifica);
        return;
    }
    // A wrong old password clears only the old box and keeps the new ones typed.
    if (!match) {
        showMessage(this, MessageKind::Plain, kVecchiaErrata);
        wipeSecret(txtPasswordOld);
        txtPasswordOld->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Case counts here: the user must type the same thing twice.
    QString typedNew = text::trimmed(txtPasswordNew->text());
    QString typedAgain = text::trimmed(txtConferma->text());
    // Trimmed texts are compared, so "abc" and "abc " count as confirmed; both trimmed copies are
    // wiped right after.
    const bool confirmed = typedNew == typedAgain;
    text::wipe(typedNew);
    text::wipe(typedAgain);
    // A mismatch clears both new boxes, as kNonConfermata asks for both values again.
    if (!confirmed) {
        showMessage(this, MessageKind::Plain, kNonConfermata);
        wipeSecret(txtPasswordNew);
        wipeSecret(txtConferma);
        txtPasswordNew->setFocus(Qt::OtherFocusReason);
        return;
    }
    QString plain = passwordcheck::plainForm(txtPasswordNew->text());
    // A password the scrambler cannot hold (kNonAmmessa: at most 255 Latin characters) is refused
    // before anything is written, and both new boxes are cleared.
    if (!Crypt::fitsScrambler(plain)) {
        text::wipe(plain);
        showMessage(this, MessageKind::Plain, kNonAmmessa);
        wipeSecret(txtPasswordNew);
        wipeSecret(txtConferma);
        txtPasswordNew->setFocus(Qt::OtherFocusReason);
        return;
    }
    QString encoded = Crypt::EncodeText(plain);
    text::wipe(plain);
    // The scrambled value passes through lblMemory and is written trimmed. Each copy is wiped once
    // used, and so is the label, whether the write succeeds or not.
    lblMemory->setText(encoded);
    text::wipe(encoded);
    QString value = text::trimmed(lblMemory->text());
    const bool written = ini::writeValue(store, QStringLiteral("Accesso"), QStringLiteral("Valore"), value);
    text::wipe(value);
    wipeSecret(lblMemory);
    // On a failed write the dialog stays open with the boxes still filled, so OK can be pressed
    // again.
    if (!written) {
        showMessage(this, MessageKind::Plain, kErroreModifica);
        return;
    }
    showMessage(this, MessageKind::Plain, kCompletata);
    // Only a successful write closes the dialog; every failure above leaves it open.
    close();
}

void TfrmCambiaPassword::cmdEsciClick() {
    close();
}
