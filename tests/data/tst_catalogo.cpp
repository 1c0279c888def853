// The tables the system creates: layouts byte by byte, creation failures and
// their messages, the silo group's skip, the ticket indexes and their rebuild.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "data/catalogotabelas.h"
#include "data/dbftable.h"
// GCC 12 sees a false "may be used uninitialized" in the double's input queue.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "data/seams/scripteddialogs.h"
#pragma GCC diagnostic pop
#include "xbase/table.hpp"

using namespace qx;

namespace {

// Fields as "NAME TYPE WIDTH DEC", in creation order, with TamItem = 8.
const QHash<QString, QString> kLayouts = {
    {"FILA.dbf",
     "CODIGO N 6 0,PESO N 11 0,DATA D 8 0,HORA C 8 0,PLACA C 8 0,TIPPESAGEM N 5 0,TIPOCARGA N 5 0,"
     "CODCLIENTE C 5 0,CODFOR C 5 0,CODPRODUTO C 8 0,QTDE C 6 0,APESO C 6 0,ESPECIE N 6 0,QTD_ESPECI C 5 0,"
     "STATUS N 6 0,NOMEMOT C 40 0,COD_SILO N 3 0,QTD_ESTIM N 10 0,CODTRANS C 5 0,ACOP01 C 8 0,ACOP02 C 8 0,"
     "PLACA2 C 8 0,UF2_PLACA C 2 0,PLACA3 C 8 0,UF3_PLACA C 2 0,TRANSP C 5 0,NOTA_FISCA C 8 0,HORAINI C 8 0,"
     "HORAFIM C 8 0,UF_PLACA C 2 0,ESPECI C 1 0,OBS C 200 0,VRUNITP N 14 3,PESO_BRUTO N 11 0,"
     "PESO_LIQUI N 11 0,TARA N 11 0,USUARIO C 10 0"},
    {"VEICULO.DBF",
     "CODIGO C 5 0,PLACA C 8 0,PLACA2 C 8 0,PLACA3 C 8 0,COD_CLI C 5 0,COD_FOR C 5 0,NOME C 30 0,"
     "NOME_MOT C 40 0,ANO C 4 0,MARCA C 30 0,TARA N 6 0,TRANSP C 5 0,CARGAMAX N 6 0,CARGA_EST N 10 2,TIPO C "
     "1 0,"
     "PLACA_UF C 2 0,UF2_PLACA C 2 0,UF3_PLACA C 2 0,CARGAMX N 10 2"},
    {"PESAGEM.dbf",
     "CODIGO C 6 0,PESO_BRUTO N 11 0,PESO_LIQUI N 11 0,TARA N 11 0,DATA D 8 0,HORAINI C 8 0,HORAFIM C 8 0,"
     "PLACA C 8 0,COD_PROD C 8 0,COD_CLI C 5 0,COD_FOR C 5 0,TIPPESAGEM C 10 0,NMOTORISTA C 40 0,"
     "NOTA_FISCA C 6 0,TIPCARGA C 10 0,IMPRESSAO C 1 0,VINCULO C 1 0,ESPECIE N 6 0,TRANSP C 5 0,ESPECI C 10 "
     "0,"
     "QTD_ESPECI C 5 0,COD_SILO N 3 0,UF_PLACA C 2 0,ACOP01 C 8 0,ACOP02 C 8 0,PLACA2 C 8 0,UF2_PLACA C 2 0,"
     "PLACA3 C 8 0,UF3_PLACA C 2 0,QTD_ESTIM N 12 2,STATUS C 1 0,USUARIO C 12 0,VRUNITP N 14 3,OBS C 200 0"},
    {"SICHKLIST.DBF",
     "CODIGO N 8 0,NO_TICKET C 6 0,DATA D 8 0,HORA C 5 0,COD_TRANS C 5 0,PLACA C 8 0,MOTORISTA C 150 0,"
     "TIPO_VEI N 2 0,TPVEIOU C 50 0,EST_CAR N 2 0,ESTCAROU C 50 0,CARFORR C 1 0,VEIAPROV C 1 0,"
     "OBSVEIC C 100 0,COD_PRO C 8 0,ESP_PRO N 2 0,ESPPROOU C 50 0,COLCALCAR N 2 0,COLCALOU C 50 0,"
     "GRANULOMET N 2 0,SITUACBAL N 2 0,ESTADOCOL N 2 0,MATCONFER C 1 0,PESCONFER C 1 0,SEMUMID C 1 0,"
     "OBSPRO C 100 0"},
    {"SISILO.DBF",
     "COD_SILO N 3 0,NO_SILO N 3 0,BOX N 3 0,CAPACIDADE N 10 2,STATUS_SIL C 1 0,DESCRICAO C 80 0"},
    {"SIBOX.DBF", "COD_BOX N 3 0,NO_BOX N 3 0,FORNO N 3 0,NOME_BOX C 80 0,STATUS_BOX C 1 0"},
    {"SIFORNO.DBF", "COD_FORNO N 3 0,NOME_FORNO C 20 0"},
    {"SILOTBAL.DBF", "CODIGO_LOT C 6 0,DATA_LOT D 8 0"},
    {"SILOTSAL.DBF", "LOTE C 6 0,SILO N 3 0,SALDO_ATU N 10 2,LIBERADO L 1 0,RESERVADO L 1 0"},
};

// Builds the 32-byte field descriptor a DBF header should hold for one "NAME TYPE WIDTH DEC"
// entry. The name's Latin-1 bytes go from offset 0, the type letter to 11, the width to 16 and the
// decimals to 17, and every other byte stays zero. "VRUNITP N 14 3", for example, gives 'N' at 11,
// 14 at 16 and 3 at 17. The names in kLayouts have at most 10 characters, so byte 10 stays zero
// and the name never reaches the type byte.
QByteArray descritor(const QString& campo) {
    const QStringList p = campo.split(' ');
    QByteArray d(32, '\0');
    const QByteArray nome = p[0].toLatin1();
    for (int i = 0; i < nome.size(); ++i) d[i] = nome[i];
    d[11] = p[1].at(0).toLatin1();
    d[16] = char(p[2].toInt());
    d[17] = char(p[3].toInt());
    return d;
}

// mkpath also creates missing parents and returns true if the directory already exists. The tests
// use it to occupy a file name with a directory, so the code under test cannot create a file
// there.
bool criaDiretorio(const QString& p) { return QDir().mkpath(p); }

}  // namespace

// Each *_data slot feeds rows to the slot of the same name without the suffix, as QtTest pairs
// them. Every test builds its own CatalogoTabelas over a fresh QTemporaryDir with a
// ScriptedDialogs double, which records the messages it was asked to show.
class TstCatalogo : public QObject {
    Q_OBJECT
private slots:
    void layouts_data();
    void layouts();
    void existenteNaoERecriada();
    void indicesDaPesagem();
    void falhaAoIniciar_data();
    void falhaAoIniciar();
    void falhaAoTerminar_data();
    void falhaAoTerminar();
    void diretorioSomenteLeitura();
    void reconstroiIndices_data();
    void reconstroiIndices();
    void reconstrucaoComTabelaEmUso();
};

// One row per table, named after its file. QHash gives no fixed order, but the rows do not depend
// on each other.
void TstCatalogo::layouts_data() {
    QTest::addColumn<QString>("arquivo");
    for (auto it = kLayouts.cbegin(); it != kLayouts.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

// Creates every table with item width 8, the width the kLayouts widths were written for. It then
// checks the raw header of the row's file against the expected layout, byte by byte.
void TstCatalogo::layouts() {
    QFETCH(QString, arquivo);
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    CatalogoTabelas cat(dir.path(), 8, dialogs);
    // The && chain stops at the first failure, so a failed creation also leaves the later tables
    // out of this check.
    QVERIFY(cat.criaVeiculo() && cat.criaPesagem() && cat.criaCheckList() && cat.criaFila());
    cat.criaSilos();
    // On failure, the recorded dialog texts are joined into the test message to show which
    // creation complained.
    QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join("|")));
    QFile f(dir.filePath(arquivo));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray h = f.readAll();
    const QStringList campos = kLayouts.value(arquivo).split(',');
    QCOMPARE(uint8_t(h[0]), uint8_t(0x03));  // FoxPro-compatible, no memo
    // Bytes 8-9 hold the header length, little-endian. The expected value is the 32-byte file
    // header, 32 bytes per field, the 0x0D terminator and one more byte. For SIFORNO.DBF, with 2
    // fields, that is 32 + 64 + 2 = 98.
    const int headerLen = uint8_t(h[8]) | (uint8_t(h[9]) << 8);
    QCOMPARE(headerLen, 32 + 32 * int(campos.size()) + 2);
    // Starts at 1 for the deletion-flag byte in front of every record. Each field then adds its
    // width, so SIFORNO.DBF gives 1 + 3 + 20 = 24.
    int recLen = 1;
    for (int i = 0; i < campos.size(); ++i) {
        const QByteArray d = h.mid(32 + 32 * i, 32);
        const QByteArray e = descritor(campos[i]);
        QCOMPARE(d.left(12), e.left(12));  // name and type
        QCOMPARE(uint8_t(d[16]), uint8_t(e[16]));
        QCOMPARE(uint8_t(d[17]), uint8_t(e[17]));
        recLen += uint8_t(e[16]);
    }
    // The field list must end with 0x0D straight after the last descriptor.
    QCOMPARE(uint8_t(h[32 + 32 * campos.size()]), uint8_t(0x0D));
    // Bytes 10-11 hold the record length, little-endian, which must equal the sum built in the
    // loop.
    QCOMPARE(int(uint8_t(h[10]) | (uint8_t(h[11]) << 8)), recLen);
    // No leftover "<name>.tmp" may remain once creation has finished.
    QVERIFY(!QFile::exists(dir.filePath(arquivo + ".tmp")));
}

// A table whose name exists in another letter case must be reported as JaExiste and left
// untouched. On a case-sensitive file system this shows that the existence check ignores case.
void TstCatalogo::existenteNaoERecriada() {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    CatalogoTabelas cat(dir.path(), 5, dialogs);
    QFile f(dir.filePath("veiculo.dbf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QCOMPARE(cat.criaTabela("VEICULO.DBF", camposVeiculo(), "a", "b"), CatalogoTabelas::Resultado::JaExiste);
    // The one-byte file is not overwritten and no upper-case twin is created beside it.
    QCOMPARE(QFileInfo(dir.filePath("veiculo.dbf")).size(), 1);
    QVERIFY(!QFile::exists(dir.filePath("VEICULO.DBF")));
}

// Creating PESAGEM must also create three CDX files, each holding a tag of the same name. The part
// after ':' in each entry is the key expression that tag must have.
void TstCatalogo::indicesDaPesagem() {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    CatalogoTabelas cat(dir.path(), 5, dialogs);
    QVERIFY(cat.criaPesagem());
    const QStringList esperados = {"PECODPES:CODIGO", "PEDATPES:DTOS(DATA)+CODIGO",
                                   "PEPLAPES:PLACA+CODIGO+DTOS(DATA)"};
    xbase::OpenOptions o;
    for (const QString& e : esperados) {
        // section(':', 0, 0) keeps the text before the first colon. "PECODPES:CODIGO" gives the
        // file PECODPES.cdx.
        const QString arq = dir.filePath(e.section(':', 0, 0) + ".cdx");
        QVERIFY2(QFile::exists(arq), qPrintable(arq));
        o.indexes.push_back(arq.toStdString());
    }
    // Opens PESAGEM with all three bags attached, so every tag can be selected by name.
    auto t = xbase::Table::open(dir.filePath("PESAGEM.dbf").toStdString(), o);
    for (const QString& e : esperados) {
        t->setOrder(e.section(':', 0, 0).toStdString());
        // section(':', 1) keeps everything after the first colon, here the whole key expression.
        QCOMPARE(QString::fromStdString(t->orderTag()->info().keyExpr), e.section(':', 1));
        // Switching the order must neither drop nor add bags.
        QCOMPARE(t->bags().size(), size_t(3));
    }
}

// bloqueado is the name a directory takes over, and mensagens is the exact list of dialog texts
// expected. The files in criados must exist afterwards and those in ausentes must not. In the silo
// group, a blocked SIBOX skips only the tables after it, while a blocked SISILO skips the whole
// group; the other tables still get created. The SIBOX row expects its own message text. A blocked
// PESAGEM also leaves its index files uncreated.
void TstCatalogo::falhaAoIniciar_data() {
    QTest::addColumn<QString>("bloqueado");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QStringList>("criados");
    QTest::addColumn<QStringList>("ausentes");
    QTest::newRow("SIBOX pula o resto do grupo")
        << "SIBOX.DBF" << QStringList{"Erro na criação do arquivo!!"} << QStringList{"SISILO.DBF", "FILA.dbf"}
        << QStringList{"SIFORNO.DBF", "SILOTBAL.DBF", "SILOTSAL.DBF"};
    QTest::newRow("SISILO pula o grupo todo")
        << "SISILO.DBF" << QStringList{"Erro na criação do arquivo!"} << QStringList{"PESAGEM.dbf"}
        << QStringList{"SIBOX.DBF", "SIFORNO.DBF", "SILOTBAL.DBF", "SILOTSAL.DBF"};
    QTest::newRow("FILA") << "FILA.dbf" << QStringList{"Erro na criação do arquivo!"}
                          << QStringList{"SILOTSAL.DBF", "SICHKLIST.DBF"} << QStringList{};
    QTest::newRow("PESAGEM") << "PESAGEM.dbf" << QStringList{"Erro na criação do arquivo!"}
                             << QStringList{"VEICULO.DBF", "SICHKLIST.DBF"} << QStringList{"PECODPES.cdx"};
}

// Runs the creation calls in start-up order, checks what was shown and created, then frees the
// name. A second catalog must then create the skipped tables silently.
void TstCatalogo::falhaAoIniciar() {
    QFETCH(QString, bloqueado);
    QFETCH(QStringList, mensagens);
    QFETCH(QStringList, criados);
    QFETCH(QStringList, ausentes);
    QTemporaryDir dir;
    // A directory named like the file: the name cannot be taken.
    QVERIFY(criaDiretorio(dir.filePath(bloqueado)));
    ScriptedDialogs dialogs;
    CatalogoTabelas cat(dir.path(), 5, dialogs);
    // Return values are ignored here because one of these calls is meant to fail.
    cat.criaVeiculo();
    cat.criaPesagem();
    cat.criaCheckList();
    cat.criaFila();
    cat.criaSilos();
    QCOMPARE(dialogs.texts(), mensagens);
    // Every failure dialog must offer only the OK button.
    for (const auto& s : dialogs.shown) QCOMPARE(s.buttons, MsgButtons(BtnOk));
    for (const QString& c : criados) QVERIFY2(QFileInfo(dir.filePath(c)).isFile(), qPrintable(c));
    for (const QString& a : ausentes) QVERIFY2(!QFileInfo::exists(dir.filePath(a)), qPrintable(a));
    // The next start creates what was skipped.
    QVERIFY(QDir(dir.filePath(bloqueado)).removeRecursively());
    ScriptedDialogs depois;
    CatalogoTabelas cat2(dir.path(), 5, depois);
    cat2.criaPesagem();
    cat2.criaFila();
    cat2.criaSilos();
    QVERIFY(depois.shown.empty());
    for (const QString& a : ausentes) QVERIFY2(QFileInfo(dir.filePath(a)).isFile(), qPrintable(a));
}

// A directory named "<table>.tmp" makes creation fail late, after it has started, instead of at
// the name check. FILA and SILOTSAL name the table in their message; VEICULO and SIBOX use the
// short text. The last row blocks nothing and passes an item width of 300, more than the one-byte
// width at offset 16 that descritor mirrors can hold.
void TstCatalogo::falhaAoTerminar_data() {
    QTest::addColumn<QString>("temporario");
    QTest::addColumn<int>("tamItem");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("ausente");
    QTest::newRow("FILA") << "FILA.dbf.tmp" << 5 << "Erro na criação da tabela FILA.dbf!"
                          << "FILA.dbf";
    QTest::newRow("SILOTSAL") << "SILOTSAL.DBF.tmp" << 5 << "Erro na criação da tabela SILOTSAL.dbf!"
                              << "SILOTSAL.DBF";
    QTest::newRow("VEICULO") << "VEICULO.DBF.tmp" << 5 << "Erro na criação!"
                             << "VEICULO.DBF";
    QTest::newRow("SIBOX") << "SIBOX.DBF.tmp" << 5 << "Erro na criação!"
                           << "SIBOX.DBF";
    QTest::newRow("largura do item invalida") << "" << 300 << "Erro na criação!"
                                              << "PESAGEM.dbf";
}

// Picks the creation call from the table expected to be missing. SILOTSAL and SIBOX both belong to
// criaSilos.
void TstCatalogo::falhaAoTerminar() {
    QFETCH(QString, temporario);
    QFETCH(int, tamItem);
    QFETCH(QString, mensagem);
    QFETCH(QString, ausente);
    QTemporaryDir dir;
    if (!temporario.isEmpty()) QVERIFY(criaDiretorio(dir.filePath(temporario)));
    ScriptedDialogs dialogs;
    CatalogoTabelas cat(dir.path(), tamItem, dialogs);
    if (ausente == "FILA.dbf")
        cat.criaFila();
    else if (ausente == "VEICULO.DBF")
        cat.criaVeiculo();
    else if (ausente == "PESAGEM.dbf")
        cat.criaPesagem();
    else
        cat.criaSilos();
    // Exactly one dialog, and it must carry the row's message.
    QVERIFY(dialogs.texts().contains(mensagem));
    QCOMPARE(dialogs.texts().size(), 1);
    QVERIFY(!QFileInfo::exists(dir.filePath(ausente)));
    // Unlike a failure when creation starts, a SIBOX failure at this stage does not skip the rest
    // of the silo group.
    if (ausente == "SIBOX.DBF") QVERIFY(QFileInfo(dir.filePath("SILOTSAL.DBF")).isFile());  // no skip
}

// With the directory read-only, all five creation calls must fail with the same message. That is
// one per call, since a failing silo group reports once.
void TstCatalogo::diretorioSomenteLeitura() {
    // The root user bypasses directory permissions, so the creations would succeed.
    if (geteuid() == 0) QSKIP("root writes into read-only directories");
    QTemporaryDir dir;
    // Keeps read and search permission for the owner but removes write, so no file can be created
    // inside.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    ScriptedDialogs dialogs;
    CatalogoTabelas cat(dir.path(), 5, dialogs);
    cat.criaVeiculo();
    cat.criaPesagem();
    cat.criaCheckList();
    cat.criaFila();
    cat.criaSilos();
    // Write permission must come back before QTemporaryDir's destructor runs, or it could not
    // delete the directory.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(dialogs.texts(), QStringList(5, "Erro na criação do arquivo!"));
}

// indice selects the index kind, arquivos lists files that must exist afterwards, and passos is
// both the final step and the total the progress callback must report. The nsx row also lists the
// CDX files that creating PESAGEM leaves behind.
void TstCatalogo::reconstroiIndices_data() {
    QTest::addColumn<QString>("indice");
    QTest::addColumn<QStringList>("arquivos");
    QTest::addColumn<int>("passos");
    QTest::newRow("nsx") << "nsx"
                         << QStringList{"peCodPes.nsx", "peDatPes.nsx", "pePlaPes.nsx", "PECODPES.cdx",
                                        "PEDATPES.cdx", "PEPLAPES.cdx", "veCodVei.nsx", "vePlaVei.nsx"}
                         << 8;
    QTest::newRow("CDX") << "CDX"
                         << QStringList{"PECODPES.cdx", "PEDATPES.cdx", "PEPLAPES.cdx", "veCodVei.cdx",
                                        "vePlaVei.cdx"}
                         << 5;
}

// Fills PESAGEM, rebuilds the indexes of PESAGEM and VEICULO, and then checks the progress, the
// files and the restored order.
void TstCatalogo::reconstroiIndices() {
    QFETCH(QString, indice);
    QFETCH(QStringList, arquivos);
    QFETCH(int, passos);
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    CatalogoTabelas cat(dir.path(), 5, dialogs);
    QVERIFY(cat.criaPesagem() && cat.criaVeiculo());
    DbfTable pesagem("PESAGEM.dbf"), veiculo("VEICULO.DBF");
    pesagem.setDirectory(dir.path());
    veiculo.setDirectory(dir.path());
    pesagem.setIndexFiles(arquivosIndicePesagem());
    QVERIFY(pesagem.open());
    // Codes are appended in descending order, 000003 to 000001. first() returning 000001 therefore
    // proves the order comes from the index, not from physical record order.
    for (int i = 3; i >= 1; --i) {
        QVERIFY(pesagem.append());
        // "3" padded to six digits with zeros becomes "000003", the full width of CODIGO.
        QVERIFY(pesagem.setText("CODIGO", QString::number(i).rightJustified(6, '0')));
        QVERIFY(pesagem.setText("PLACA", "ABC1234"));
        QVERIFY(pesagem.post());
    }
    int ultimo = 0, total = 0;
    QVERIFY(
        cat.reconstroiIndices(indice, pesagem, veiculo, [&](const QString&, const QString&, int p, int t) {
            ultimo = p;
            total = t;
        }));
    QVERIFY(dialogs.shown.empty());
    QCOMPARE(ultimo, passos);
    QCOMPARE(total, passos);
    for (const QString& a : arquivos) QVERIFY2(QFileInfo(dir.filePath(a)).isFile(), qPrintable(a));
    // The rebuild leaves PESAGEM closed but with PECODPES selected as its order, ready for the
    // next open().
    QVERIFY(!pesagem.isOpen());
    QCOMPARE(pesagem.order(), QString("PECODPES"));
    QVERIFY(pesagem.open());
    QVERIFY(pesagem.first());
    QCOMPARE(pesagem.text("CODIGO"), QString("000001"));
    // Seeks 000003 through the rebuilt PECODPES index. An empty result counts as a miss.
    QVERIFY(pesagem.seek("000003").valorOu(false));
}

// A table that another handle holds open must make the rebuild return false and show one message
// starting with the table name. Work then stops before VEICULO is touched.
void TstCatalogo::reconstrucaoComTabelaEmUso() {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    CatalogoTabelas cat(dir.path(), 5, dialogs);
    QVERIFY(cat.criaPesagem() && cat.criaVeiculo());
    // Another holder of the table (here a shared open of this process).
    auto outra = xbase::Table::open(dir.filePath("PESAGEM.dbf").toStdString());
    DbfTable pesagem("PESAGEM.dbf"), veiculo("VEICULO.DBF");
    pesagem.setDirectory(dir.path());
    veiculo.setDirectory(dir.path());
    // An empty callback is passed, since no progress is expected to be reported.
    QVERIFY(!cat.reconstroiIndices("nsx", pesagem, veiculo, {}));
    QCOMPARE(dialogs.shown.size(), size_t(1));
    QVERIFY(dialogs.shown[0].text.startsWith("Erro ao reindexar PESAGEM.dbf: "));
    QVERIFY(!QFileInfo::exists(dir.filePath("veCodVei.nsx")));  // stopped before VEICULO
}

QTEST_GUILESS_MAIN(TstCatalogo)
#include "tst_catalogo.moc"
