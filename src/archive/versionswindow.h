#pragma once
// "Versioni precedenti della scheda": the earlier versions of the card an editor shows, newest first,
// each with the date, time and workstation of the save that replaced it and the start of its first
// field. The selected version's fields show below, read-only; "Ripristina" hands it to the editor,
// which puts it into the form (the user then saves it as usual), "Chiudi" closes the window.

#include "core/cardhistory.h"
#include "recordeditor.h"

#include <QDialog>

#include <span>

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class TfrmVersioni : public QDialog {
    Q_OBJECT
public:
    TfrmVersioni(const CardLayout& layout, std::span<const EditorField> fields, qint64 number,
                 QList<cardhistory::Version> versions, QWidget* parent);

    static const QString kTitle;
    // The version shown (0-based, newest first), -1 when none is selected.
    int selected() const;

signals:
    void restore(const QByteArray& card);

private:
    void showSelected();
    const CardLayout& m_layout;
    std::span<const EditorField> m_fields;
    QList<cardhistory::Version> m_versions;
    QTreeWidget* m_list = nullptr;
    QPlainTextEdit* m_view = nullptr;
    QPushButton* m_ripristina = nullptr;
};
