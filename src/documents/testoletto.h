#pragma once
// The text read from an attached scan, shown for correction before it goes into the article's Testo:
// in place of the card's text or after it, cut to what the field holds. The window only decides the
// new Testo; the attachment window puts it into the editor, and the user saves the card as usual.

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmTestoLetto : public QDialog {
    Q_OBJECT
public:
    // `fileName` the attachment read, `read` its text, `current` the card's Testo as it stands.
    TfrmTestoLetto(const QString& fileName, const QString& read, const QString& current, QWidget* parent);

    // After accept(): the new text of Testo.
    const QString& result() const { return m_result; }

    static const QString kCaption;
    static const QString kReplaceCut;
    static const QString kAppendCut;

public slots:
    void cmdSostituisciClick();
    void cmdAggiungiClick();

private:
    void txtTestoLettoChange();
    void choose(bool append);

    QString m_current;
    QString m_result;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_avviso = nullptr;
};
