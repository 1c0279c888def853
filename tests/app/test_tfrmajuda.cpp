// The help window: the operator's guide and the support wiki address from Balanca.ini.
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "app/tfrmajuda.h"
#include "data/inifile.h"

namespace {

// Writes the text to a Balanca.ini in one temporary directory, truncating it on each call, and
// loads it. A load error stops the whole run through qFatal, and an empty text gives an empty
// file.
qx::IniFile iniCom(const QString& texto) {
    // Static, so the directory outlives each returned IniFile; every call overwrites the same
    // file.
    static QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("Balanca.ini"));
    QFile f(caminho);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(texto.toUtf8());
    f.close();
    qx::IniFile ini;
    if (const auto lido = ini.load(caminho); !lido) qFatal("%s", qPrintable(lido.erro()));
    return ini;
}

}  // namespace

class TestTfrmAjuda : public QObject {
    Q_OBJECT

private slots:
    // Registers the qxbalanca resources that the guide text is read from.
    void initTestCase() { Q_INIT_RESOURCE(qxbalanca); }

    void guiaDoOperador() {
        // An empty ini is enough: the guide's sections come from the resources, not from the
        // configuration.
        TfrmAjuda frm(iniCom({}));
        const QString texto = frm.guia()->toPlainText();
        for (const char* secao : {"Pesagem do dia a dia", "Fila de pesagem", "Impressão do ticket",
                                  "Relatórios", "Configurações", "Problemas com a balança"})
            QVERIFY2(texto.contains(QString::fromUtf8(secao)), secao);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Ajuda"));
    }

    void wiki_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("aberto");  // empty: the button is disabled
        // With no [Ajuda] section, the button opens TfrmAjuda::kWikiPadrao.
        QTest::newRow("padrão") << "" << TfrmAjuda::kWikiPadrao;
        QTest::newRow("configurado") << "[Ajuda]\r\nWikiSuporte=https://wiki.exemplo.com.br/balanca\r\n"
                                     << "https://wiki.exemplo.com.br/balanca";
        // A WikiSuporte entry with the file scheme is refused: the button is disabled and nothing
        // is opened.
        QTest::newRow("arquivo local recusado") << "[Ajuda]\r\nWikiSuporte=file:///etc/passwd\r\n"
                                                << "";
    }
    void wiki() {
        QFETCH(QString, ini);
        QFETCH(QString, aberto);
        TfrmAjuda frm(iniCom(ini));
        QStringList abertos;
        // Replaces the real opener, so a click only records the address it would open.
        frm.abreExterno = [&](const QUrl& u) {
            abertos << u.toString();
            return true;
        };
        QCOMPARE(frm.botaoWiki()->isEnabled(), !aberto.isEmpty());
        // The click is made even when the button is disabled; a disabled QPushButton ignores
        // click(), so the list stays empty.
        frm.botaoWiki()->click();
        QCOMPARE(abertos, aberto.isEmpty() ? QStringList{} : QStringList{aberto});
    }
};

QTEST_MAIN(TestTfrmAjuda)
#include "test_tfrmajuda.moc"
