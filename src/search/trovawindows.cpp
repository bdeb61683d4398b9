// The three search windows: what each one searches and where a chosen card goes.

#include "archive/autori.h"
#include "archive/bibliografie.h"
#include "archive/testate.h"
#include "core/cardlayout.h"
#include "shell/navigation.h"
#include "trovaautori.h"
#include "trovabibliografie.h"
#include "trovatestate.h"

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

TfrmTrovaBibliografie::TfrmTrovaBibliografie(QWidget* owner) : SearchWindow(kTrovaBibliografie, owner) {}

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
