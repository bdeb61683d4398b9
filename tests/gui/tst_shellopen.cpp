// Handing documents, folders, web addresses and mail links to the desktop.
#include "shell/shellopen.h"

#include <QTest>

// Data-driven checks that shellopen::targetOf turns a command string into the URL handed to the
// desktop, plus one check that TMisc::Open passes through the installed backend.
class TestShellOpen : public QObject {
    Q_OBJECT
private slots:
    // Surrounding quotes are stripped and a path becomes a local-file URL whether or not the file
    // exists; text without a scheme gets http.
    void targets_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QUrl>("target");
        QTest::newRow("quoted document with blanks") << QStringLiteral("\"/home/anna/Foliarium/Scheda Articolo.rtf\"")
                                                     << QUrl::fromLocalFile("/home/anna/Foliarium/Scheda Articolo.rtf");
        QTest::newRow("quoted folder") << QStringLiteral("\"/srv/Foliarium/Autore_12\"")
                                       << QUrl::fromLocalFile("/srv/Foliarium/Autore_12");
        QTest::newRow("quoted missing file")
            << QStringLiteral("\"/nowhere/Guida.pdf\"") << QUrl::fromLocalFile("/nowhere/Guida.pdf");
        QTest::newRow("web address") << QStringLiteral("https://www.example.it/articolo?id=3")
                                     << QUrl("https://www.example.it/articolo?id=3");
        QTest::newRow("web address without scheme")
            << QStringLiteral("www.example.it") << QUrl("http://www.example.it");
        QTest::newRow("quoted mail link")
            << QStringLiteral("\"mailto:redazione@example.it\"") << QUrl("mailto:redazione@example.it");
        QTest::newRow("mail link with no address") << QStringLiteral("\"mailto:\"") << QUrl("mailto:");
        // A scheme with nothing after it is compared against the same text parsed tolerantly.
        QTest::newRow("bare default address") << QStringLiteral("https://") << QUrl("https://", QUrl::TolerantMode);
    }
    void targets() {
        QFETCH(QString, command);
        QFETCH(QUrl, target);
        QCOMPARE(shellopen::targetOf(command), target);
    }

    // The site button hands bare addresses over as typed: a host with a port is a web address too,
    // not a scheme named after the host.
    void bareAddressesAreWebAddresses_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QUrl>("target");
        // QUrl alone would read "esempio.it" as a scheme and "8080/x" as the path, so these rows
        // require targetOf to prefix http instead.
        QTest::newRow("host and port") << QStringLiteral("esempio.it:8080/x") << QUrl("http://esempio.it:8080/x");
        QTest::newRow("host and port alone") << QStringLiteral("localhost:8080") << QUrl("http://localhost:8080");
        QTest::newRow("bare host") << QStringLiteral("localhost") << QUrl("http://localhost");
    }
    void bareAddressesAreWebAddresses() {
        QFETCH(QString, command);
        QFETCH(QUrl, target);
        QCOMPARE(shellopen::targetOf(command), target);
    }

    void openHandsTheCommandToTheBackend() {
        QStringList commands;
        QList<QUrl> targets;
        // The lambda records every call by reference into the two local lists, in place of
        // reaching the real desktop.
        shellopen::setBackend([&](const QString& c, const QUrl& t) {
            commands << c;
            targets << t;
        });
        TMisc::Open(QStringLiteral("\"/tmp/a b/Autori.xls\""));
        // Uninstalled before the lists go out of scope; otherwise any later Open would write
        // through dangling references.
        shellopen::setBackend(nullptr);
        QCOMPARE(commands, QStringList{QStringLiteral("\"/tmp/a b/Autori.xls\"")});
        // value(0) yields an empty QUrl when no call was recorded, so a missing call fails the
        // comparison instead of crashing.
        QCOMPARE(targets.value(0), QUrl::fromLocalFile("/tmp/a b/Autori.xls"));
    }
};

QTEST_MAIN(TestShellOpen)
#include "tst_shellopen.moc"
