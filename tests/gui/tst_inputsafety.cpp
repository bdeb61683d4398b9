// Text from a card is not trusted: the site button opens web sites only, and the mail button only
// ever builds a mail link, whatever a card from a shared archive holds.

#include "editorhelpers.h"

#include "archive/links.h"

using namespace editortest;

namespace {
const QString kNotASite = QStringLiteral("Attenzione: l'indirizzo indicato non è un sito Internet.");
}

class TestInputSafety : public QObject {
    Q_OBJECT

private slots:
    // What the site button hands to the desktop for an address typed or stored in the box; an empty
    // `opens` means the warning and nothing opened.
    void siteButton_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opens");
        QTest::newRow("untouched default") << "https://"
                                           << "https://";
        QTest::newRow("https") << "https://www.esempio.it/pagina?a=1"
                               << "https://www.esempio.it/pagina?a=1";
        QTest::newRow("http, capitals") << "HTTP://Esempio.it"
                                        << "HTTP://Esempio.it";
        QTest::newRow("ftp") << "ftp://ftp.esempio.it/pub"
                             << "ftp://ftp.esempio.it/pub";
        QTest::newRow("bare address") << "www.esempio.it"
                                      << "www.esempio.it";
        QTest::newRow("bare address with a page") << "www.esempio.it/la pagina"
                                                  << "www.esempio.it/la pagina";
        QTest::newRow("bare address with a port") << "esempio.it:8080/x"
                                                  << "esempio.it:8080/x";
        QTest::newRow("bare host") << "localhost"
                                   << "localhost";
        QTest::newRow("bare host and port") << "localhost:8080"
                                            << "localhost:8080";
        QTest::newRow("blank in the host") << "https://www.esem pio.it/"
                                           << "https://www.esem pio.it/";
        QTest::newRow("bare, blank in the host") << "www.esem pio.it"
                                                 << "www.esem pio.it";
        QTest::newRow("user before the host") << "ftp://anna@ftp.esempio.it"
                                              << "ftp://anna@ftp.esempio.it";
        QTest::newRow("web scheme without slashes") << "http:/etc/passwd"
                                                    << "";
        QTest::newRow("starts with a dot") << ".bashrc"
                                           << "";
        QTest::newRow("user but no host") << "http://anna@/etc"
                                          << "";
        QTest::newRow("absolute path") << "/usr/bin/xterm"
                                       << "";
        QTest::newRow("home folder") << "~/.bashrc"
                                     << "";
        QTest::newRow("relative path") << "./script.sh"
                                       << "";
        QTest::newRow("file scheme") << "file:///etc/passwd"
                                     << "";
        QTest::newRow("file scheme, capitals") << "FILE:/etc/passwd"
                                               << "";
        QTest::newRow("another scheme") << "smb://server/share"
                                        << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("mail link") << "mailto:a@b.it"
                                   << "";
        QTest::newRow("web scheme without a host") << "http:///etc/passwd"
                                                   << "";
        QTest::newRow("only the scheme") << "http://"
                                         << "";
        QTest::newRow("quoted path") << "\"/usr/bin/xterm\""
                                     << "";
    }
    void siteButton() {
        QFETCH(QString, address);
        QFETCH(QString, opens);
        ProgramFixture f;
        QWidget* editor = longLived().testate;
        QVERIFY(enter(editor));
        // The box holds what a card stored (a recalled card can hold anything the file holds).
        static_cast<RecordEditor*>(editor)->setFieldText(QStringLiteral("txtSito"), address);
        click(editor, "btnSito");
        if (opens.isEmpty()) {
            QCOMPARE(f.opened.commands, QStringList());
            QCOMPARE(f.messages.count(), 1);
            QCOMPARE(f.messages.last().kind, MessageKind::Warning);
            QCOMPARE(f.messages.last().text, kNotASite);
            QCOMPARE(textOf(editor, QStringLiteral("txtSito")), address); // the box is left as it was
        } else {
            QCOMPARE(f.opened.commands, QStringList{opens});
            QCOMPARE(f.messages.count(), 0);
            // The desktop is asked for a web address, never a local file.
            const QString scheme = f.opened.targets.last().scheme();
            QVERIFY2(scheme == "http" || scheme == "https" || scheme == "ftp", qPrintable(scheme));
        }
    }

    // The articles editor's site button follows the same rule.
    void articlesSiteButton() {
        ProgramFixture f;
        QVERIFY(enterYear(QStringLiteral("2024")));
        QWidget* editor = longLived().bibliografie;
        static_cast<RecordEditor*>(editor)->setFieldText(QStringLiteral("txtSito"), QStringLiteral("file:/etc"));
        click(editor, "btnSito");
        QCOMPARE(f.opened.commands, QStringList());
        QCOMPARE(f.messages.last().text, kNotASite);
    }

    // Whatever the e-mail box holds, the desktop is asked to open a mail link.
    void mailButton_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("address") << "redazione@esempio.it";
        QTest::newRow("empty") << "";
        QTest::newRow("a quote closing the link early") << "a@b.it\" \"/usr/bin/xterm";
        QTest::newRow("a path") << "/usr/bin/xterm";
        QTest::newRow("a quoted path") << "\"/usr/bin/xterm\"";
        QTest::newRow("another scheme") << "file:///etc/passwd";
    }
    void mailButton() {
        QFETCH(QString, address);
        ProgramFixture f;
        QWidget* editor = longLived().testate;
        QVERIFY(enter(editor));
        static_cast<RecordEditor*>(editor)->setFieldText(QStringLiteral("txtEmail"), address);
        click(editor, "btnEmail");
        QCOMPARE(f.opened.targets.size(), 1);
        QCOMPARE(f.opened.targets.last().scheme(), QStringLiteral("mailto"));
        QVERIFY(f.opened.commands.last().startsWith(QStringLiteral("\"mailto:")));
        QCOMPARE(f.opened.commands.last().count(QLatin1Char('"')), 2);
    }

    // The mail link carries the address alone: a query stored in the box (which some mail programs
    // take as an order to attach a file) or a fragment never reaches the desktop.
    void mailButtonPassesTheAddressOnly_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("link");
        QTest::newRow("plain") << "redazione@esempio.it"
                               << "\"mailto:redazione@esempio.it\"";
        QTest::newRow("attachment query") << "redazione@esempio.it?attach=/etc/passwd"
                                          << "\"mailto:redazione@esempio.it\"";
        QTest::newRow("headers query") << "a@b.it?subject=x&body=y&attachment=file:///etc/passwd"
                                       << "\"mailto:a@b.it\"";
        QTest::newRow("escaped question mark") << "a@b.it%3Fattach=/etc/passwd"
                                               << "\"mailto:a@b.it\"";
        QTest::newRow("fragment") << "a@b.it#x"
                                  << "\"mailto:a@b.it\"";
        QTest::newRow("only a query") << "?attach=/etc/passwd"
                                      << "\"mailto:\"";
    }
    void mailButtonPassesTheAddressOnly() {
        QFETCH(QString, address);
        QFETCH(QString, link);
        ProgramFixture f;
        QWidget* editor = longLived().testate;
        QVERIFY(enter(editor));
        static_cast<RecordEditor*>(editor)->setFieldText(QStringLiteral("txtEmail"), address);
        click(editor, "btnEmail");
        QCOMPARE(f.opened.commands, QStringList{link});
        QCOMPARE(f.opened.targets.last().query(), QString());
        QCOMPARE(f.opened.targets.last().scheme(), QStringLiteral("mailto"));
    }
};

QTEST_MAIN(TestInputSafety)
#include "tst_inputsafety.moc"
