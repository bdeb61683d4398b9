#pragma once
// The sources search: finds cards of "Testate.pro". In mode "testate" a chosen card is recalled into
// the sources editor; in mode "bibliografie" the source's name goes into the article being edited.

#include "searchwindow.h"

class TfrmTrovaTestate : public SearchWindow {
    Q_OBJECT
public:
    explicit TfrmTrovaTestate(QWidget* owner = nullptr);

protected:
    bool deliver(const QString& mode, const QByteArray& card, qint64 number) override;
};
