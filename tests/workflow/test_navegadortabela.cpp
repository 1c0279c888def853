// The record navigator bar's work on real tables: button states after each operation, the code of each
// kind, rights, searches, the close guard, and two stations (real processes) on one table.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "data/dbftable.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "data/seams/scripteddialogs.h"
#pragma GCC diagnostic pop
#include "workflow/navegadortabela.h"
#include "xbase/table.hpp"

using qx::BotoesNavegador;
using qx::TeDBTipoCampo;

namespace {

// The enabled buttons, by name, in bar order; "|consulta" when the list tab is enabled.
QString nomes(const BotoesNavegador& b) {
    // The array lists the buttons in bar order, so the joined string can be compared with a fixed
    // expectation; reordering it would break every expected string.
    QStringList out;
    const std::pair<bool, const char*> todos[] = {
        {b.incluir, "incluir"},     {b.alterar, "alterar"},   {b.gravar, "gravar"},
        {b.excluir, "excluir"},     {b.cancelar, "cancelar"}, {b.primeiro, "primeiro"},
        {b.anterior, "anterior"},   {b.proximo, "proximo"},   {b.ultimo, "ultimo"},
        {b.atualizar, "atualizar"}, {b.codigo, "codigo"},     {b.nome, "nome"}};
    for (const auto& [ligado, nome] : todos)
        if (ligado) out << QLatin1String(nome);
    return out.join(QLatin1Char(' ')) + (b.abaConsulta ? QStringLiteral("|consulta") : QString());
}

// A table T.DBF with a code field of the given type and width, a name, and the given codes.
struct Tabela {
    // dir is declared first, so it is destroyed last and the table file outlives the DbfTable.
    // dialogs is declared before nav because nav is constructed from it.
    QTemporaryDir dir;
    qx::DbfTable t{QStringLiteral("T.DBF")};
    qx::ScriptedDialogs dialogs;
    qx::NavegadorTabela nav{dialogs};

    Tabela(char tipo, int largura, const QStringList& codigos,
           TeDBTipoCampo kind = TeDBTipoCampo::nDbStrzero) {
        {
            // The inner block ends the lifetime of the xbase table x before the DbfTable is
            // pointed at the same file.
            auto x = xbase::Table::create(caminho().toStdString(),
                                          {{"CODIGO", tipo, uint16_t(largura), 0}, {"NOME", 'C', 20, 0}});
            int i = 0;
            for (const QString& c : codigos) {
                x->append();
                x->putText("CODIGO", c.toStdString());
                // Names are numbered from 1 in insertion order ("NOME 1", "NOME 2", …). The name
                // search in pesquisas relies on this.
                x->putText("NOME", QStringLiteral("NOME %1").arg(++i).toStdString());
                x->post();
            }
        }
        t.setDirectory(dir.path());
        nav.setTabela(&t);
        nav.config.campoCodigo = QStringLiteral("CODIGO");
        nav.config.campoNome = QStringLiteral("NOME");
        // kind defaults to nDbStrzero; only proximoCodigo passes another code kind.
        nav.config.tipo = kind;
    }
    QString caminho() const { return dir.filePath(QStringLiteral("T.DBF")); }
    QString botoes() const { return nomes(nav.botoes()); }
};

// Maps a step name to a navigator call. Calls that return nothing use the comma operator to yield
// true. An unknown name yields false, so the caller's QVERIFY2 fails and names the step.
bool passo(qx::NavegadorTabela& nav, const QString& p) {
    using N = qx::NavegadorTabela;
    static const QHash<QString, std::function<bool(N&)>> passos = {
        {"incluir", [](N& n) { return n.incluir(); }},
        {"alterar", [](N& n) { return n.alterar(); }},
        {"gravar", [](N& n) { return n.gravar(); }},
        {"cancelar", [](N& n) { return n.cancelar(), true; }},
        {"primeiro", [](N& n) { return n.primeiro(), true; }},
        {"anterior", [](N& n) { return n.anterior(), true; }},
        {"proximo", [](N& n) { return n.proximo(), true; }},
        {"ultimo", [](N& n) { return n.ultimo(), true; }},
        {"atualizar", [](N& n) { return n.atualizar(), true; }},
    };
    return passos.contains(p) && passos[p](nav);
}

// This is the bar on the last record, where tables open: proximo and ultimo are off, and every
// other navigation button is on.
const QString kNavegando =
    QStringLiteral("incluir alterar excluir primeiro anterior atualizar codigo nome|consulta");

}  // namespace

class TestNavegadorTabela : public QObject {
    Q_OBJECT

private slots:
    void proximoCodigo_data();
    void proximoCodigo();
    void estados_data();
    void estados();
    void semDireitoDeIncluirAindaAvisaDepois();
    void pesquisas();
    void exclusaoRespondidaNaoAvisaDepois();
    void fecharRespondidoNaoContinuaEditando();
    void gravarEhCancelarVoltamANavegar();
    void registroTravadoPorOutroProcesso();
    void registroLiberadoNaSegundaTentativa();
    void duasEstacoesIncluindoAoMesmoTempo();
};

void TestNavegadorTabela::proximoCodigo_data() {
    QTest::addColumn<char>("tipoCampo");
    QTest::addColumn<int>("largura");
    QTest::addColumn<QStringList>("codigos");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("esperado");
    // The code kinds are carried as int in the data columns and cast back to TeDBTipoCampo in
    // proximoCodigo.
    const int inteiro = int(TeDBTipoCampo::nDbInteger), zero = int(TeDBTipoCampo::nDbStrzero),
              branco = int(TeDBTipoCampo::nDbStrBranco), data = int(TeDBTipoCampo::nDbData),
              livre = int(TeDBTipoCampo::nDbLivre);
    // inteiro gives one above the highest code, or 1 on an empty table. Zeros pads to the field
    // width (00041 → 00042). brancos pads with spaces. data adds one day. The livre row expects
    // AB12, the code already stored.
    QTest::newRow("inteiro vazio") << 'N' << 8 << QStringList{} << inteiro << "1";
    QTest::newRow("inteiro") << 'N' << 8 << QStringList{"7", "8"} << inteiro << "9";
    QTest::newRow("zeros 00041") << 'C' << 5 << QStringList{"00040", "00041"} << zero << "00042";
    QTest::newRow("zeros vazio") << 'C' << 5 << QStringList{} << zero << "00001";
    QTest::newRow("brancos") << 'C' << 5 << QStringList{"   41"} << branco << "   42";
    QTest::newRow("data") << 'D' << 8 << QStringList{"2024-03-15"} << data << "2024-03-16";
    QTest::newRow("livre") << 'C' << 5 << QStringList{"AB12"} << livre << "AB12";
}

void TestNavegadorTabela::proximoCodigo() {
    QFETCH(char, tipoCampo);
    QFETCH(int, largura);
    QFETCH(QStringList, codigos);
    QFETCH(int, kind);
    QFETCH(QString, esperado);
    Tabela f(tipoCampo, largura, codigos, TeDBTipoCampo(kind));
    QVERIFY(f.nav.abre());
    QVERIFY(f.nav.incluir());
    (void)f.t.setText(QStringLiteral("NOME"), QStringLiteral("NOVO"));
    QVERIFY(f.nav.gravar());
    // A date field is read with date() and compared in ISO form; every other kind is compared as
    // stored text.
    const QString gravado = tipoCampo == 'D' ? f.t.date(QStringLiteral("CODIGO")).toString(Qt::ISODate)
                                             : f.t.text(QStringLiteral("CODIGO"));
    QCOMPARE(gravado, esperado);
    QCOMPARE(f.t.text(QStringLiteral("NOME")), QStringLiteral("NOVO"));
    // The count rising by exactly one shows gravar appended a single record.
    QCOMPARE(f.t.recordCount(), uint32_t(codigos.size() + 1));
}

// Each row: the table's codes, the steps in order, the enabled buttons after the last step.
void TestNavegadorTabela::estados_data() {
    QTest::addColumn<QStringList>("codigos");
    QTest::addColumn<QStringList>("passos");
    QTest::addColumn<QString>("botoes");
    const QStringList tres{"00001", "00002", "00003"};
    // On an empty table only incluir, atualizar, the two searches and the list tab are on.
    QTest::newRow("vazia") << QStringList{} << QStringList{} << "incluir atualizar codigo nome|consulta";
    QTest::newRow("aberta no último") << tres << QStringList{} << kNavegando;
    QTest::newRow("primeiro") << tres << QStringList{"primeiro"}
                              << "incluir alterar excluir proximo ultimo atualizar codigo nome|consulta";
    QTest::newRow("próximo do primeiro")
        << tres << QStringList{"primeiro", "proximo"}
        << "incluir alterar excluir primeiro anterior proximo ultimo atualizar codigo nome|consulta";
    // proximo past the end stays on the last record, giving the same bar as opening.
    QTest::newRow("próximo além do fim")
        << tres << QStringList{"primeiro", "proximo", "proximo", "proximo"} << kNavegando;
    // Three anterior steps from the last of three records reach the first, giving the same bar as
    // the "primeiro" row.
    QTest::newRow("anterior até o início")
        << tres << QStringList{"anterior", "anterior", "anterior"}
        << "incluir alterar excluir proximo ultimo atualizar codigo nome|consulta";
    // While inserting or editing, only gravar and cancelar are on, and the list tab is off.
    QTest::newRow("incluindo") << tres << QStringList{"incluir"} << "gravar cancelar";
    QTest::newRow("alterando") << tres << QStringList{"alterar"} << "gravar cancelar";
    QTest::newRow("cancelada a inclusão") << tres << QStringList{"incluir", "cancelar"} << kNavegando;
    // After the first record is saved into an empty table, all four navigation buttons are on.
    QTest::newRow("gravada a inclusão em vazia")
        << QStringList{} << QStringList{"incluir", "gravar"}
        << "incluir alterar excluir primeiro anterior proximo ultimo atualizar codigo nome|consulta";
    QTest::newRow("atualizada")
        << tres << QStringList{"primeiro", "atualizar"}
        << "incluir alterar excluir primeiro anterior proximo ultimo atualizar codigo "
           "nome|consulta";
}

void TestNavegadorTabela::estados() {
    QFETCH(QStringList, codigos);
    QFETCH(QStringList, passos);
    QFETCH(QString, botoes);
    Tabela f('C', 5, codigos);
    QVERIFY(f.nav.abre());
    // QVERIFY2 prints the name of the step that failed.
    for (const QString& p : passos) QVERIFY2(passo(f.nav, p), qPrintable(p));
    QCOMPARE(f.botoes(), botoes);
}

void TestNavegadorTabela::semDireitoDeIncluirAindaAvisaDepois() {
    Tabela f('C', 5, {"00001"});
    // Only the fourth right is true. The bar loses incluir, alterar and excluir, and proximo and
    // ultimo are off because the table opens on its last record.
    f.nav.config.direitos = {false, false, false, true};
    int depois = 0;
    f.nav.ganchos.afterInsert = [&] { ++depois; };
    QVERIFY(f.nav.abre());
    QCOMPARE(f.botoes(), QStringLiteral("primeiro anterior atualizar codigo nome|consulta"));
    QVERIFY(!f.nav.incluir());
    QVERIFY(!f.nav.alterar());
    // incluir is refused, yet afterInsert still runs once. The record count staying at 1 shows
    // nothing was appended.
    QCOMPARE(depois, 1);
    QCOMPARE(f.t.recordCount(), 1u);
}

void TestNavegadorTabela::pesquisas() {
    Tabela f('C', 5, {"00041", "00042", "00043"});
    QVERIFY(f.nav.abre());
    // The inputs are taken in order by the three prompts. "42" is padded to 00042. Lowercase "nome
    // 1" finds NOME 1, i.e. 00041. "99" finds nothing and leaves the record where it was.
    f.dialogs.inputs = {QStringLiteral("42"), QStringLiteral("nome 1"), QStringLiteral("99")};
    QVERIFY(f.nav.perguntaCodigo());
    QCOMPARE(f.t.text(QStringLiteral("CODIGO")), QStringLiteral("00042"));
    QVERIFY(f.nav.perguntaNome());
    QCOMPARE(f.t.text(QStringLiteral("CODIGO")), QStringLiteral("00041"));
    QVERIFY(!f.nav.perguntaCodigo());
    QCOMPARE(f.dialogs.shown.back().text, QStringLiteral("Registro não Encontrado!"));
    QCOMPARE(f.t.text(QStringLiteral("CODIGO")), QStringLiteral("00041"));
    // Without a code field configured, the code search fails with the configuration message
    // instead of asking.
    f.nav.config.campoCodigo.clear();
    QVERIFY(!f.nav.perguntaCodigo());
    QCOMPARE(f.dialogs.shown.back().text,
             QStringLiteral("Pesquisa não configurada corretamente!\r\nEntre em contato com o suporte!"));
}

void TestNavegadorTabela::exclusaoRespondidaNaoAvisaDepois() {
    Tabela f('C', 5, {"00001", "00002"});
    int depois = 0;
    f.nav.ganchos.afterDelete = [&] { ++depois; };
    QVERIFY(f.nav.abre());
    // Answering No makes excluir return false, yet afterDelete still runs. The Yes answer below
    // then deletes 00002, so ultimo lands on 00001.
    f.dialogs.answers = {qx::BtnNo};
    QVERIFY(!f.nav.excluir());
    QCOMPARE(f.dialogs.shown.back().text, QStringLiteral("Confirma a exclusão deste registro?"));
    QCOMPARE(depois, 1);
    f.dialogs.answers = {qx::BtnYes};
    QVERIFY(f.nav.excluir());
    QCOMPARE(depois, 2);
    f.nav.primeiro();
    f.nav.ultimo();
    QCOMPARE(f.t.text(QStringLiteral("CODIGO")), QStringLiteral("00001"));
    QCOMPARE(f.botoes(), kNavegando);
}

void TestNavegadorTabela::fecharRespondidoNaoContinuaEditando() {
    Tabela f('C', 5, {"00001"});
    QVERIFY(f.nav.abre());
    QVERIFY(f.nav.alterar());
    (void)f.t.setText(QStringLiteral("NOME"), QStringLiteral("MUDADO"));
    // During an edit, podeFechar asks first. No keeps the edit open; Yes cancels it and restores
    // the stored NOME 1.
    f.dialogs.answers = {qx::BtnNo};
    QVERIFY(!f.nav.podeFechar());
    QCOMPARE(f.dialogs.shown.back().text, QStringLiteral("Deseja sair, sem gravar as informações"));
    QVERIFY(f.nav.editando());
    f.dialogs.answers = {qx::BtnYes};
    QVERIFY(f.nav.podeFechar());
    QVERIFY(!f.nav.editando());
    QCOMPARE(f.t.text(QStringLiteral("NOME")), QStringLiteral("NOME 1"));
}

void TestNavegadorTabela::gravarEhCancelarVoltamANavegar() {
    Tabela f('C', 5, {"00001"});
    bool recusa = true;
    // A beforePost that returns false makes gravar fail and keeps the record in edit. Clearing
    // recusa lets the same edit save.
    f.nav.ganchos.beforePost = [&] { return !recusa; };
    QVERIFY(f.nav.abre());
    QVERIFY(f.nav.alterar());
    (void)f.t.setText(QStringLiteral("NOME"), QStringLiteral("OUTRO"));
    QVERIFY(!f.nav.gravar());  // the window's check refused: still editing
    QVERIFY(f.nav.editando());
    recusa = false;
    QVERIFY(f.nav.gravar());
    QCOMPARE(f.nav.estado(), qx::NavegadorTabela::Estado::Navegando);
    // The table is closed and reopened so the name is read back from the file, not from the edit
    // buffer.
    f.t.close();
    QVERIFY(f.t.open());
    QCOMPARE(f.t.text(QStringLiteral("NOME")), QStringLiteral("OUTRO"));
}

namespace {

// Starts the second station and waits (bounded) for its first line.
QString iniciaEstacao(QProcess& p, const QStringList& args) {
    // QX_ESTACAO is a string-literal macro naming the program started as the second station.
    p.start(QStringLiteral(QX_ESTACAO), args);
    // An empty return on a failed start makes the caller's compare fail instead of waiting.
    if (!p.waitForStarted(10000)) return {};
    // Waits at most 100 × 100 ms for a complete first line.
    for (int i = 0; i < 100 && !p.canReadLine(); ++i) p.waitForReadyRead(100);
    return QString::fromUtf8(p.readLine()).trimmed();
}

void encerraEstacao(QProcess& p) {
    // Closes the station's stdin, then waits up to 10 s for it to exit and kills it if it has not.
    p.closeWriteChannel();
    if (!p.waitForFinished(10000)) p.kill();
}

// Dialogs that let the other station go at the first timed question.
struct LiberaNaPergunta : qx::ScriptedDialogs {
    QProcess* outro = nullptr;
    // The question is recorded through the base class, then the other station is ended before Ok
    // is returned. The navigator's retry therefore runs with that station stopped.
    qx::MsgButton mensagemTempo(int s, const QString& m, const QString& t, bool c) override {
        qx::ScriptedDialogs::mensagemTempo(s, m, t, c);
        if (outro) encerraEstacao(*outro);
        return qx::BtnOk;
    }
};

}  // namespace

void TestNavegadorTabela::registroTravadoPorOutroProcesso() {
    Tabela f('C', 5, {"00001"});
    QProcess outro;
    // The test waits for the trava station's "pronto" before opening the navigator, so that
    // station is running before alterar tries the record.
    QCOMPARE(iniciaEstacao(outro, {"trava", f.caminho(), "1"}), QStringLiteral("pronto"));
    QVERIFY(f.nav.abre());
    // Ok asks for a retry and Cancel gives up, so exactly two questions are shown. The navigator
    // returns to Navegando with NOME unchanged.
    f.dialogs.answers = {qx::BtnOk, qx::BtnCancel};  // one retry, then give up
    QVERIFY(!f.nav.alterar());
    QCOMPARE(f.dialogs.shown.size(), size_t(2));
    QCOMPARE(f.dialogs.shown[0].kind, QStringLiteral("mensagemTempo"));
    QCOMPARE(f.dialogs.shown[0].text,
             QStringLiteral("Outro usuário já está editando este registro.\rDeseja tentar novamente?"));
    QCOMPARE(f.nav.estado(), qx::NavegadorTabela::Estado::Navegando);
    QCOMPARE(f.botoes(), kNavegando);
    QCOMPARE(f.t.text(QStringLiteral("NOME")), QStringLiteral("NOME 1"));
    encerraEstacao(outro);
}

void TestNavegadorTabela::registroLiberadoNaSegundaTentativa() {
    Tabela f('C', 5, {"00001"});
    // The test uses a separate navigator wired to LiberaNaPergunta and copies the fixture's
    // configuration. f.nav itself is never opened here.
    LiberaNaPergunta dialogs;
    qx::NavegadorTabela nav(dialogs);
    nav.setTabela(&f.t);
    nav.config = f.nav.config;
    QProcess outro;
    dialogs.outro = &outro;
    QCOMPARE(iniciaEstacao(outro, {"trava", f.caminho(), "1"}), QStringLiteral("pronto"));
    QVERIFY(nav.abre());
    QVERIFY(nav.alterar());
    // A single question shows the second attempt succeeded.
    QCOMPARE(dialogs.shown.size(), size_t(1));
    (void)f.t.setText(QStringLiteral("NOME"), QStringLiteral("DEPOIS"));
    QVERIFY(nav.gravar());
}

// Both stations propose the same code before either saves; the second save takes the next one.
void TestNavegadorTabela::duasEstacoesIncluindoAoMesmoTempo() {
    Tabela f('C', 5, {"00001", "00002"});
    QProcess a, b;
    // Both stations start before either saves, so each proposes 00003 from the same two stored
    // codes.
    QCOMPARE(iniciaEstacao(a, {"inclui", f.caminho(), "CODIGO", "strzero"}),
             QStringLiteral("proposto 00003"));
    QCOMPARE(iniciaEstacao(b, {"inclui", f.caminho(), "CODIGO", "strzero"}),
             QStringLiteral("proposto 00003"));
    QStringList gravados;
    // a saves first and b second. b's save moves to 00004, and its output is read only after it
    // has exited.
    for (QProcess* p : {&a, &b}) {
        p->write("grava\n");
        encerraEstacao(*p);
        gravados << QString::fromUtf8(p->readAll()).trimmed();
    }
    QCOMPARE(gravados, (QStringList{"gravado 00003", "gravado 00004"}));
    // f.t is opened here because f.nav.abre is never called in this test.
    QVERIFY(f.t.open());
    QStringList codigos;
    for ((void)f.t.first(); !f.t.eof(); (void)f.t.next()) codigos << f.t.text(QStringLiteral("CODIGO"));
    QCOMPARE(codigos, (QStringList{"00001", "00002", "00003", "00004"}));
}

QTEST_GUILESS_MAIN(TestNavegadorTabela)
#include "test_navegadortabela.moc"
