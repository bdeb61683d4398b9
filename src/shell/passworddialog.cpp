#include "passworddialog.h"

#include "picture.h"

#include <QCloseEvent>
#include <QPainter>
#include <QShowEvent>

PasswordDialog::PasswordDialog(const char* objectName, const QString& caption, QSize size, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    setAccessibleName(caption.trimmed());
    setFixedSize(size);
}

void PasswordDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void PasswordDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    FormClose();
}

void PasswordDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSteelBlueGradient(p, rect());
}
