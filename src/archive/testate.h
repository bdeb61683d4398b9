#pragma once
// The sources archive ("Giornali e Riviste"): one card per newspaper or magazine in "Testate.pro".

#include "recordeditor.h"

class TfrmTestate : public RecordEditor {
    Q_OBJECT
public:
    explicit TfrmTestate(QWidget* parent = nullptr);
    QString archivePath() const override;
    // Opens the sources search (searchopening.cpp).
    void cmdTrovaClick() override;
    // Opens the help window on this editor's topic (helpopening.cpp).
    void cmdGuidaClick() override;

    static const QString kNameMissing;

public slots:
    void btnSitoClick();
    void btnEmailClick();
};
