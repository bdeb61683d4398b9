// The system's print dialog as the reports open it: the page range it offers runs from the report's
// first page to its last, never from a page 0 that does not exist.
#include "support/modal.h"

#include "report/printdialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTest>

class TestPrintDialog : public QObject {
    Q_OBJECT

private slots:
    void pageRange_data() {
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("lastPage");
        QTest::newRow("one page") << 1 << 1;
        QTest::newRow("seven pages") << 7 << 7;
        QTest::newRow("nothing to print") << 0 << 1;
    }
    void pageRange() {
        QFETCH(int, pageCount);
        QFETCH(int, lastPage);
        QPrinter printer;
        printer.setDocName(QStringLiteral("Riepilogo"));
        int minPage = -1, maxPage = -1, fromMin = -1, fromMax = -1, toMin = -1, toMax = -1;
        bool pageRangeOffered = false;
        NextModal modal([&](QWidget* w) {
            auto* dialog = qobject_cast<QPrintDialog*>(w);
            if (!dialog)
                return;
            minPage = dialog->minPage();
            maxPage = dialog->maxPage();
            pageRangeOffered = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
            // The two boxes the user types the range into.
            if (auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"))) {
                fromMin = from->minimum();
                fromMax = from->maximum();
            }
            if (auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"))) {
                toMin = to->minimum();
                toMax = to->maximum();
            }
        });
        const bool printed = printdialog::systemDialog(printer, pageCount, nullptr);
        QVERIFY(modal.seen());
        QVERIFY(!printed); // closed without printing
        QVERIFY(pageRangeOffered);
        QCOMPARE(minPage, 1);
        QCOMPARE(maxPage, lastPage);
        QCOMPARE(fromMin, 1);
        QCOMPARE(fromMax, lastPage);
        QCOMPARE(toMin, 1);
        QCOMPARE(toMax, lastPage);
    }
};

QTEST_MAIN(TestPrintDialog)
#include "tst_printdialog.moc"
