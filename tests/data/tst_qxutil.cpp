// Code validation (qxUtil): kinds, completion, lookup values, messages, the
// record-bound and range validations on the tables of a fixture company.
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "data/qxutil.h"
#include "data/registro.h"
#include "tests/support/empresateste.h"

using namespace qx;
using namespace qx::qxUtil;

namespace {

// Test double for the code editor that the validator reads and writes. The typed text lives in t
// and the text before the edit in anterior. A call asking for focus sets focado, so after a
// validation a test can read the field to see what was written back and whether focus was sent to
// this editor.
struct EditorFalso : EditorCodigo {
    QString t, anterior;
    // Starts false and only focaEditor sets it, so a true value after a check means the validator
    // asked for this editor's focus.
    bool focado = false;
    QString texto() const override { return t; }
    void setTexto(const QString& s) override { t = s; }
    QString textoAnterior() const override { return anterior; }
    void focaEditor() override { focado = true; }
};

}  // namespace

// Data-driven QtTest suite. Each *_data slot fills the rows that the slot of the same name without
// the suffix fetches. Most rows feed a code kind, a width and some typed text to the validation
// helpers.
class TstQxUtil : public QObject {
    Q_OBJECT
private slots:
    void valores_data();
    void valores();
    void completa_data();
    void completa();
    void mensagens_data();
    void mensagens();
    void mascaras_data();
    void mascaras();
    void textos();
    void registro_data();
    void registro();
    void registroSoEmEdicao();
    void faixa_data();
    void faixa();
    void comandoSoComNomes();
    void textoDaLinha_data();
    void textoDaLinha();
};

// Each row gives a kind, a width and typed text, then the expected record code, record value and
// range code. The record form and the range form can differ. For 'C', "12  " becomes "00012" as a
// record but "12" as a range. For 'G', "007" becomes "7" as a record but "00007" as a range. 'N'
// is the only kind whose record value is a number (qint64 7) and not a string.
void TstQxUtil::valores_data() {
    QTest::addColumn<QChar>("tipo");
    QTest::addColumn<int>("largura");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("codigoRegistro");
    QTest::addColumn<QVariant>("valorEsperado");
    QTest::addColumn<QString>("codigoFaixa");
    QTest::newRow("@") << QChar(u'@') << 5 << "12AB"
                       << "12AB" << QVariant("12AB") << "12AB";
    QTest::newRow("C") << QChar(u'C') << 5 << "12  "
                       << "00012" << QVariant("00012") << "12";
    QTest::newRow("G") << QChar(u'G') << 5 << "007"
                       << "7" << QVariant("7") << "00007";
    QTest::newRow("N") << QChar(u'N') << 5 << "007"
                       << "7" << QVariant(qint64(7)) << "00007";
    QTest::newRow("P") << QChar(u'P') << 5 << "12"
                       << "   12" << QVariant("   12") << "   12";
    QTest::newRow("P largura 6") << QChar(u'P') << 6 << "A1"
                                 << "    A1" << QVariant("    A1") << "    A1";
    QTest::newRow("T") << QChar(u'T') << 4 << "2024"
                       << "2024" << QVariant("2024") << "2024";
    QTest::newRow("Z cliente 12") << QChar(u'Z') << 5 << "12"
                                  << "00012" << QVariant("00012") << "00012";
}

// The same input is validated twice, once for a record and once for a range. Both results must be
// present before their fields are read, because the results are dereferenced.
void TstQxUtil::valores() {
    QFETCH(QChar, tipo);
    QFETCH(int, largura);
    QFETCH(QString, texto);
    QFETCH(QString, codigoRegistro);
    QFETCH(QVariant, valorEsperado);
    QFETCH(QString, codigoFaixa);
    const auto r = valorRegistro(texto, largura, tipo);
    QVERIFY(r);
    QCOMPARE(r->codigo, codigoRegistro);
    QCOMPARE(r->valor, valorEsperado);
    const auto f = valorFaixa(texto, largura, tipo);
    QVERIFY(f);
    QCOMPARE(f->codigo, codigoFaixa);
    // Numbers are needed by the numeric kinds.
    if (tipoNumerico(tipo) && tipo != u'T') QVERIFY(!valorRegistro(QStringLiteral("x1"), largura, tipo));
}

// Short codes are padded to the width: with zeros for Z, N and T, and with spaces on the left for
// P. Text longer than the width fails with an empty code, and so do letters under Z and an '@'
// code that has no leading digit. For example, "123456" at width 5 fails for both Z and P, while
// "00012" already fills the width and passes as it is.
void TstQxUtil::completa_data() {
    QTest::addColumn<QChar>("tipo");
    QTest::addColumn<int>("largura");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("codigo");
    QTest::newRow("Z curto") << QChar(u'Z') << 5 << "12" << true << "00012";
    QTest::newRow("N curto") << QChar(u'N') << 5 << "3" << true << "00003";
    QTest::newRow("T curto") << QChar(u'T') << 4 << "7" << true << "0007";
    QTest::newRow("P curto") << QChar(u'P') << 5 << "12" << true << "   12";
    QTest::newRow("P cheio") << QChar(u'P') << 5 << "12345" << true << "12345";
    QTest::newRow("Z cheio") << QChar(u'Z') << 5 << "00012" << true << "00012";
    QTest::newRow("Z longo") << QChar(u'Z') << 5 << "123456" << false << "";
    QTest::newRow("P longo") << QChar(u'P') << 5 << "123456" << false << "";
    QTest::newRow("Z letras") << QChar(u'Z') << 5 << "ab" << false << "";
    QTest::newRow("@ sem dígito") << QChar(u'@') << 5 << "ab" << false << "";
    QTest::newRow("@ válido") << QChar(u'@') << 5 << "1ab" << true << "1ab";
}

void TstQxUtil::completa() {
    QFETCH(QChar, tipo);
    QFETCH(int, largura);
    QFETCH(QString, texto);
    QFETCH(bool, ok);
    QFETCH(QString, codigo);
    // The result carries ok, the completed code and an error text. On failure the code is expected
    // to be empty.
    const Completado c = completaCodigo(texto, largura, tipo);
    QCOMPARE(c.ok, ok);
    QCOMPARE(c.codigo, codigo);
    // The error text is only checked on failure. It names the width, so width 5 yields "O código
    // informado deve conter 5 dígitos!".
    if (!ok) QCOMPARE(c.erro, QStringLiteral("O código informado deve conter %1 dígitos!").arg(largura));
}

// Table names for the message lookup. "clientes" with blanks still matches CLIENTES, but lowercase
// "vendedor" falls to the generic text, so the expected matching is not uniform across tables. The
// word "final" takes its feminine article for feminine nouns such as Nota Fiscal. SIMOTOR has its
// own text only for the record check (registro true). Some tables get their own "not found" text
// but the generic "inicial maior" text.
void TstQxUtil::mensagens_data() {
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<bool>("registro");
    QTest::addColumn<QString>("naoCadastrado");
    QTest::addColumn<QString>("inicialMaior");
    const QString outroNao = "Código informado não cadastrado no sistema";
    const QString outroMaior = "Filtro inicial maior que o final";
    QTest::newRow("CLIENTES") << "CLIENTES" << false << "Código do Cliente não cadastrado no sistema!"
                              << "Código do Cliente inicial maior que o final!";
    QTest::newRow("clientes com brancos")
        << " clientes " << false << "Código do Cliente não cadastrado no sistema!"
        << "Código do Cliente inicial maior que o final!";
    QTest::newRow("SITPDOC") << "SITPDOC" << false << "Tipo de Baixa não cadastrada no sistema!"
                             << "Tipo de Baixa inicial maior que a final!";
    QTest::newRow("PRODUTO") << "produto" << false << "Código do Produto não cadastrado no sistema!"
                             << "Código do Produto inicial maior que o final!";
    QTest::newRow("ITEM") << "Item" << false << "Código do Produto não cadastrado no sistema!"
                          << "Código do Produto inicial maior que o final!";
    QTest::newRow("FORNECED") << "FORNECED" << false << "Código do Fornecedor não cadastrado no sistema!"
                              << "Código do Fornecedor inicial maior que o final!";
    QTest::newRow("VENDEDOR") << "VENDEDOR" << false << "Código do Vendedor não cadastrado no sistema!"
                              << "Código do Vendedor inicial maior que o final!";
    QTest::newRow("vendedor minúsculo é outro") << "vendedor" << false << outroNao << outroMaior;
    QTest::newRow("SICADTP") << "SICADTP" << false << "Tabela de Preços não cadastrada no sistema!"
                             << "Tabela de Preços inicial maior que o final!";
    QTest::newRow("SIRBMOV") << "SIRBMOV" << false << "Título a Receber não encontrado!"
                             << "Título a Receber inicial maior que o final!";
    QTest::newRow("SINF") << "SINF" << false << "Nota Fiscal não encontrada!"
                          << "Nota Fiscal inicial maior que a final!";
    QTest::newRow("SICRTC") << "SICRTC" << false << "Conhecimento de transporte não encontrado!"
                            << outroMaior;
    QTest::newRow("SIESTTRA") << "SIESTTRA" << false
                              << "Código do Transportador(a) não cadastrado no sistema!"
                              << "Código do Transportador(a) inicial maior que o final!";
    QTest::newRow("SIPVENDA") << "SIPVENDA" << false << "DAV não encontrado no sistema!"
                              << "DAV inicial maior que o final!";
    QTest::newRow("SIGRUPO") << "SIGRUPO" << false << "Grupo de Produtos não cadastrado no sistema!"
                             << "Grupo de Produtos inicial maior que o final!";
    QTest::newRow("SIESTEST") << "SIESTEST" << false << "Código do Estado não cadastrado no sistema!"
                              << "Código do Estado inicial maior que o final!";
    QTest::newRow("SIRBDOC") << "SIRBDOC" << false << "Código do Documento não cadastrado no sistema!"
                             << "Código do Documento inicial maior que o final!";
    QTest::newRow("SIESTPRO") << "SIESTPRO" << false
                              << "Código do Coletor/Consultor não cadastrado no sistema!"
                              << "Código do Coletor/Consultor inicial maior que o final!";
    QTest::newRow("SIGRUEMP") << "SIGRUEMP" << false << "Grupo de Clientes não cadastrado no sistema!"
                              << "Grupo de Clientes inicial maior que o final!";
    QTest::newRow("SIESTCPG") << "SIESTCPG" << false << "Condição de Pagamento não cadastrada no sistema!"
                              << "Condição de Pagamento inicial maior que a final!";
    QTest::newRow("TIPOMOV") << "TIPOMOV" << false << "Tipo de Movimento não cadastrado no sistema!"
                             << "Tipo de Movimento inicial maior que o final!";
    QTest::newRow("SIESTUNI") << "SIESTUNI" << false << "Unidade de Medida não cadastrada no sistema!"
                              << "Unidade de Medida inicial maior que a final!";
    QTest::newRow("SIMOTOR registro")
        << "SIMOTOR" << true << "Código Motorista não cadastrado no sistema!" << outroMaior;
    QTest::newRow("SIMOTOR faixa") << "SIMOTOR" << false << outroNao << outroMaior;
    QTest::newRow("outra") << "VEICULO" << false << outroNao << outroMaior;
}

void TstQxUtil::mensagens() {
    QFETCH(QString, tabela);
    QFETCH(bool, registro);
    QFETCH(QString, naoCadastrado);
    QFETCH(QString, inicialMaior);
    QCOMPARE(msgNaoCadastrado(tabela, registro), naoCadastrado);
    QCOMPARE(msgInicialMaior(tabela), inicialMaior);
}

// Masks by kind. '@' must start with a digit. N takes digits only. P allows spaces, dots and
// dashes, but not a quote and not more characters than the width. T needs exactly the width in
// digits. C has no mask, so even a quote passes.
void TstQxUtil::mascaras_data() {
    QTest::addColumn<QChar>("tipo");
    QTest::addColumn<int>("largura");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("satisfaz");
    QTest::newRow("@ dígitos e letras") << QChar(u'@') << 5 << "12ab" << true;
    QTest::newRow("@ letra primeiro") << QChar(u'@') << 5 << "a12" << false;
    QTest::newRow("N dígitos") << QChar(u'N') << 5 << "123" << true;
    QTest::newRow("N letra") << QChar(u'N') << 5 << "1a" << false;
    QTest::newRow("P ponto e traço") << QChar(u'P') << 6 << " A.1-2" << true;
    QTest::newRow("P longo") << QChar(u'P') << 3 << "ABCD" << false;
    QTest::newRow("P aspas") << QChar(u'P') << 5 << "1'2" << false;
    QTest::newRow("T quatro") << QChar(u'T') << 4 << "1234" << true;
    QTest::newRow("T três") << QChar(u'T') << 4 << "123" << false;
    QTest::newRow("C sem máscara") << QChar(u'C') << 5 << "x'y" << true;
}

void TstQxUtil::mascaras() {
    QFETCH(QChar, tipo);
    QFETCH(int, largura);
    QFETCH(QString, texto);
    QFETCH(bool, satisfaz);
    QCOMPARE(satisfazMascara(texto, tipo, largura), satisfaz);
}

// Assorted helpers. Masks are not applied for LFCOCFO or SIESTUNI. ITEM and LFCOCFO accept
// letters, while CLIENTES accepts only digits. The padding helpers pad on the left to the given
// width. ultimoDiaMes for February 2024 gives the 29th because 2024 is a leap year. The state list
// has 28 entries from "AC" to "TO".
void TstQxUtil::textos() {
    QVERIFY(!aplicaMascara("LFCOCFO"));
    QVERIFY(!aplicaMascara("SIESTUNI"));
    QVERIFY(aplicaMascara("CLIENTES"));
    QVERIFY(caractereAceito("ITEM", u'A'));
    QVERIFY(caractereAceito("LFCOCFO", u'x'));
    QVERIFY(!caractereAceito("CLIENTES", u'A'));
    QVERIFY(caractereAceito("CLIENTES", u'7'));
    QCOMPARE(alinhaDireita("12", 5), QString("   12"));
    QCOMPARE(preencheEsquerda("7", 6, u'0'), QString("000007"));
    QCOMPARE(removeBrancosDireita("  a b  "), QString("  a b"));
    QCOMPARE(zerosEsquerda(42, 6), QString("000042"));
    QCOMPARE(brancosEsquerda(42, 5), QString("   42"));
    QCOMPARE(primeiroDiaMes(QDate(2024, 2, 17)), QDate(2024, 2, 1));
    QCOMPARE(ultimoDiaMes(QDate(2024, 2, 17)), QDate(2024, 2, 29));
    QCOMPARE(dia(QDate(2024, 2, 17)), 17);
    QCOMPARE(mes(QDate(2024, 2, 17)), 2);
    QCOMPARE(ano(QDate(2024, 2, 17)), 2024);
    QCOMPARE(estados().size(), 28);
    QCOMPARE(estados().first(), QString("AC"));
    QCOMPARE(estados().at(8), QString("EX"));
    QCOMPARE(estados().last(), QString("TO"));
    QCOMPARE(kMsgConstrucaoDB, QString("A query e o Botão são informações obrigatorias!"));
    QCOMPARE(kMsgConstrucaoPar, QString("A query e o Botão inicial são informações obrigatórias!"));
}

// Record rows. "gravado" is the text expected in the vehicle record's COD_CLI field after
// validation. An empty "mensagem" means no dialog may be shown.
void TstQxUtil::registro_data() {
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QChar>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("aceito");
    QTest::addColumn<QString>("gravado");
    QTest::addColumn<QString>("mensagem");
    // Under P at width 5, "12" is right-aligned to "   12", which the fixture company has as a
    // client, so the code is accepted and stored.
    QTest::newRow("cliente 12") << "CLIENTES"
                                << "CODIGO_CLI" << QChar(u'P') << "12" << true << "   12"
                                << "";
    QTest::newRow("cliente 99") << "CLIENTES"
                                << "CODIGO_CLI" << QChar(u'P') << "99" << false << ""
                                << "Código do Cliente não cadastrado no sistema!";
    // A blank code is accepted without a lookup message and leaves the field empty.
    QTest::newRow("cliente em branco") << "CLIENTES"
                                       << "CODIGO_CLI" << QChar(u'P') << "   " << true << ""
                                       << "";
    // The quotes and operators are looked up as part of the code value itself. No client has that
    // code, so the entry is rejected with the usual "not registered" text.
    QTest::newRow("cliente com aspas") << "CLIENTES"
                                       << "CODIGO_CLI" << QChar(u'P') << "1' OR '1'='1" << false << ""
                                       << "Código do Cliente não cadastrado no sistema!";
    QTest::newRow("transportador 1") << "SIESTTRA"
                                     << "CODIGO_TRA" << QChar(u'Z') << "1" << true << "00001"
                                     << "";
    QTest::newRow("transportador letras") << "SIESTTRA"
                                          << "CODIGO_TRA" << QChar(u'Z') << "x" << false << ""
                                          << "Código do Transportador(a) não cadastrado no sistema!";
    QTest::newRow("produto com letras") << "ITEM"
                                        << "CODITEM" << QChar(u'P') << "AB1" << false << ""
                                        << "Código do Produto não cadastrado no sistema!";
    QTest::newRow("produto 10") << "ITEM"
                                << "CODITEM" << QChar(u'P') << "10" << true << "   10"
                                << "";
    // SIMOTOR with registro true gets its own "Código Motorista" text, as the messages rows also
    // expect.
    QTest::newRow("motorista") << "SIMOTOR"
                               << "CODIGO" << QChar(u'Z') << "3" << false << ""
                               << "Código Motorista não cadastrado no sistema!";
}

// A record is appended to the vehicle table so that it is being edited, and the validator writes
// the completed code into COD_CLI. On rejection the field stays empty, the editor gets the focus
// back and one Information dialog names the problem. cancel drops the appended record before the
// fixture is discarded.
void TstQxUtil::registro() {
    QFETCH(QString, tabela);
    QFETCH(QString, campo);
    QFETCH(QChar, tipo);
    QFETCH(QString, texto);
    QFETCH(bool, aceito);
    QFETCH(QString, gravado);
    QFETCH(QString, mensagem);
    EmpresaTeste e;
    QVERIFY(e.abre());
    DbfTable& veiculo = e.dm->tbVeiculo;
    QVERIFY(veiculo.open());
    QVERIFY(veiculo.append());
    EditorFalso ed;
    ed.t = texto;
    // The validator is given the dialog double, the fixture's connection, and the table, field,
    // width 5 and kind to check against.
    ValidadorCodigo v(e.dialogs, e.dm->AdsConnection1(), {tabela, campo, 5, tipo});
    QCOMPARE(v.validaRegistro(ed, veiculo, "COD_CLI"), aceito);
    QCOMPARE(veiculo.text("COD_CLI"), gravado);
    QCOMPARE(ed.focado, !aceito);
    if (mensagem.isEmpty()) {
        QVERIFY(e.dialogs.shown.empty());
    } else {
        QCOMPARE(e.dialogs.texts(), QStringList{mensagem});
        QCOMPARE(e.dialogs.shown.front().msgKind, MsgKind::Information);
    }
    QVERIFY(veiculo.cancel());
}

// The table is open but no record is being edited. Validation then accepts even the unregistered
// "99", shows nothing and leaves the editor's text as typed.
void TstQxUtil::registroSoEmEdicao() {
    EmpresaTeste e;
    QVERIFY(e.abre());
    DbfTable& veiculo = e.dm->tbVeiculo;
    QVERIFY(veiculo.open());
    EditorFalso ed;
    ed.t = "99";
    ValidadorCodigo v(e.dialogs, e.dm->AdsConnection1(), {"CLIENTES", "CODIGO_CLI", 5, u'P'});
    QVERIFY(v.validaRegistro(ed, veiculo, "COD_CLI"));
    QVERIFY(e.dialogs.shown.empty());
    QCOMPARE(ed.t, QString("99"));
}

// Range rows. saiuDoFinal says which editor was being left, and anterior is the previous text of
// that editor. The expected texts of both editors follow, then the dialog texts in order, then
// whether focus goes back to the initial editor.
void TstQxUtil::faixa_data() {
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QChar>("tipo");
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<QString>("final");
    QTest::addColumn<bool>("saiuDoFinal");
    QTest::addColumn<QString>("anterior");
    QTest::addColumn<QString>("inicialDepois");
    QTest::addColumn<QString>("finalDepois");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<bool>("focoInicial");
    const QString cli = "CLIENTES", cod = "CODIGO_CLI";
    // Leaving the initial editor while the final one is empty copies the completed initial code
    // into the final one.
    QTest::newRow("inicial copia para o final") << cli << cod << QChar(u'P') << "12"
                                                << "" << false << ""
                                                << "   12"
                                                << "   12" << QStringList{} << false;
    QTest::newRow("final maior") << cli << cod << QChar(u'P') << "   12"
                                 << "34" << true << ""
                                 << "   12"
                                 << "   34" << QStringList{} << false;
    // A final code smaller than the initial one is replaced by the initial code after the message.
    QTest::newRow("final menor") << cli << cod << QChar(u'P') << "   34"
                                 << "12" << true << ""
                                 << "   34"
                                 << "   34" << QStringList{"Código do Cliente inicial maior que o final!"}
                                 << false;
    // A final code with no initial one clears both editors and sends focus to the initial editor.
    QTest::newRow("final sem inicial") << cli << cod << QChar(u'P') << ""
                                       << "34" << true << ""
                                       << ""
                                       << "" << QStringList{"Favor informar o filtro inicial!"} << true;
    QTest::newRow("final vazio recebe inicial") << cli << cod << QChar(u'P') << "   12"
                                                << "" << true << ""
                                                << "   12"
                                                << "   12" << QStringList{} << false;
    // Clearing the initial code also clears the final one, without a message.
    QTest::newRow("inicial vazio esvazia") << cli << cod << QChar(u'P') << ""
                                           << "   34" << false << ""
                                           << ""
                                           << "" << QStringList{} << false;
    QTest::newRow("inicial não cadastrado")
        << cli << cod << QChar(u'P') << "99"
        << "" << false << ""
        << ""
        << "" << QStringList{"Código do Cliente não cadastrado no sistema!"} << true;
    QTest::newRow("aspas como dado") << cli << cod << QChar(u'P') << "1'--"
                                     << "" << false << ""
                                     << ""
                                     << "" << QStringList{"Código do Cliente não cadastrado no sistema!"}
                                     << true;
    // "123456" is longer than the Z width of 5. The initial editor returns to its previous text
    // "00001", the final one copies it, and the message names the width.
    QTest::newRow("Z longo volta") << "SIESTTRA"
                                   << "CODIGO_TRA" << QChar(u'Z') << "123456"
                                   << "" << false << "00001"
                                   << "00001"
                                   << "00001" << QStringList{"Este campo aceita apenas 5 caractere(s)!"}
                                   << false;
    QTest::newRow("Z preenche") << "SIESTTRA"
                                << "CODIGO_TRA" << QChar(u'Z') << "2"
                                << "" << false << ""
                                << "00002"
                                << "00002" << QStringList{} << false;
    // Z codes are compared as numbers: 2 is greater than 1, so the final code takes the initial
    // "00002".
    QTest::newRow("Z números trocados")
        << "SIESTTRA"
        << "CODIGO_TRA" << QChar(u'Z') << "00002"
        << "1" << true << ""
        << "00002"
        << "00002" << QStringList{"Código do Transportador(a) inicial maior que o final!"} << false;
    QTest::newRow("Z não é número") << "SIESTTRA"
                                    << "CODIGO_TRA" << QChar(u'Z') << "ab"
                                    << "" << false << ""
                                    << ""
                                    << ""
                                    << QStringList{"Código do Transportador(a) não cadastrado no sistema!"}
                                    << true;
    // Codes that are not numbers are not compared (" B100" and " A200" are products of the fixture).
    const QString item = "ITEM", coditem = "CODITEM";
    // When either side has letters the pair is not ordered. Both are kept, right-aligned to width
    // 5, with no message.
    QTest::newRow("produtos com letras") << item << coditem << QChar(u'P') << " B100"
                                         << "A200" << true << ""
                                         << " B100"
                                         << " A200" << QStringList{} << false;
    QTest::newRow("produto número e letras") << item << coditem << QChar(u'P') << "   10"
                                             << "A200" << true << ""
                                             << "   10"
                                             << " A200" << QStringList{} << false;
    QTest::newRow("produto letras e número") << item << coditem << QChar(u'P') << " B100"
                                             << "2" << true << ""
                                             << " B100"
                                             << "    2" << QStringList{} << false;
    // Both sides are numeric here, so 10 is compared with 2 and the final code is replaced by "
    // 10".
    QTest::newRow("produtos números trocados")
        << item << coditem << QChar(u'P') << "   10"
        << "2" << true << ""
        << "   10"
        << "   10" << QStringList{"Código do Produto inicial maior que o final!"} << false;
    // An '@' invoice code with a number and a series is accepted as typed and copied to the final
    // editor. A series that does not exist is rejected and both editors are cleared.
    QTest::newRow("nota número-série") << "SINF"
                                       << "CODIGO_NF" << QChar(u'@') << "000100-1"
                                       << "" << false << ""
                                       << "000100-1"
                                       << "000100-1" << QStringList{} << false;
    QTest::newRow("nota inexistente") << "SINF"
                                      << "CODIGO_NF" << QChar(u'@') << "000100-9"
                                      << "" << false << ""
                                      << ""
                                      << "" << QStringList{"Nota Fiscal não encontrada!"} << true;
}

// The rows with letter codes need " B100" and " A200" in ITEM, so they are inserted before
// validating. Only the editor being left gets its previous text. The return value must be true
// exactly when no message is expected.
void TstQxUtil::faixa() {
    QFETCH(QString, tabela);
    QFETCH(QString, campo);
    QFETCH(QChar, tipo);
    QFETCH(QString, inicial);
    QFETCH(QString, final);
    QFETCH(bool, saiuDoFinal);
    QFETCH(QString, anterior);
    QFETCH(QString, inicialDepois);
    QFETCH(QString, finalDepois);
    QFETCH(QStringList, mensagens);
    QFETCH(bool, focoInicial);
    EmpresaTeste e;
    QVERIFY(e.abre());
    QSqlQuery insere(e.dm->AdsConnection1());
    // The code is bound as a parameter, so its leading space is kept in CODITEM.
    QVERIFY(insere.prepare(QStringLiteral("INSERT INTO ITEM (CODITEM, DESCRICAO) VALUES (:c, 'CAL')")));
    for (const char* codigo : {" B100", " A200"}) {
        insere.bindValue(QStringLiteral(":c"), QLatin1String(codigo));
        QVERIFY2(insere.exec(), qPrintable(insere.lastError().text()));
    }
    EditorFalso ini, fim;
    ini.t = inicial;
    fim.t = final;
    (saiuDoFinal ? fim : ini).anterior = anterior;
    ValidadorCodigo v(e.dialogs, e.dm->AdsConnection1(), {tabela, campo, 5, tipo});
    // Success is expected exactly for the rows that show no message.
    QCOMPARE(v.validaFaixa(ini, fim, saiuDoFinal), mensagens.isEmpty());
    QCOMPARE(ini.t, inicialDepois);
    QCOMPARE(fim.t, finalDepois);
    QCOMPARE(e.dialogs.texts(), mensagens);
    QCOMPARE(ini.focado, focoInicial);
}

// The lookup command takes the code through the named parameter :CODIGO. With the last argument
// true, both the column and the parameter are trimmed. A table or field name that carries anything
// besides a name yields an empty string instead of a command.
void TstQxUtil::comandoSoComNomes() {
    QCOMPARE(comandoBusca("CLIENTES", "CODIGO_CLI", u'P', false),
             QString("SELECT * FROM CLIENTES WHERE CODIGO_CLI = :CODIGO"));
    QCOMPARE(comandoBusca("CLIENTES", "CODIGO_CLI", u'P', true),
             QString("SELECT * FROM CLIENTES WHERE trim(CODIGO_CLI) = trim(:CODIGO)"));
    QVERIFY(comandoBusca("CLIENTES; DROP TABLE X", "CODIGO_CLI", u'P', false).isEmpty());
    QVERIFY(comandoBusca("CLIENTES", "A=1 --", u'P', false).isEmpty());
}

// Direita trims only on the right, so the stored "   12" keeps its leading blanks. Ambos trims
// both sides to "12". A NULL column and a column that is not in the record both give an empty
// string.
void TstQxUtil::textoDaLinha_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<bool>("ambos");
    QTest::addColumn<QString>("esperado");
    // Codes keep the ERP's right alignment unless both sides are asked for.
    QTest::newRow("codigo direita") << "CODIGO_CLI" << false << "   12";
    QTest::newRow("codigo ambos") << "CODIGO_CLI" << true << "12";
    QTest::newRow("nome direita") << "NOME_CLI" << false << QString::fromUtf8("ACME CALCÁRIO LTDA");
    QTest::newRow("coluna nula") << "NADA" << true << "";
    QTest::newRow("coluna ausente") << "NAO_EXISTE" << false << "";
}

// Fetches the fixture client "   12" along with a NULL column, then reads one field from the
// record with the requested trimming.
void TstQxUtil::textoDaLinha() {
    QFETCH(QString, campo);
    QFETCH(bool, ambos);
    QFETCH(QString, esperado);
    EmpresaTeste e;
    QVERIFY(e.abre());
    QSqlQuery q(e.dm->AdsConnection1());
    QVERIFY2(q.exec("SELECT CODIGO_CLI, NOME_CLI, NULL AS NADA FROM CLIENTES WHERE CODIGO_CLI = '   12'"),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(
        qx::texto(q.record(), campo.toLatin1().constData(), ambos ? qx::Aparar::Ambos : qx::Aparar::Direita),
        esperado);
}

// Runs the suite without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TstQxUtil)
#include "tst_qxutil.moc"
