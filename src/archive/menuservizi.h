#pragma once
// The year selector of the articles archive: proposes the current year and opens the articles editor
// on the file of the chosen year.

#include "shell/workwindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmMenuServizi : public WorkWindow {
    Q_OBJECT
public:
    explicit TfrmMenuServizi(QWidget* parent = nullptr);

    static const QString kFourDigits;

public slots:
    void btnApriPreventiviClick();
    void imgEsciClick();
    // The help window on the articles topic, the same as the articles editor's (helpopening.cpp).
    void imgGuidaClick();

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // txtAnnoPreventiviKeyDown: Enter moves to "Apri"; only digits and the editing keys pass.
    bool txtAnnoPreventiviKeyDown(QKeyEvent* key);
    // Text that arrives other than by typing (pasted, dropped) keeps only its digits.
    void keepDigits();

    QLineEdit* m_anno;
    QPushButton* m_apri;
    QLabel* m_memory;
};
