// Balanca.ini as a shared Windows profile file: values read as the Windows
// profile functions read them, writes that change only their own keys in the
// file as it is on disk, the file's encoding (a Windows station's code page
// 1252 with scrambled passwords), and two programs writing at once.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include "arquivoteste.h"
#include "data/ansi.h"
#include "data/configuracao.h"
#include "data/inifile.h"
#include "data/seams/clock.h"
#include "tests/support/empresateste.h"
// GCC 12 sees a false "may be used uninitialized" in the double's input queue.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "data/seams/scripteddialogs.h"
#pragma GCC diagnostic pop
#include "data/tdm.h"

using namespace qx;

namespace {

QByteArray utf16le(const QString& s) {
    return QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE)(s).operator QByteArray();
}

// Passwords whose scrambled bytes in code page 1252 also happen to be valid UTF-8.
const QString kSenhaSmtp = QStringLiteral("a1b2c3");
const QString kSenhaBanco = QStringLiteral("j7k8");

}  // namespace

class TstIniFile : public QObject {
    Q_OBJECT
private slots:
    void valorLido_data();
    void valorLido();
    void valorEscritoVoltaIgual_data();
    void valorEscritoVoltaIgual();
    void codificacaoMantida_data();
    void codificacaoMantida();
    void arquivoDoWindows_data();
    void arquivoDoWindows();
    void estiloMantemOutroGravadorEEdicaoManual();
    void doisProgramasGravandoAoMesmoTempo();
    void falhasNomeiamOArquivo();
};

void TstIniFile::valorLido_data() {
    QTest::addColumn<QByteArray>("bruto");  // what follows "K=" in the file
    QTest::addColumn<QString>("lido");
    QTest::newRow("simples") << QByteArray("S") << "S";
    QTest::newRow("branco antes") << QByteArray(" S") << "S";
    QTest::newRow("branco depois") << QByteArray("S ") << "S";
    QTest::newRow("tabs") << QByteArray("\tS\t") << "S";
    QTest::newRow("brancos e tabs") << QByteArray(" \t S \t ") << "S";
    QTest::newRow("brancos no meio ficam") << QByteArray(" a b ") << "a b";
    QTest::newRow("aspas duplas") << QByteArray("\"S\"") << "S";
    QTest::newRow("aspas simples") << QByteArray("'S'") << "S";
    QTest::newRow("aspas entre brancos") << QByteArray("  \"S\"\t") << "S";
    QTest::newRow("brancos dentro das aspas ficam") << QByteArray("\" S \"") << " S ";
    QTest::newRow("um par de aspas só") << QByteArray("\"\"S\"\"") << "\"S\"";
    QTest::newRow("aspa sem par") << QByteArray("\"S") << "\"S";
    QTest::newRow("aspas diferentes") << QByteArray("\"S'") << "\"S'";
    QTest::newRow("uma aspa") << QByteArray("\"") << "\"";
    QTest::newRow("aspas dentro") << QByteArray("a\"b\"") << "a\"b\"";
    QTest::newRow("aspas vazias") << QByteArray("\"\"") << "";
    QTest::newRow("vazio") << QByteArray("") << "";
    QTest::newRow("só brancos") << QByteArray("   ") << "";
    QTest::newRow("só tab") << QByteArray("\t") << "";
    QTest::newRow("igual no valor") << QByteArray(" a=b ") << "a=b";
    QTest::newRow("barras invertidas") << QByteArray("d:\\sis\\") << "d:\\sis\\";
    // Code 160 is an ordinary character (of a scrambled password), not a blank.
    QTest::newRow("espaço rígido fica") << QByteArray("\xA0S\xA0") << QString::fromUtf8("\u00A0S\u00A0");
}

void TstIniFile::valorLido() {
    QFETCH(QByteArray, bruto);
    QFETCH(QString, lido);
    QTemporaryDir dir;
    const QString p = dir.filePath("Balanca.ini");
    QVERIFY(gravaArquivo(p, "[Balanca]\r\nK=" + bruto + "\r\n Outra = x \r\n"));
    IniFile ini;
    QVERIFY(ini.load(p));
    QCOMPARE(ini.readString("Balanca", "K"), lido);
    QCOMPARE(ini.readString("balanca", "outra"), QString("x"));
}

void TstIniFile::valorEscritoVoltaIgual_data() {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("linha");  // the key's line in the file
    QTest::newRow("simples") << "S"
                             << "K=S";
    QTest::newRow("vazio") << ""
                           << "K=";
    QTest::newRow("branco antes") << " S"
                                  << "K=\" S\"";
    QTest::newRow("tab depois") << "S\t"
                                << "K=\"S\t\"";
    QTest::newRow("entre aspas") << "'x'"
                                 << "K=\"'x'\"";
    QTest::newRow("uma aspa") << "\""
                              << "K=\"";
    QTest::newRow("brancos no meio") << "a b"
                                     << "K=a b";
}

void TstIniFile::valorEscritoVoltaIgual() {
    QFETCH(QString, valor);
    QFETCH(QString, linha);
    QTemporaryDir dir;
    const QString p = dir.filePath("Balanca.ini");
    IniFile ini;
    QVERIFY(ini.load(p));
    QVERIFY(ini.writeString("Balanca", "K", valor));
    QVERIFY(ini.save());
    QCOMPARE(leArquivo(p), QByteArray("[Balanca]\r\n") + linha.toLatin1() + "\r\n");
    IniFile outro;
    QVERIFY(outro.load(p));
    QCOMPARE(outro.readString("Balanca", "K"), valor);
}

void TstIniFile::codificacaoMantida_data() {
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<QString>("novo");  // written into Outros.Novo
    QTest::addColumn<QByteArray>("depois");
    const QString ola = QString::fromUtf8("[Outros]\r\nTexto=Olá\r\n");
    const QString comNovo = ola + QString::fromUtf8("Novo=ação €\r\n");
    QTest::newRow("ANSI") << paraAnsi(ola) << QString::fromUtf8("ação €") << paraAnsi(comNovo);
    QTest::newRow("ASCII fica ANSI") << QByteArray("[Outros]\r\nTexto=Ola\r\n") << QString::fromUtf8("ação €")
                                     << paraAnsi(
                                            QString::fromUtf8("[Outros]\r\nTexto=Ola\r\nNovo=ação €\r\n"));
    QTest::newRow("UTF-8") << ola.toUtf8() << QString::fromUtf8("ação €") << comNovo.toUtf8();
    QTest::newRow("UTF-8 com marca") << "\xEF\xBB\xBF" + ola.toUtf8() << QString::fromUtf8("ação €")
                                     << "\xEF\xBB\xBF" + comNovo.toUtf8();
    QTest::newRow("UTF-16") << utf16le(ola) << QString::fromUtf8("ação €") << utf16le(comNovo);
    // Characters code page 1252 lacks are not turned into '?'.
    QTest::newRow("fora do 1252") << paraAnsi(ola) << QString::fromUtf8("Ωmega")
                                  << "\xEF\xBB\xBF" + (ola + QString::fromUtf8("Novo=Ωmega\r\n")).toUtf8();
}

void TstIniFile::codificacaoMantida() {
    QFETCH(QByteArray, antes);
    QFETCH(QString, novo);
    QFETCH(QByteArray, depois);
    QTemporaryDir dir;
    const QString p = dir.filePath("Balanca.ini");
    QVERIFY(gravaArquivo(p, antes));
    IniFile ini;
    QVERIFY(ini.load(p));
    QVERIFY(ini.writeString("Outros", "Novo", novo));
    QVERIFY(ini.save());
    QCOMPARE(leArquivo(p), depois);
    IniFile outro;
    QVERIFY(outro.load(p));
    QCOMPARE(outro.readString("Outros", "Novo"), novo);
}

void TstIniFile::arquivoDoWindows_data() {
    QTest::addColumn<QString>("texto");  // Outros.TextoEmailTicket
    QTest::newRow("só as senhas fora do ASCII") << "Segue o ticket";
    QTest::newRow("com acentos") << QString::fromUtf8("Segue o ticket da pesagem – obrigado, João");
}

// A Balanca.ini written by a station on Windows: code page 1252, the SMTP
// password scrambled, the database password scrambled behind its mark.
void TstIniFile::arquivoDoWindows() {
    QFETCH(QString, texto);
    const QString senhaSmtp = embaralhaSenha(kSenhaSmtp);
    QStringDecoder utf8(QStringDecoder::Utf8);
    utf8(paraAnsi(senhaSmtp) + paraAnsi(gravaSenhaProtegida(kSenhaBanco)));
    QVERIFY(!utf8.hasError());
    const QString antes = QStringLiteral("; balanca 2\r\n[Outros]\r\nTextoEmailTicket=") + texto +
                          QStringLiteral("\r\n[UserControl]\r\nsenha=") + gravaSenhaProtegida(kSenhaBanco) +
                          QStringLiteral("\r\n[CONFIGMAIL]\r\nSMTP=smtp.exemplo.com.br\r\nSENHA=") +
                          senhaSmtp + QStringLiteral("\r\nTIMEOUT=30\r\n");
    QTemporaryDir dir;
    const QString p = dir.filePath("Balanca.ini");
    QVERIFY(gravaArquivo(p, paraAnsi(antes)));
    EmpresaTeste e(EmpresaTeste::Vazia);
    TDM& dm = e.modulo();
    QVERIFY(dm.abreIni(p));
    dm.leConfiguracao();
    QCOMPARE(dm.SmtpSenha, kSenhaSmtp);
    QCOMPARE(dm.UserControlSenha, kSenhaBanco);
    QCOMPARE(dm.TextoEmailTicket, texto);
    QCOMPARE(dm.SmtpTimeout, 30);

    // Written back in the same code page, so that the Windows station reads it too.
    QVERIFY(dm.gravaSenhaSmtp(QStringLiteral("nova")));
    QString depois = antes;
    depois.replace(QStringLiteral("SENHA=") + senhaSmtp, QStringLiteral("SENHA=") + embaralhaSenha("nova"));
    QCOMPARE(leArquivo(p), paraAnsi(depois));
}

// The program keeps its copy from start-up; meanwhile another program writes
// two keys and someone edits the file by hand. Choosing a colour style then
// changes only the style's line.
void TstIniFile::estiloMantemOutroGravadorEEdicaoManual() {
    QTemporaryDir dir;
    const QString p = dir.filePath("Balanca.ini");
    QVERIFY(gravaArquivo(p, paraAnsi(QStringLiteral("; configurado na instalação\r\n[CONFIGMAIL]\r\nSENHA=") +
                                     embaralhaSenha(kSenhaSmtp) + QStringLiteral("\r\n"))));
    const QFile::Permissions permissoes = QFile::permissions(p);
    EmpresaTeste e(EmpresaTeste::Vazia);
    TDM& dm = e.modulo();
    QVERIFY(dm.abreIni(p));
    QVERIFY(dm.gravaChavesFaltantes());
    dm.leConfiguracao();

    IniFile outro;
    QVERIFY(outro.load(p));
    QVERIFY(outro.writeString("Balanca", "Modelo", "7"));
    QVERIFY(outro.writeString("Linux", "COM1", "/dev/ttyUSB0"));
    QVERIFY(outro.save());

    QByteArray mao = leArquivo(p);
    mao.replace("TipoImp=Matricial", "TipoImp = Laser ");
    mao += paraAnsi(QString::fromUtf8("\r\n[Manual]\r\n; anotação do técnico\r\nChave = \"valor\"\r\n"));
    QVERIFY(gravaArquivo(p, mao));

    QVERIFY(dm.gravaEstilo(QStringLiteral("2")));
    QByteArray esperado = mao;
    QVERIFY(esperado.contains("ESTILO=0\r\n"));
    esperado.replace("ESTILO=0\r\n", "ESTILO=2\r\n");
    QCOMPARE(leArquivo(p), esperado);
    QCOMPARE(QFile::permissions(p), permissoes);
    // Nothing left beside it: no temporary file, no lock file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Balanca.ini"});
    IniFile relido;
    QVERIFY(relido.load(p));
    QCOMPARE(desembaralhaSenha(relido.readString("CONFIGMAIL", "SENHA")), kSenhaSmtp);
    QCOMPARE(relido.readString("Manual", "Chave"), QString("valor"));
    QCOMPARE(relido.readString("Balanca", "TipoImp"), QString("Laser"));
}

// Two programs, each with its own copy loaded once, save key after key at
// the same time while this one changes the style: no key is lost.
void TstIniFile::doisProgramasGravandoAoMesmoTempo() {
    QTemporaryDir dir;
    const QString p = dir.filePath("Balanca.ini");
    QVERIFY(gravaArquivo(p, "[Balanca]\r\nESTILO=0\r\n"));
    EmpresaTeste e(EmpresaTeste::Vazia);
    TDM& dm = e.modulo();
    QVERIFY(dm.abreIni(p));
    constexpr int kChaves = 100;
    QProcess a, b;
    a.start(QStringLiteral(QX_INI_HELPER), {p, "A", QString::number(kChaves)});
    b.start(QStringLiteral(QX_INI_HELPER), {p, "B", QString::number(kChaves)});
    QVERIFY(a.waitForStarted(10000) && b.waitForStarted(10000));
    int estilos = 0;
    while ((a.state() != QProcess::NotRunning || b.state() != QProcess::NotRunning) && estilos < 1000) {
        QVERIFY(dm.gravaEstilo(QString::number(++estilos % 3)));
        a.waitForFinished(1);
        b.waitForFinished(1);
    }
    for (QProcess* q : {&a, &b}) QVERIFY(q->state() == QProcess::NotRunning || q->waitForFinished(60000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    IniFile ini;
    QVERIFY(ini.load(p));
    for (int i = 0; i < kChaves; ++i) {
        const QString k = QStringLiteral("K%1").arg(i);
        QCOMPARE(ini.readString("A", k), QString::number(i));
        QCOMPARE(ini.readString("B", k), QString::number(i));
    }
    QCOMPARE(ini.readString("Balanca", "ESTILO"), QString::number(estilos % 3));
    qInfo() << "style changes during the two writers:" << estilos;
}

void TstIniFile::falhasNomeiamOArquivo() {
    QTemporaryDir dir;
    // A folder where the file should be: it is there, but cannot be read.
    const QString pasta = dir.filePath("Balanca.ini");
    QVERIFY(QDir(dir.path()).mkdir("Balanca.ini"));
    IniFile ini;
    const auto lido = ini.load(pasta);
    QVERIFY(!lido);
    QVERIFY2(lido.erro().startsWith(pasta + ": "), qPrintable(lido.erro()));
    // A file in a folder that is gone cannot be written, and nothing claims it was.
    IniFile novo;
    const QString ausente = dir.filePath("sumiu/Balanca.ini");
    QVERIFY(novo.load(ausente));
    QVERIFY(novo.writeString("Balanca", "ESTILO", "0"));
    const auto gravado = novo.save();
    QVERIFY(!gravado);
    QVERIFY2(gravado.erro().startsWith(ausente + ": "), qPrintable(gravado.erro()));
    QVERIFY(!novo.existed());
}

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
