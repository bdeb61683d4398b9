#include "workwindow.h"

#include <QCloseEvent>
#include <QGridLayout>

WorkWindow::WorkWindow(const QString& caption, QWidget* parent) : QWidget(parent) {
    setWindowTitle(caption);
    setAccessibleName(caption.trimmed());
    // A title that changes (the articles editor names its year) is what a screen reader announces.
    connect(this, &QWidget::windowTitleChanged, this,
            [this](const QString& title) { setAccessibleName(title.trimmed()); });
    resize(1016, 713);
    setWindowState(Qt::WindowMaximized);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("shpContainer"));
    m_panel->setFixedSize(995, 692);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_panel, 0, 0, Qt::AlignCenter);
}

void WorkWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    FormClose();
}

void WorkWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}
