#pragma once
// The RTF dialog: "Esporta e stampa" writes the card on screen in the editor named by the memory
// label into its record sheet in the program folder and offers to open it; "Annulla" writes nothing.

#include <QDialog>

class QLabel;
class RecordEditor;
struct SheetTable;

class TfrmCreaRTF : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCreaRTF(QWidget* owner);

    // The memory label: "autori", "testate" or "bibliografie", the kind of sheet.
    void setMemory(const QString& word);

    static const QString kQuestion;
    static const QString kDone;
    static const QString kFailure;

public slots:
    void btnAnnullaClick();
    void btnStampaClick();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_lblMemory = nullptr;
};

// Writes the sheet of `table` from the editor's controls as they stand: asks first, reports a failure,
// offers to open the finished document.
void writeRecordSheet(QWidget* parent, const SheetTable& table, const RecordEditor& editor);
