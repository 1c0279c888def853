// Windows-shaped paths of the settings on Linux.
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "data/caminhos.h"

using namespace qx;

// Each _data function feeds its rows to the test function of the same name.
class TstCaminhos : public QObject {
    Q_OBJECT
private slots:
    void diretorioLocal_data();
    void diretorioLocal();
    void raizErp_data();
    void raizErp();
    void derivados();
    void temporario_data();
    void temporario();
    void marcasSemCaixa();
};

void TstCaminhos::diretorioLocal_data() {
    QTest::addColumn<QString>("configurado");
    QTest::addColumn<QString>("local");
    QTest::newRow("linux") << "/srv/sis/FIRMA2"
                           << "/srv/sis/FIRMA2/";
    QTest::newRow("barra final") << "/srv/sis/FIRMA2/"
                                 << "/srv/sis/FIRMA2/";
    // The drive letter is dropped and backslashes turn into slashes. Blanks are trimmed and a
    // final slash is added, except that empty input stays empty.
    QTest::newRow("windows") << "d:\\sis\\FIRMA2\\"
                             << "/sis/FIRMA2/";
    QTest::newRow("brancos") << "  /srv/x  "
                             << "/srv/x/";
    QTest::newRow("vazio") << ""
                           << "";
}

void TstCaminhos::diretorioLocal() {
    QFETCH(QString, configurado);
    QFETCH(QString, local);
    QCOMPARE(caminhos::diretorioLocal(configurado), local);
}

void TstCaminhos::raizErp_data() {
    QTest::addColumn<QString>("dados");
    QTest::addColumn<QString>("raiz");
    QTest::newRow("maiusculas") << "/srv/sis/FIRMA2"
                                << "/srv/sis/";
    QTest::newRow("minusculas") << "/srv/sis/firma2"
                                << "";
    // The root ends before the first path component that starts with upper-case FIRMA, even
    // "FIRMAS". Lower-case "firma2", or FIRMA inside "XFIRMA2", gives "".
    QTest::newRow("primeira FIRMA") << "/srv/FIRMAS/sis/FIRMA2"
                                    << "/srv/";
    QTest::newRow("windows") << "d:\\sis\\FIRMA10"
                             << "/sis/";
    QTest::newRow("dentro do nome") << "/srv/XFIRMA2"
                                    << "";
}

void TstCaminhos::raizErp() {
    QFETCH(QString, dados);
    QFETCH(QString, raiz);
    QCOMPARE(caminhos::diretorioRaiz(dados), raiz);
    // iniErp is empty exactly when the root is.
    QCOMPARE(caminhos::iniErp(raiz).isEmpty(), raiz.isEmpty());
}

void TstCaminhos::derivados() {
    QCOMPARE(caminhos::diretorioPdf("/srv/sis/FIRMA2"), QString("/srv/sis/PDF_TICKET/"));
    // The company number is the digits after FIRMA in the last component.
    QCOMPARE(caminhos::numeroEmpresa("/srv/sis/FIRMA12/"), QString("12"));
    QTemporaryDir dir;
    const QString mount = QStorageInfo(dir.path()).rootPath();
    QString esperado = mount.endsWith('/') ? mount : mount + '/';
    // unidade gives the mount point holding the path, with a trailing slash. A path that does not
    // exist yet under the same directory gives the same answer.
    QCOMPARE(caminhos::unidade(dir.path()), esperado);
    QCOMPARE(caminhos::unidade(dir.filePath("ainda/nao/existe")), esperado);
}

void TstCaminhos::temporario_data() {
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QString>("linux");
    QTest::newRow("pasta") << "C:\\Tmp" << QDir::tempPath();
    QTest::newRow("arquivo") << "c:\\tmp\\ticket.pdf" << QDir::tempPath() + "/ticket.pdf";
    // Only the folder C:\Tmp, in any case, maps to the temp dir, with file names kept. "C:\Tmpx\a"
    // merely shares a prefix and comes back unchanged.
    QTest::newRow("outra") << "C:\\Tmpx\\a"
                           << "C:\\Tmpx\\a";
}

void TstCaminhos::temporario() {
    QFETCH(QString, windows);
    QFETCH(QString, linux);
    QCOMPARE(caminhos::mapeiaTemporario(windows), linux);
}

void TstCaminhos::marcasSemCaixa() {
    QTemporaryDir dir;
    const QString raiz = dir.path() + "/";
    QCOMPARE(caminhos::marcaDesliga(raiz), raiz + "desliga.qx");
    QFile f(raiz + "DESLIGA.QX");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // With no file present the lower-case name is returned. Once DESLIGA.QX exists, its actual
    // spelling is returned, so the lookup ignores case on case-sensitive file systems.
    QCOMPARE(caminhos::marcaDesliga(raiz), raiz + "DESLIGA.QX");
    // logoCliente stays empty until QX/logocliente.BMP exists under the root.
    QVERIFY(caminhos::logoCliente(raiz).isEmpty());
    QVERIFY(QDir(raiz).mkdir("QX"));
    QFile logo(raiz + "QX/logocliente.BMP");
    QVERIFY(logo.open(QIODevice::WriteOnly));
    logo.close();
    QCOMPARE(caminhos::logoCliente(raiz), raiz + "QX/logocliente.BMP");
    // No ERP root: the root of the current directory's file system.
    QVERIFY(caminhos::marcaDesliga("").endsWith("/desliga.qx"));
}

QTEST_GUILESS_MAIN(TstCaminhos)
#include "tst_caminhos.moc"
