#pragma once
// The authors archive: one card per author in "Autori.pro".

#include "recordeditor.h"

class TfrmAutori : public RecordEditor {
    Q_OBJECT
public:
    explicit TfrmAutori(QWidget* parent = nullptr);
    QString archivePath() const override;
    // Opens the authors search (searchopening.cpp).
    void cmdTrovaClick() override;
    // Opens the help window on this editor's topic (helpopening.cpp).
    void cmdGuidaClick() override;

    static const QString kNameMissing;
};
