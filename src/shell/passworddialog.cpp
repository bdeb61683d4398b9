/*
 * The shared frame of the password windows and their password check. The constructor makes a
 * fixed-size dialog with only a title bar. The show and close events forward to FormShow and
 * FormClose, and paintEvent fills the steel-blue gradient. matchesStoredPassword passes the stored
 * value through a scratch label, and the wipeSecret overloads empty a label or box and overwrite
 * the copy of its text.
 */
#include "passworddialog.h"

#include "picture.h"

#include "core/passwordcheck.h"
#include "core/scrambler.h"
#include "core/text.h"
#include "onscreen.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>

PasswordDialog::PasswordDialog(const char* objectName, const QString& caption, QSize size, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    setAccessibleName(caption.trimmed());
    setFixedSize(size);
    keepOnScreen(this);
}

void PasswordDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows, which come from the window system (such as a restore), skip FormShow;
    // only a show made by the program moves the focus.
    if (!event->spontaneous())
        FormShow();
}

void PasswordDialog::closeEvent(QCloseEvent* event) {
    // A close is always accepted before FormClose runs, so a subclass cannot refuse it here.
    event->accept();
    FormClose();
}

void PasswordDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSteelBlueGradient(p, rect());
}

bool matchesStoredPassword(const QString& store, QLabel* scratch, const QString& typed, bool* match, QString* error) {
    *match = false;
    scratch->setText(passwordcheck::readStoredValue(store));
    QString decoded;
    QString cause;
    const bool readable = Crypt::DecodeText(scratch->text(), decoded, &cause);
    // The decoded text replaces the raw value in the label, and the local copy is overwritten at
    // once.
    scratch->setText(decoded);
    text::wipe(decoded);
    if (!readable) {
        // On failure the label is emptied before the error is built, so no partly decoded value is
        // left in it.
        wipeSecret(scratch);
        *error = store + QStringLiteral(": ") + cause;
        return false;
    }
    *match = passwordcheck::matchesStored(scratch->text(), typed);
    // The label is emptied whether or not the password matched.
    wipeSecret(scratch);
    return true;
}

void wipeSecret(QLabel* label) {
    QString held = label->text();
    label->clear();
    text::wipe(held);
}

void wipeSecret(QLineEdit* box) {
    QString held = box->text();
    box->clear();
    text::wipe(held);
}
