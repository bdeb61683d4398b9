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

protected:
    bool deliver(const QString& mode, const QByteArray& card, qint64 number) override;
};
