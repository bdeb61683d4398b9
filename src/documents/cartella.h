#pragma once
// The folder of an author's card: "Apri cartella" creates the folder named after the card's number in
// the program folder when it is missing and shows it in the desktop's file manager.

#include <QDialog>
#include <QString>

class QLabel;

class TfrmCartella : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCartella(QWidget* owner);

    // The card's number, as the authors editor's position label shows it.
    void setCardNumber(const QString& number);

    static const QString kCaption;

public slots:
    void btnApriCartellaClick();
    void btnChiudiClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_lblMemory = nullptr;
};
