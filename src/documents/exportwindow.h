#pragma once
// The workbook export windows: every card of an archive in a grid, some columns open to typing, and
// a command that writes the grid into the archive's workbook in the program folder and offers to
// open it. The three windows are this one window driven by their archive's export table.

#include "core/exporttable.h"
#include "shell/help.h"

#include <QDialog>
#include <QTableView>

class ExportGridModel;
class CommandKeys;
class HoverHints;
class QComboBox;
class QLabel;
class RecordEditor;

// The grid, with a way to take in a cell that is still being typed.
class ExportGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    // Ends the edit of the current cell, keeping what was typed.
    void commitCurrentEdit();
};

class ExportWindow : public QDialog {
    Q_OBJECT
public:
    // `editor` owns the window and names the archive read (the articles editor's lblFile).
    ExportWindow(const ExportTable& table, HelpTopic help, RecordEditor* editor);

    const ExportTable& table() const { return m_table; }
    RecordEditor* editor() const { return m_editor; }
    ExportGridModel* model() const { return m_model; }
    // The workbook written: its fixed name in the program folder.
    QString workbookPath() const;

    static const QString kReady;
    static const QString kQuestion;
    static const QString kDone;
    static const QString kFailure;

public slots:
    void cmdEsportaClick();
    void cmdGuidaClick();
    void cmdEsciClick();

protected:
    void FormShow();
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();

    const ExportTable& m_table;
    HelpTopic m_help;
    RecordEditor* m_editor;
    ExportGridModel* m_model = nullptr;
    ExportGrid* m_grid = nullptr;
    QLabel* m_panInfo = nullptr;
    HoverHints* m_hints = nullptr;
    CommandKeys* m_keys = nullptr;
    // Every card of the archive is in the grid: only then may "Esporta" write the workbook.
    bool m_archiveRead = false;
};

class TfrmExpAutori : public ExportWindow {
    Q_OBJECT
public:
    explicit TfrmExpAutori(RecordEditor* editor) : ExportWindow(kExpAutori, HelpTopic::ExpAutori, editor) {}
};

class TfrmExpTestate : public ExportWindow {
    Q_OBJECT
public:
    explicit TfrmExpTestate(RecordEditor* editor) : ExportWindow(kExpTestate, HelpTopic::ExpTestate, editor) {}
};

// The articles' window also writes the year's articles as citations (RIS, CSL-JSON, BibTeX) to a file
// the user names in a save dialog: a format list and a command beside the workbook's.
class TfrmExpBibliografie : public ExportWindow {
    Q_OBJECT
public:
    explicit TfrmExpBibliografie(RecordEditor* editor);

    static const QString kCitationsDone; // followed by the file's path
    static const QString kCitationsFailed;
    static const QString kCitationsTitle; // the save dialog's title

public slots:
    void cmdCitazioniClick();

private:
    QComboBox* m_cboCitazioni = nullptr;
};

// The export window of an editor (by the editor's archive), not yet shown.
ExportWindow* createExportWindow(RecordEditor* editor);
