// The real file-open dialog behind the seam: the title and the one entry as given, and an entry
// "*.*" that still shows the files without an extension.
#include "shell/filedialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestFileDialog : public QObject {
    Q_OBJECT
private slots:
    void allFilesEntry() {
        QTemporaryDir dir;
        for (const char* name : {"LEGGIMI", "relazione.pdf"}) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QWidget owner;
        owner.show();
        QString title, entry;
        QStringList shown;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Closed however the checks end, so the test never waits on it.
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            title = dialog->windowTitle();
            entry = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
            auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
            QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 2);
            for (int row = 0; row < 2; ++row)
                shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
        });
        const QString chosen = chooseFile(&owner, {QStringLiteral("Selezionare il file da allegare:"),
                                                   QStringLiteral("Tutti i file (*.*)"), dir.path()});
        QVERIFY(chosen.isEmpty());
        QCOMPARE(title, QStringLiteral("Selezionare il file da allegare:"));
        QCOMPARE(entry, QStringLiteral("Tutti i file (*.*)"));
        shown.sort();
        QCOMPARE(shown, QStringList({"LEGGIMI", "relazione.pdf"}));
    }
};

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
