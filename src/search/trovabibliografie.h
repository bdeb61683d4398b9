#pragma once
// The articles search: finds cards of the year open in the articles editor (its lblFile). In mode
// "bibliografie" a chosen card is recalled into the articles editor.

#include "searchwindow.h"

class TfrmTrovaBibliografie : public SearchWindow {
    Q_OBJECT
public:
    explicit TfrmTrovaBibliografie(QWidget* owner = nullptr);
    // The articles editor's lblFile, trimmed.
    QString archivePath() const override;
    // The selected lines' cards, one Italian citation per line; empty with the cause in `error` when
    // the archive cannot be read.
    QString selectedCitations(QString* error) const;

public slots:
    // "Copia citazione" (context menu and Ctrl+Shift+C on the list): selectedCitations() on the
    // clipboard.
    void copiaCitazione();

protected:
    bool deliver(const QString& mode, const QByteArray& card, qint64 number) override;
};
