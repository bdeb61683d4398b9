#pragma once
// A search window: ten criterion boxes over the fields of one archive, "Cerca" lists every card that
// holds what was typed, and the result panel offers a find-in-list and the recall of a listed card.
// The three search windows are this one window driven by their archive's search table.

#include "core/search.h"
#include "core/searchtable.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordList;
namespace report {
class Report;
}

class SearchWindow : public QDialog {
    Q_OBJECT
public:
    SearchWindow(const SearchTable& table, QWidget* owner);
    ~SearchWindow() override;

    const SearchTable& table() const { return m_table; }
    // The archive file the window searches.
    virtual QString archivePath() const;
    // The trimmed text of lblMemory: what a double-click on a line does.
    QString mode() const;
    void setMode(const QString& mode);

    static const QString kArchiveFailure;
    static const QString kEmptyList;
    static const QString kWaiting;
    static const QString kPrintFailure;
    static QString yearWaiting(int year, int index, int count);
    static QString countMessage(qsizetype lines);
    // The instruction lines of the criteria panel (lblRigo04-06) under each rule.
    static QStringList instructions(SearchRule rule, bool wordForms = true);

    // The rule the window searches with: the extended one while chkRicercaEstesa is checked.
    SearchRule rule() const;
    // The notices of a search over several years: the files left out and those read up to their last
    // whole card.
    static QString yearNotices(const QList<YearProblem>& problems);

public slots:
    void btnCercaClick();
    void btnAnnullaClick();
    void btnChiudiClick();
    void btnTrovaClick();
    void btnStampaClick();
    void lstRecordsDblClick();

protected:
    // Hands a chosen card over for the window's mode; false when the mode takes nothing.
    virtual bool deliver(const QString& mode, const QByteArray& card, qint64 number) = 0;
    // The year of the card being delivered when the list came from several years; 0 otherwise.
    int recallYear() const { return m_recallYear; }

    void FormShow();
    void btnCercaMouseDown();
    void FormClose();

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCriteria();
    void buildYears();
    // The cards of a search over every year (or the years typed), with their notices. The waiting
    // line names each year as it is read and "Interrompi" takes the place of "Cerca"; false when the
    // user stopped the search.
    bool searchEveryYear(const QStringList& keys, std::vector<FoundCard>& found);
    void showExcerptOfSelection();
    // Shows the choice in the instruction lines and remembers it for the next windows.
    void extendedToggled(bool on);
    void showInstructions();
    void buildResults();
    QFrame* addPanel(const char* name, const QString& accessibleName);
    QLabel* addLabel(QWidget* panel, const char* name, const QString& text, int x, int y, int width, int height);
    QPushButton* addButton(QWidget* panel, const char* name, const QString& caption, int x, int y, int width);

    const SearchTable& m_table;
    QFrame* m_panAvvio = nullptr;
    QFrame* m_panContainer = nullptr;
    QList<QLineEdit*> m_boxes;
    QCheckBox* m_chkEstesa = nullptr;
    QCheckBox* m_chkTuttiGliAnni = nullptr; // articles only
    QLineEdit* m_txtDalAnno = nullptr;
    QLineEdit* m_txtAlAnno = nullptr;
    QLabel* m_lblStato = nullptr;  // the excerpt of the selected line
    QLabel* m_lblAvvisi = nullptr; // the year files left out or cut short
    int m_recallYear = 0;
    QPushButton* m_btnInterrompi = nullptr; // stops a search over every year
    QPushButton* m_btnAnnulla = nullptr;
    bool m_stopYears = false;
    QList<QLabel*> m_instructions; // lblRigo04-06
    QLabel* m_lblAttendere = nullptr;
    QLabel* m_lblConta = nullptr;
    QLabel* m_lblMemory = nullptr;
    QLabel* m_lblTrovate = nullptr;
    QLineEdit* m_txtTrova = nullptr;
    QPushButton* m_btnCerca = nullptr;
    RecordList* m_lstRecords = nullptr;
    QString m_lastKey; // the key of the last "Trova", already folded
    bool m_closing = false;
    // The printed summary's definition, the window's own copy.
    std::unique_ptr<report::Report> m_report;
};
