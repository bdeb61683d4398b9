#pragma once
// The articles archive ("Schedario Articoli"): one card per article in the file of one year, whose
// path the year selector writes into the hidden label lblFile.

#include "recordeditor.h"

#include <QKeySequence>

class TfrmBibliografie : public RecordEditor {
    Q_OBJECT
public:
    explicit TfrmBibliografie(QWidget* parent = nullptr);
    // The text of lblFile without surrounding blanks.
    QString archivePath() const override;
    // Works on the archive of `year` from now on, as the year selector sets it: lblFile and caption.
    void openYear(const QString& year);
    // Opens the articles search (searchopening.cpp).
    void cmdTrovaClick() override;
    // Opens the help window on the articles topic, as the year selector does (helpopening.cpp).
    void cmdGuidaClick() override;

    // The card as the form stands, as one Italian citation: Autore, «Titolo», Testata, 5 marzo 2024.
    QString citationText() const;

    static const QString kTitleMissing;
    static const QString kCaptionOfYear; // followed by the year
    static const QKeySequence kCopiaCitazioneKey;

public slots:
    void btnSitoClick();
    // "Copia citazione": citationText() on the clipboard.
    void cmdCopiaCitazioneClick();
    // The imports of an author's or a source's name through a search window (searchopening.cpp).
    virtual void impAutoreClick();
    virtual void impTestataClick();

private:
    QLabel* m_lblFile;
};
