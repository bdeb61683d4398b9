#pragma once
// The attachments of an article or source card: three slots, each a file copied into the program's
// attachments folder and a description. The window works on the editor's hidden slot labels and hands
// them back on "Applica e chiudi"; the card changes in the archive only when the user saves it.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>

class PictureButton;
class QLabel;
class QMenu;
class QProgressDialog;
class TfrmTestoLetto;
namespace ocr {
class Reader;
}
class QLineEdit;
class QPushButton;

class TfrmAllegaCartella : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSlots = 3;

    explicit TfrmAllegaCartella(QWidget* owner);

    // The role word: "bibliografie" or "testate", the editor that receives the slots.
    void setRole(const QString& role);
    // Fills one slot (0-based) as the window opens.
    void setSlot(int slot, const QString& fileName, const QString& description);

    static const QString kCaption;
    static const QString kDialogTitle;
    static const QString kDialogFilter;
    static const QString kOverwriteQuestion;
    static const QString kCopyFailure;
    static const QString kCopyProgress;
    // "Leggi testo": the text of an attached scan read into the article's Testo.
    static const QString kReadFailure;  // %1 the file, %2 the cause
    static const QString kNothingRead;  // %1 the file
    static const QString kReadProgress; // %1 the file
    static const QString kReadPage;     // %1 the file, %2 the page, %3 the pages

    // How long a copy runs before its progress is shown, in milliseconds (tests: 0).
    static void setProgressDelay(int milliseconds);

public slots:
    void txtFileChange(int slot);
    void btnSfogliaClick(int slot);
    void btnApriClick(int slot);
    void imgCancellaClick(int slot);
    void btnApplicaClick();
    void btnAnnullaClick();
    // Reads the text of the attached scan (the only one, or the one chosen from its menu).
    void cmdLeggiTestoClick();
    void leggiTesto(int slot);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Slot {
        QLineEdit* file = nullptr;
        PictureButton* cancella = nullptr;
        QPushButton* sfoglia = nullptr;
        QPushButton* apri = nullptr;
        QLineEdit* desc = nullptr;
    };
    void buildSlot(QWidget* panel, int slot);
    QPushButton* addButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry);
    // Copies `source` into the attachments folder as `name`; false when nothing should be named.
    bool copyIntoFolder(const QString& source, const QString& name);
    // The slots whose file can be read into text.
    QList<int> readableSlots() const;
    void readingProgress(int page, int pages);
    void readingFinished(bool ok);
    void readingCancelled();

    std::array<Slot, kSlots> m_slots;
    QLabel* m_lblMemory = nullptr;
    QPushButton* m_leggi = nullptr;
    QPointer<QMenu> m_menuLeggi;
    ocr::Reader* m_reader = nullptr;
    QPointer<QProgressDialog> m_progressLeggi;
    QString m_reading; // the name of the file being read
};
