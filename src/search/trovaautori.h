#pragma once
// The authors search: finds cards of "Autori.pro". In mode "autori" a chosen card is recalled into the
// authors editor; in mode "bibliografie" the author's name goes into the article being edited.

#include "searchwindow.h"

class TfrmTrovaAutori : public SearchWindow {
    Q_OBJECT
public:
    explicit TfrmTrovaAutori(QWidget* owner = nullptr);

protected:
    bool deliver(const QString& mode, const QByteArray& card, qint64 number) override;
};
