/*
 * Shows one card's earlier versions in a dialog that deletes itself on close, listed in the order
 * they are passed in. Each row gives the date, time and workstation of the save that replaced that
 * version, plus the card's opening. Row k of the list is m_versions[k], so the selected row's
 * index picks the version for both the read-only view below and Ripristina. Ripristina emits
 * restore with that version's card bytes and accepts; the view lists every design field the layout
 * knows, caption then value.
 */
#include "versionswindow.h"

#include "shell/conventions.h"
#include "shell/onscreen.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString TfrmVersioni::kTitle = QStringLiteral("Versioni precedenti della scheda");

namespace {

// Turns a field caption into a column title: "Nome testata:" becomes "Nome testata", and a caption
// without a final colon stays as it is.
QString withoutColon(const char* caption) {
    QString text = QString::fromUtf8(caption);
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

} // namespace

TfrmVersioni::TfrmVersioni(const CardLayout& layout, std::span<const EditorField> fields, qint64 number,
                           QList<cardhistory::Version> versions, QWidget* parent)
    : QDialog(parent), m_layout(layout), m_fields(fields), m_versions(std::move(versions)) {
    setObjectName(QStringLiteral("TfrmVersioni"));
    setWindowTitle(kTitle);
    setAccessibleName(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 560);
    keepOnScreen(this);

    auto* caption = new QLabel(
        QStringLiteral("Versioni precedenti della scheda %1, dalla più recente. Data, ora e postazione sono quelle "
                       "del salvataggio che ha sostituito la versione.")
            .arg(number),
        this);
    nameControl(caption, "lblVersioni", caption->text());
    caption->setWordWrap(true);

    m_list = new QTreeWidget(this);
    nameControl(m_list, "lstVersioni", QStringLiteral("Versioni precedenti"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The fourth column is titled after the design's first field, so the fields span must not be
    // empty.
    m_list->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Ora"), QStringLiteral("Postazione"),
                             withoutColon(m_fields.front().caption)});
    for (const cardhistory::Version& v : std::as_const(m_versions)) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(v.msecs);
        auto* item = new QTreeWidgetItem(m_list, {at.toString(QStringLiteral("dd/MM/yyyy")),
                                                  at.toString(QStringLiteral("HH:mm:ss")), v.workstation,
                                                  cardhistory::opening(m_layout, v.card)});
        // The workstation column's hint adds the user in parentheses when one was recorded, as
        // "workstation (user)"; otherwise it repeats the workstation.
        item->setToolTip(2, v.user.isEmpty() ? v.workstation : QStringLiteral("%1 (%2)").arg(v.workstation, v.user));
    }
    m_list->header()->setAccessibleName(QStringLiteral("Colonne delle versioni precedenti"));
    // Columns fit their contents, and the last one, the card's opening, takes the remaining width.
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);

    auto* contentCaption = new QLabel(QStringLiteral("Contenuto della versione selezionata:"), this);
    nameControl(contentCaption, "lblContenuto", contentCaption->text());
    m_view = new QPlainTextEdit(this);
    nameControl(m_view, "txtVersione", QStringLiteral("Contenuto della versione selezionata"));
    m_view->setReadOnly(true);
    m_view->setTabChangesFocus(true);
    contentCaption->setBuddy(m_view);

    m_ripristina = new QPushButton(QStringLiteral("Ripristina"), this);
    nameControl(m_ripristina, "cmdRipristina", QStringLiteral("Ripristina la versione selezionata"));
    m_ripristina->setToolTip(QStringLiteral("Riporta nella schermata la versione selezionata: per conservarla in "
                                            "archivio salvare la scheda."));
    // Only Chiudi is the default button, so Enter closes the window without touching the card on
    // screen.
    m_ripristina->setAutoDefault(false);
    auto* chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    nameControl(chiudi, "cmdChiudi", QStringLiteral("Chiudi"));
    chiudi->setToolTip(QStringLiteral("Chiude questa finestra senza modificare la scheda."));
    chiudi->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ripristina);
    buttons->addWidget(chiudi);
    auto* column = new QVBoxLayout(this);
    column->addWidget(caption);
    column->addWidget(m_list, 2);
    column->addWidget(contentCaption);
    column->addWidget(m_view, 3);
    column->addLayout(buttons);
    setTabOrder(m_list, m_view);
    setTabOrder(m_view, m_ripristina);
    setTabOrder(m_ripristina, chiudi);

    connect(m_list, &QTreeWidget::currentItemChanged, this, &TfrmVersioni::showSelected);
    connect(m_ripristina, &QPushButton::clicked, this, [this] {
        const int k = selected();
        // With no row selected there is nothing to restore; showSelected also keeps the button
        // disabled in that case.
        if (k < 0)
            return;
        emit restore(m_versions[k].card);
        accept();
    });
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);

    // Selecting row 0 fills the view at once through currentItemChanged. The explicit call below
    // covers an empty list, where no signal fires, leaving the view clear and Ripristina disabled.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    showSelected();
    m_list->setFocus(Qt::OtherFocusReason);
}

int TfrmVersioni::selected() const {
    QTreeWidgetItem* item = m_list->currentItem();
    // The list holds only top-level rows, so the row index matches the position in m_versions; -1
    // means no current row.
    return item ? m_list->indexOfTopLevelItem(item) : -1;
}

void TfrmVersioni::showSelected() {
    const int k = selected();
    m_ripristina->setEnabled(k >= 0);
    if (k < 0) {
        m_view->clear();
        return;
    }
    const QByteArray& card = m_versions[k].card;
    QString text;
    for (const EditorField& f : m_fields) {
        // Design fields the layout has no spec for are skipped rather than shown empty.
        const FieldSpec* field = m_layout.fieldByControl(QString::fromLatin1(f.control));
        if (!field)
            continue;
        QString value = fieldText(card, *field);
        // CR LF pairs become single LF breaks for the plain-text view.
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // A single-line field gives one line, as "Tiratura: 5000". A memo puts its caption on a
        // line of its own, then its text, then a blank line that parts it from the next field.
        text += QString::fromUtf8(f.caption) + (f.memo ? QStringLiteral("\n") : QStringLiteral(" ")) + value +
                QStringLiteral("\n");
        if (f.memo)
            text += QLatin1Char('\n');
    }
    m_view->setPlainText(text);
}
