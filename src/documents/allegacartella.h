#pragma once
// The attachments of an article or source card: three slots, each a file copied into the program's
// attachments folder and a description. The window works on the editor's hidden slot labels and hands
// them back on "Applica e chiudi"; the card changes in the archive only when the user saves it.

#include <QDialog>
#include <QString>

#include <array>

class PictureButton;
class QLabel;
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

    // How long a copy runs before its progress is shown, in milliseconds (tests: 0).
    static void setProgressDelay(int milliseconds);

public slots:
    void txtFileChange(int slot);
    void btnSfogliaClick(int slot);
    void btnApriClick(int slot);
    void imgCancellaClick(int slot);
    void btnApplicaClick();
    void btnAnnullaClick();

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

    std::array<Slot, kSlots> m_slots;
    QLabel* m_lblMemory = nullptr;
};
