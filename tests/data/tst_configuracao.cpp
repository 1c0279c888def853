// Balanca.ini: defaults of a missing file, missing-key rules, reading rules,
// password scrambling, file format (CRLF, code page, backslashes).
#include <QFile>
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

// Each test writes a Balanca.ini into a fresh temporary directory. Most then follow the start-up
// order abreIni, gravaChavesFaltantes, leConfiguracao and check the file's bytes or the TDM
// fields.
class TstConfiguracao : public QObject {
    Q_OBJECT
private slots:
    void arquivoAusenteRecebeTodosOsPadroes();
    void chavesFaltantes_data();
    void chavesFaltantes();
    void leituraDosCampos_data();
    void leituraDosCampos();
    void tempoIntervaloApagadoVolta4000();
    void posicoesDaChave();
    void embaralhamento();
    void senhaDoBancoNaoFicaEmClaro();
    void arquivoAnsiContinuaAnsi();
    void valorComQuebraDeLinhaRecusado();
};

// With no file present, opening still succeeds, and filling the missing keys must write every
// default, in this section and key order, as a complete new file.
void TstConfiguracao::arquivoAusenteRecebeTodosOsPadroes() {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Balanca.ini");
    EmpresaTeste e(EmpresaTeste::Vazia);
    TDM& dm = e.modulo();
    QVERIFY(dm.abreIni(ini));
    QVERIFY(dm.bdNomeVazio());
    QVERIFY(dm.gravaChavesFaltantes());
    // The password line is built by gravaSenhaProtegida rather than written literally, because the
    // file holds the scrambled form.
    const QStringList linhas = {"[Outros]",
                                "OrdPesagem=A",
                                "EnviarEmailTicketFornecedor=N",
                                "ExibirAbaTerminalConsulta=N",
                                "[Apollo]",
                                "Indice=nsx",
                                "[Comunicacao]",
                                "Porta=COM1",
                                "BaudRate=9600",
                                "DataBits=8",
                                "Parity=pNone",
                                "StopBits=S1",
                                "FlowControl=fcNone",
                                "[Impressao]",
                                "Gerador=FORTES",
                                "[Balanca]",
                                "Modelo=0",
                                "ESTILO=0",
                                "Assistente=N",
                                "Reindexa=N",
                                "TaraFixa=N",
                                "TipoVeiculo=N",
                                "ControleSilo=N",
                                "ControleLote=N",
                                "OrdemCarregamento=N",
                                "FilaPesagem=S",
                                "PesagemAut=M",
                                "TempoIntervalo=4000",
                                "TipoImp=Matricial",
                                "BalancaNF=N",
                                "[Registro]",
                                "Tabela=s",
                                "[UserControl]",
                                "IP=localhost",
                                "diretorio=d:\\sis",
                                "dll=fbclient.dll",
                                "usuario=SYSDBA",
                                "senha=" + gravaSenhaProtegida("pondwhale"),
                                "[CONFIGMAIL]",
                                "SMTP=",
                                "PORTA=25",
                                "LOGIN=",
                                "SENHA=",
                                "TIMEOUT=60",
                                "SSL=",
                                "TLS=",
                                "DIRZIP=C:\\",
                                "EMAILPADRAO=0"};
    // Code page 1252, as a Windows station writes it: the scrambled password is one byte a character.
    QCOMPARE(leArquivo(ini), paraAnsi(linhas.join("\r\n") + "\r\n"));
    // The written file must not be readable by group or others.
    QCOMPARE(QFile::permissions(ini) & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());

    // Reading the file just written must give back the defaults as typed fields: "N" gives false,
    // "S" gives true, numbers become ints, and the password comes back unscrambled.
    dm.leConfiguracao();
    QCOMPARE(dm.OrdPesagem, QString("A"));
    QCOMPARE(dm.Modelo, QString("0"));
    QCOMPARE(dm.PesagemAut, QString("M"));
    QCOMPARE(dm.TempoIntervalo, 4000);
    QCOMPARE(dm.TaraFixa, false);
    QCOMPARE(dm.FilaPesagem, true);
    QCOMPARE(dm.ControleSilo, false);
    QCOMPARE(dm.SmtpPorta, 25);
    QCOMPARE(dm.SmtpTimeout, 60);
    QCOMPARE(dm.SmtpSSL, 0);
    QCOMPARE(dm.SmtpTLS, 0);
    QCOMPARE(dm.UserControlSenha, QString("pondwhale"));
    QCOMPARE(dm.UserControlDiretorio, QString("d:\\sis"));
    QCOMPARE(dm.Gerador, QString("FORTES"));
    QCOMPARE(dm.Indice, QString("nsx"));
    // The defaults have no BDNome key, so the data directory stays empty.
    QCOMPARE(dm.DiretorioDados, QString());
}

// antes is the file before start-up, and depois is the key's line after missing keys are filled.
// Section and key names match without regard to case, and an existing line keeps its spelling.
// TempoIntervalo reset to 4000 when it is 0 or unreadable. A Balanca value of only blanks or of ""
// is reset to its default, while an empty SMTP is kept. PORTA reset to 25 when empty or blank, and
// TIMEOUT to 60 when 0 or unreadable. A kept value keeps its blanks, case and backslashes.
void TstConfiguracao::chavesFaltantes_data() {
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("secao");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("depois");  // the key's line after start-up
    QTest::newRow("nomes sem caixa") << "[BALANCA]\r\nMODELO=7"
                                     << "Balanca"
                                     << "Modelo"
                                     << "MODELO=7";
    QTest::newRow("intervalo zero") << "[balanca]\r\ntempointervalo=0"
                                    << "Balanca"
                                    << "TempoIntervalo"
                                    << "tempointervalo=4000";
    QTest::newRow("intervalo ilegivel") << "[Balanca]\r\nTempoIntervalo=abc"
                                        << "Balanca"
                                        << "TempoIntervalo"
                                        << "TempoIntervalo=4000";
    QTest::newRow("intervalo valido") << "[Balanca]\r\nTempoIntervalo=2500"
                                      << "Balanca"
                                      << "TempoIntervalo"
                                      << "TempoIntervalo=2500";
    QTest::newRow("balanca so brancos") << "[Balanca]\r\nModelo=   "
                                        << "Balanca"
                                        << "Modelo"
                                        << "Modelo=0";
    QTest::newRow("smtp vazio fica") << "[CONFIGMAIL]\r\nSMTP="
                                     << "CONFIGMAIL"
                                     << "SMTP"
                                     << "SMTP=";
    QTest::newRow("smtp brancos ficam") << "[CONFIGMAIL]\r\nSMTP=   "
                                        << "CONFIGMAIL"
                                        << "SMTP"
                                        << "SMTP=   ";
    QTest::newRow("porta vazia") << "[CONFIGMAIL]\r\nPORTA="
                                 << "CONFIGMAIL"
                                 << "PORTA"
                                 << "PORTA=25";
    // Only blanks read as empty, as the Windows profile functions read them.
    QTest::newRow("porta brancos") << "[CONFIGMAIL]\r\nPORTA= "
                                   << "CONFIGMAIL"
                                   << "PORTA"
                                   << "PORTA=25";
    QTest::newRow("balanca entre aspas") << "[Balanca]\r\nModelo=\"\""
                                         << "Balanca"
                                         << "Modelo"
                                         << "Modelo=0";
    QTest::newRow("valor com brancos fica") << "[Balanca]\r\nModelo = 7 "
                                            << "Balanca"
                                            << "Modelo"
                                            << "Modelo = 7 ";
    QTest::newRow("timeout zero") << "[CONFIGMAIL]\r\nTIMEOUT=0"
                                  << "CONFIGMAIL"
                                  << "TIMEOUT"
                                  << "TIMEOUT=60";
    QTest::newRow("timeout ilegivel") << "[CONFIGMAIL]\r\nTIMEOUT=x"
                                      << "CONFIGMAIL"
                                      << "TIMEOUT"
                                      << "TIMEOUT=60";
    QTest::newRow("emailpadrao mantido") << "[CONFIGMAIL]\r\nEMAILPADRAO=2"
                                         << "CONFIGMAIL"
                                         << "EMAILPADRAO"
                                         << "EMAILPADRAO=2";
    QTest::newRow("caixa do valor") << "[Balanca]\r\nTaraFixa=n"
                                    << "Balanca"
                                    << "TaraFixa"
                                    << "TaraFixa=n";
    QTest::newRow("barras invertidas") << "[Apollo]\r\nBDNome=d:\\sis\\FIRMA2\\"
                                       << "Apollo"
                                       << "BDNome"
                                       << "BDNome=d:\\sis\\FIRMA2\\";
    // The stray line, the line with no key name and the ';' line must survive. Of two Modelo
    // lines, the first one is the one that counts.
    QTest::newRow("linhas sem sentido")
        << "lixo\r\n[Balanca]\r\n=sem nome\r\n;Modelo=5\r\nModelo=3\r\nModelo=4"
        << "Balanca"
        << "Modelo"
        << "Modelo=3";
}

// Drives IniFile directly: load, fill missing keys, save, then decode the saved bytes from the
// ANSI code page.
void TstConfiguracao::chavesFaltantes() {
    QFETCH(QString, antes);
    QFETCH(QString, secao);
    QFETCH(QString, chave);
    QFETCH(QString, depois);
    QTemporaryDir dir;
    const QString p = dir.filePath("Balanca.ini");
    // Every row is ASCII, so its UTF-8 bytes are also its code-page bytes. The added CRLF ends the
    // last line.
    QVERIFY(gravaArquivo(p, antes.toUtf8() + "\r\n"));
    IniFile ini;
    QVERIFY(ini.load(p));
    gravaChavesFaltantes(ini);
    QVERIFY(ini.save());
    const QStringList linhas = deAnsi(leArquivo(p)).split("\r\n");
    QVERIFY2(linhas.contains(depois), qPrintable(linhas.join(" | ")));
    // Lines that are neither sections nor keys stay where they were.
    for (const QString& l : antes.split("\r\n"))
        QVERIFY2(linhas.contains(l) || l.contains(chave, Qt::CaseInsensitive), qPrintable(l));
    // The key must be found even when the section is asked in lower case and the key in upper
    // case.
    QVERIFY(ini.value(secao.toLower(), chave.toUpper()).has_value());
}

// campo names a TDM field, looked up through the table in leituraDosCampos. TaraFixa reads false
// only for "N", so "n" gives true, while ControleSilo reads true only for "S". Blanks, tabs and
// quotes around a value are dropped before comparing, but a blank inside the quotes stays, so "\"
// S\"" is not "S". BDNome is trimmed, and the trailing backslash of the UserControl directory is
// removed. Absent stability keys read as false and 5.
void TstConfiguracao::leituraDosCampos_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QVariant>("esperado");
    QTest::newRow("ordem C") << "[Outros]\r\nOrdPesagem=C"
                             << "OrdPesagem" << QVariant("C");
    QTest::newRow("tara fixa n") << "[Balanca]\r\nTaraFixa=n"
                                 << "TaraFixa" << QVariant(true);
    QTest::newRow("tara fixa N") << "[Balanca]\r\nTaraFixa=N"
                                 << "TaraFixa" << QVariant(false);
    QTest::newRow("silo s") << "[Balanca]\r\nControleSilo=s"
                            << "ControleSilo" << QVariant(false);
    QTest::newRow("silo S") << "[Balanca]\r\nControleSilo=S"
                            << "ControleSilo" << QVariant(true);
    QTest::newRow("porta ilegivel") << "[CONFIGMAIL]\r\nPORTA=abc"
                                    << "SmtpPorta" << QVariant(25);
    QTest::newRow("ssl vazio") << "[CONFIGMAIL]\r\nSSL="
                               << "SmtpSSL" << QVariant(0);
    QTest::newRow("tls 2") << "[CONFIGMAIL]\r\nTLS=2"
                           << "SmtpTLS" << QVariant(2);
    QTest::newRow("bdnome aparado") << "[Apollo]\r\nBDNome=  /dados/FIRMA1  "
                                    << "DiretorioDados" << QVariant("/dados/FIRMA1");
    QTest::newRow("diretorio sem barra") << "[UserControl]\r\ndiretorio=d:\\sis\\"
                                         << "UserControlDiretorio" << QVariant("d:\\sis");
    // Blanks, tabs and quotes around a value, as the Windows profile functions read it.
    QTest::newRow("reindexa entre brancos") << "[Balanca]\r\nReindexa = S"
                                            << "Reindexa" << QVariant("S");
    QTest::newRow("fila branco depois") << "[Balanca]\r\nFilaPesagem=S "
                                        << "FilaPesagem" << QVariant(true);
    QTest::newRow("silo tab") << "[Balanca]\r\nControleSilo=\tS\t"
                              << "ControleSilo" << QVariant(true);
    QTest::newRow("nota entre aspas") << "[Balanca]\r\nBalancaNF=\"S\""
                                      << "BalancaNF" << QVariant(true);
    QTest::newRow("nota aspas simples") << "[Balanca]\r\nBalancaNF= 'S' "
                                        << "BalancaNF" << QVariant(true);
    QTest::newRow("nota aspas e brancos dentro") << "[Balanca]\r\nBalancaNF=\" S\""
                                                 << "BalancaNF" << QVariant(false);
    QTest::newRow("intervalo entre brancos") << "[Balanca]\r\nTempoIntervalo = 3000 "
                                             << "TempoIntervalo" << QVariant(3000);
    QTest::newRow("intervalo entre aspas") << "[Balanca]\r\nTempoIntervalo=\"2000\""
                                           << "TempoIntervalo" << QVariant(2000);
    QTest::newRow("tara fixa entre brancos") << "[Balanca]\r\nTaraFixa=  N"
                                             << "TaraFixa" << QVariant(false);
    QTest::newRow("peso estavel ausente") << "[Balanca]\r\nFilaPesagem=S"
                                          << "ExigirPesoEstavel" << QVariant(false);
    QTest::newRow("peso estavel S") << "[Balanca]\r\nExigirPesoEstavel=S"
                                    << "ExigirPesoEstavel" << QVariant(true);
    QTest::newRow("espera ausente") << "[Balanca]\r\nFilaPesagem=S"
                                    << "EsperaPesoEstavel" << QVariant(5);
    QTest::newRow("espera 8") << "[Balanca]\r\nEsperaPesoEstavel=8"
                              << "EsperaPesoEstavel" << QVariant(8);
    QTest::newRow("smtp entre brancos") << "[CONFIGMAIL]\r\nSMTP=  smtp.exemplo.com.br\t"
                                        << "SmtpHost" << QVariant("smtp.exemplo.com.br");
}

// The full start-up order runs, so each expected value is what remains after missing keys were
// filled and the file was read.
void TstConfiguracao::leituraDosCampos() {
    QFETCH(QString, texto);
    QFETCH(QString, campo);
    QFETCH(QVariant, esperado);
    QTemporaryDir dir;
    QVERIFY(gravaArquivo(dir.filePath("Balanca.ini"), texto.toUtf8()));
    EmpresaTeste e(EmpresaTeste::Vazia);
    TDM& dm = e.modulo();
    QVERIFY(dm.abreIni(dir.filePath("Balanca.ini")));
    QVERIFY(dm.gravaChavesFaltantes());
    dm.leConfiguracao();
    // QCOMPARE on QVariant compares type as well as value, so int fields must be expected as int
    // and strings as strings.
    const QHash<QString, QVariant> campos = {{"OrdPesagem", dm.OrdPesagem},
                                             {"TaraFixa", dm.TaraFixa},
                                             {"ControleSilo", dm.ControleSilo},
                                             {"SmtpPorta", dm.SmtpPorta},
                                             {"SmtpSSL", dm.SmtpSSL},
                                             {"SmtpTLS", dm.SmtpTLS},
                                             {"DiretorioDados", dm.DiretorioDados},
                                             {"UserControlDiretorio", dm.UserControlDiretorio},
                                             {"Reindexa", dm.Reindexa},
                                             {"FilaPesagem", dm.FilaPesagem},
                                             {"BalancaNF", dm.BalancaNF},
                                             {"TempoIntervalo", dm.TempoIntervalo},
                                             {"ExigirPesoEstavel", dm.ExigirPesoEstavel},
                                             {"EsperaPesoEstavel", dm.EsperaPesoEstavel},
                                             {"SmtpHost", dm.SmtpHost}};
    QVERIFY2(campos.contains(campo), qPrintable(campo));
    QCOMPARE(campos.value(campo), esperado);
}

// Deleting TempoIntervalo after a first start-up must make the next start-up write it back as 4000
// and read it as 4000.
void TstConfiguracao::tempoIntervaloApagadoVolta4000() {
    QTemporaryDir dir;
    const QString p = dir.filePath("Balanca.ini");
    EmpresaTeste e(EmpresaTeste::Vazia);
    {
        TDM& dm = e.modulo();
        QVERIFY(dm.abreIni(p));
        QVERIFY(dm.gravaChavesFaltantes());
    }
    IniFile ini;
    QVERIFY(ini.load(p));
    QVERIFY(ini.removeKey("Balanca", "TempoIntervalo"));
    QVERIFY(ini.save());
    // The second start-up reopens the file that IniFile just saved, so it sees the key as missing.
    TDM& dm = e.modulo();
    QVERIFY(dm.abreIni(p));
    QVERIFY(dm.gravaChavesFaltantes());
    dm.leConfiguracao();
    QCOMPARE(dm.TempoIntervalo, 4000);
    QVERIFY(QString::fromUtf8(leArquivo(p)).contains("TempoIntervalo=4000\r\n"));
}

// Key positions run 1 to 50 for characters 1 to 50. After that they cycle through 2 to 50 only, a
// period of 49, so character 51 maps to 2 and character 100 to 2 again.
void TstConfiguracao::posicoesDaChave() {
    QCOMPARE(posicaoChave(1), 1);
    QCOMPARE(posicaoChave(50), 50);
    QCOMPARE(posicaoChave(51), 2);
    QCOMPARE(posicaoChave(52), 3);
    QCOMPARE(posicaoChave(99), 50);
    QCOMPARE(posicaoChave(100), 2);
}

// Each scrambled character is the input's ANSI code plus the code at its key position, modulo 256.
// Scrambling "A" therefore gives the first key code k1 without knowing the key.
void TstConfiguracao::embaralhamento() {
    // One character: key position 1.
    const QString um = embaralhaSenha("A");
    QCOMPARE(um.size(), 1);
    const int k1 = codigoAnsi(um[0]) - 'A';
    QVERIFY(k1 > 0);
    // 51 characters: the 51st uses position 2, like the 2nd.
    const QString longa = embaralhaSenha(QString(51, 'A'));
    QCOMPARE(longa.size(), 51);
    QCOMPARE(longa[50], longa[1]);
    QCOMPARE(codigoAnsi(longa[0]), 'A' + k1);
    QVERIFY(longa[50] != longa[0]);
    // The 50th uses position 50.
    QCOMPARE(embaralhaSenha(QString(100, 'A'))[98], longa[49]);
    QCOMPARE(embaralhaSenha(QString(100, 'A'))[99], longa[1]);
    // Sums of 256 or more wrap: é (233) plus a key code of 110..126.
    const int e = codigoAnsi(embaralhaSenha(QString::fromUtf8("é"))[0]);
    QCOMPARE(e, 233 + k1 - 256);
    // The round trip must hold for ASCII, for code-page characters such as é, € and ÿ, for a
    // length that crosses both wraps at 50 and 99, and for the empty string.
    for (const QString& s :
         {QString("segredo"), QString::fromUtf8("São Paulo €ÿ"), QString(120, 'z'), QString()})
        QCOMPARE(desembaralhaSenha(embaralhaSenha(s)), s);
    // A character outside the ANSI code page counts as code 0.
    QCOMPARE(codigoAnsi(embaralhaSenha(QString::fromUtf8("Ω"))[0]), k1);
}

// A plain UserControl password is read as is, yet by the time the file is read back no plain copy
// of it remains. The default password must not be added either, since the key exists. The SMTP
// password is stored scrambled and read back plain, and gravaSenhaSmtp writes a new one scrambled.
void TstConfiguracao::senhaDoBancoNaoFicaEmClaro() {
    QTemporaryDir dir;
    const QString p = dir.filePath("Balanca.ini");
    QVERIFY(gravaArquivo(p, "[UserControl]\r\nsenha=antiga\r\n[CONFIGMAIL]\r\nSENHA=" +
                                embaralhaSenha("smtp!").toUtf8() + "\r\n"));
    EmpresaTeste e(EmpresaTeste::Vazia);
    TDM& dm = e.modulo();
    QVERIFY(dm.abreIni(p));
    QVERIFY(dm.gravaChavesFaltantes());
    dm.leConfiguracao();
    QCOMPARE(dm.UserControlSenha, QString("antiga"));
    QCOMPARE(dm.SmtpSenha, QString("smtp!"));
    const QByteArray bytes = leArquivo(p);
    QVERIFY(!bytes.contains("antiga"));
    QVERIFY(!bytes.contains("pondwhale"));
    QVERIFY(dm.gravaSenhaSmtp("nova"));
    IniFile ini;
    QVERIFY(ini.load(p));
    // Section and key are given in lower case, so the lookup must ignore case.
    QCOMPARE(desembaralhaSenha(ini.readString("configmail", "senha")), QString("nova"));
}

// A file in code page 1252 must keep those bytes. 0xE1 and 0x80 read as á and €, and saving writes
// the same bytes back, not UTF-8. A new section is appended after the existing ones, with CRLF
// line ends.
void TstConfiguracao::arquivoAnsiContinuaAnsi() {
    QTemporaryDir dir;
    const QString p = dir.filePath("Balanca.ini");
    QVERIFY(gravaArquivo(p, "[Outros]\r\nTextoEmailTicket=Ol\xE1 \x80\r\n"));
    IniFile ini;
    QVERIFY(ini.load(p));
    QCOMPARE(ini.readString("OUTROS", "textoemailticket"), QString::fromUtf8("Olá €"));
    QVERIFY(ini.writeString("Balanca", "Modelo", "7"));
    QVERIFY(ini.save());
    QCOMPARE(leArquivo(p),
             QByteArray("[Outros]\r\nTextoEmailTicket=Ol\xE1 \x80\r\n[Balanca]\r\nModelo=7\r\n"));
}

// A value holding a newline would split into two lines in the file. writeString must refuse it and
// store nothing.
void TstConfiguracao::valorComQuebraDeLinhaRecusado() {
    IniFile ini;
    QVERIFY(!ini.writeString("CONFIGMAIL", "SMTP", "a\nb"));
    QVERIFY(!ini.value("CONFIGMAIL", "SMTP").has_value());
}

QTEST_GUILESS_MAIN(TstConfiguracao)
#include "tst_configuracao.moc"
