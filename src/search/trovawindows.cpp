// The three search windows: what each one searches and where a chosen card goes.

#include "archive/autori.h"
#include "archive/bibliografie.h"
#include "archive/testate.h"
#include "core/cardlayout.h"
#include "core/citation.h"
#include "core/programfolder.h"
#include "recordlist.h"
#include "shell/clipboard.h"
#include "shell/messages.h"
#include "shell/navigation.h"
#include "trovaautori.h"
#include "trovabibliografie.h"
#include "trovatestate.h"

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>

#include <algorithm>

namespace {

TfrmAutori* autori() {
    return qobject_cast<TfrmAutori*>(longLived().autori);
}
TfrmTestate* testate() {
    return qobject_cast<TfrmTestate*>(longLived().testate);
}
TfrmBibliografie* bibliografie() {
    return qobject_cast<TfrmBibliografie*>(longLived().bibliografie);
}

// The name field of a card, as stored (trailing blanks kept).
QString storedName(const QByteArray& card, const CardLayout& layout, const char* field) {
    const FieldSpec* f = layout.field(QString::fromLatin1(field));
    return f ? fieldText(card, *f) : QString();
}

} // namespace

TfrmTrovaAutori::TfrmTrovaAutori(QWidget* owner) : SearchWindow(kTrovaAutori, owner) {}

bool TfrmTrovaAutori::deliver(const QString& mode, const QByteArray& card, qint64 number) {
    if (mode == QLatin1String("autori")) {
        if (TfrmAutori* editor = autori()) {
            editor->showCard(card, number);
            return true;
        }
    } else if (mode == QLatin1String("bibliografie")) {
        if (TfrmBibliografie* editor = bibliografie()) {
            editor->setFieldText(QStringLiteral("txtAutore"), storedName(card, kAutore, "Autore"));
            return true;
        }
    }
    return false;
}

TfrmTrovaTestate::TfrmTrovaTestate(QWidget* owner) : SearchWindow(kTrovaTestate, owner) {}

bool TfrmTrovaTestate::deliver(const QString& mode, const QByteArray& card, qint64 number) {
    if (mode == QLatin1String("testate")) {
        if (TfrmTestate* editor = testate()) {
            editor->showCard(card, number);
            return true;
        }
    } else if (mode == QLatin1String("bibliografie")) {
        if (TfrmBibliografie* editor = bibliografie()) {
            editor->setFieldText(QStringLiteral("txtTestata"), storedName(card, kTestata, "Testata"));
            return true;
        }
    }
    return false;
}

TfrmTrovaBibliografie::TfrmTrovaBibliografie(QWidget* owner) : SearchWindow(kTrovaBibliografie, owner) {
    // "Copia citazione" on the result list: its context menu and the editor's shortcut. Several lines
    // may be selected (Shift and Ctrl with a click) for one citation each; a plain click or a
    // double-click still chooses one line.
    RecordList* list = findChild<RecordList*>(QStringLiteral("lstRecords"));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* action = new QAction(QStringLiteral("Copia citazione"), list);
    action->setObjectName(QStringLiteral("actCopiaCitazione"));
    action->setShortcut(TfrmBibliografie::kCopiaCitazioneKey);
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, &TfrmTrovaBibliografie::copiaCitazione);
    list->addAction(action);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QString TfrmTrovaBibliografie::selectedCitations(QString* error) const {
    const RecordList* list = findChild<RecordList*>(QStringLiteral("lstRecords"));
    QStringList lines;
    QList<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end()); // in the list's order, however they were picked
    for (int row : rows) {
        QByteArray card;
        const qint64 number = list->listing()->cardNumber(row);
        // A line of a search over several years names its own year's archive.
        const int year = list->listing()->cardYear(row);
        const QString path = year ? programFile(yearArchiveName(year)) : archivePath();
        if (!readCardAt(path, kArticolo, number, card, OpenMode::ReadExisting, error))
            return {};
        lines << citation::italianCitation(citation::articleOf(card.constData(), year, number));
    }
    return lines.join(QLatin1Char('\n'));
}

void TfrmTrovaBibliografie::copiaCitazione() {
    QString cause;
    const QString text = selectedCitations(&cause);
    if (!cause.isEmpty()) {
        qWarning("Copia citazione: %s", qPrintable(cause));
        showMessage(this, MessageKind::Plain, kArchiveFailure);
        return;
    }
    if (!text.isEmpty())
        clipboard::putText(text);
}

QString TfrmTrovaBibliografie::archivePath() const {
    const TfrmBibliografie* editor = bibliografie();
    return editor ? editor->archivePath() : QString();
}

bool TfrmTrovaBibliografie::deliver(const QString& mode, const QByteArray& card, qint64 number) {
    if (mode == QLatin1String("bibliografie")) {
        if (TfrmBibliografie* editor = bibliografie()) {
            if (recallYear() != 0) // a card of another year: the editor moves to that year first
                editor->openYear(yearText(recallYear()));
            editor->showCard(card, number);
            return true;
        }
    }
    return false;
}
