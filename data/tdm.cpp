/*
 * Implements the data module's lifetime, table wiring, settings reading and writing, and its SQL
 * connection. The constructor registers a private in-memory SQLite connection under a unique name
 * and hooks the per-table callbacks. leConfiguracao copies the ini keys into the public fields and
 * ends with leConfiguracaoImediata. apontaDiretorioDados closes every table, points it at the
 * local data directory, reopens the connection, attaches the bridge over the same files and
 * rebinds the two auxiliary queries. The destructor releases queries, bridge and connection before
 * removing the named connection.
 */
#include "data/tdm.h"

#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include "data/caminhos.h"
#include "data/catalogotabelas.h"
#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "sqlbridge/bridge.hpp"

namespace qx {

TDM::TDM(OperatorDialogs& dialogs, const Clock& clock, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_clock(clock) {
    // A unique name keeps each instance on its own connection, because addDatabase with a name
    // already in use replaces that connection.
    m_connectionName = QStringLiteral("qx_tdm_") + QUuid::createUuid().toString(QUuid::Id128);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // The database itself stays empty in memory; apontaDiretorioDados later attaches the bridge to
    // this handle.
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    configuraTabelas();
}

TDM::~TDM() {
    for (DbfTable* t : tabelas()) t->close();
    // Queries and bridge go before the connection closes, and m_db is reset at the end so
    // removeDatabase finds no copy still holding the connection.
    m_ibqAux = QSqlQuery();
    m_ibqAux2 = QSqlQuery();
    m_bridge.reset();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// tbEmpresa and ibdDadosSis both name DADOSSIS.DBF but are separate objects, so each is closed and
// repointed on its own.
std::vector<DbfTable*> TDM::tabelas() {
    return {&tbCliente, &tbFornecedor, &tbProduto,  &tbTransportadora, &tbVeiculo,  &tbFila,
            &tbPesagem, &ibdCheckList, &tbEmpresa,  &ibdDadosSis,      &tbTabela,   &tbLoteBal,
            &tbForno,   &tbBox,        &tbSilo,     &tbLotSal,         &ibdReceber, &ibdChaves,
            &ibdSinf,   &ibdSEPECIE,   &ibdSespecie};
}

void TDM::configuraTabelas() {
    // The callbacks capture this, which is sound only because the tables are members and die with
    // the module.
    tbCliente.afterOpen = [this](DbfTable& t) { tbClienteAfterOpen(t); };
    tbFornecedor.afterOpen = [this](DbfTable& t) { tbFornecedorAfterOpen(t); };
    tbProduto.afterOpen = [this](DbfTable& t) { tbProdutoAfterOpen(t); };
    tbTransportadora.afterOpen = [this](DbfTable& t) { tbTransportadoraAfterOpen(t); };
    tbVeiculo.afterInsert = [this](DbfTable& t) { tbVeiculoAfterInsert(t); };
    // The same file is read through two code pages: Cp850 for the company record and Cp1252 for
    // the system data.
    tbEmpresa.setTextCodePage(xbase::CodePage::Cp850);
    ibdDadosSis.setTextCodePage(xbase::CodePage::Cp1252);
    tbPesagem.setIndexFiles(arquivosIndicePesagem());
    (void)tbPesagem.setOrder(QStringLiteral("PECODPES"));
    tbVeiculo.setIndexFiles(arquivosIndiceVeiculo());
    (void)ibdSEPECIE.setOrder(QStringLiteral("SICODESP"));
}

// ---- Configuration file -------------------------------------------------------

Sucesso TDM::abreIni(const QString& caminho) { return m_ini.load(caminho); }

// Trimming makes a value of only spaces count as empty.
bool TDM::bdNomeVazio() const {
    return m_ini.readString(QStringLiteral("Apollo"), QStringLiteral("BDNome")).trimmed().isEmpty();
}

Sucesso TDM::gravaChavesFaltantes(const PadroesSerial& serial) {
    const int escritas = qx::gravaChavesFaltantes(m_ini, serial);
    // The save is skipped only when nothing was written and the file already existed, so a new
    // file is always created.
    if (escritas == 0 && m_ini.existed()) return {};
    return m_ini.save();
}

void TDM::leConfiguracao() {
    auto s = [this](const char* sec, const char* key) {
        return m_ini.readString(QLatin1String(sec), QLatin1String(key));
    };
    // Read first, because the next three fields and the PDF directory are all derived from it.
    DiretorioDados = s("Apollo", "BDNome").trimmed();
    Unidade = caminhos::unidade(DiretorioDados);
    DiretorioRaiz = caminhos::diretorioRaiz(DiretorioDados);
    DiretorioPDF = caminhos::diretorioPdf(DiretorioDados);
    if (!DiretorioPDF.isEmpty()) QDir().mkpath(DiretorioPDF);
    OrdPesagem = s("Outros", "OrdPesagem");
    TextoEmailTicket = s("Outros", "TextoEmailTicket");
    Indice = s("Apollo", "Indice");
    Porta = s("Comunicacao", "Porta");
    BaudRate = s("Comunicacao", "BaudRate");
    DataBits = s("Comunicacao", "DataBits");
    Parity = s("Comunicacao", "Parity");
    StopBits = s("Comunicacao", "StopBits");
    FlowControl = s("Comunicacao", "FlowControl");
    Gerador = s("Impressao", "Gerador");
    Modelo = s("Balanca", "Modelo");
    Estilo = s("Balanca", "ESTILO");
    Assistente = s("Balanca", "Assistente");
    Reindexa = s("Balanca", "Reindexa");
    Tabela = s("Registro", "Tabela");
    // A missing key reads as not "N", so TaraFixa and TipoVeiculo default to true. ControleSilo,
    // FilaPesagem and the others below need exactly "S", so a missing key leaves them false even
    // though FilaPesagem starts true.
    TaraFixa = s("Balanca", "TaraFixa") != QLatin1String("N");
    TipoVeiculo = s("Balanca", "TipoVeiculo") != QLatin1String("N");
    ControleSilo = s("Balanca", "ControleSilo") == QLatin1String("S");
    ControleLote = s("Balanca", "ControleLote") == QLatin1String("S");
    OrdemCarregamento = s("Balanca", "OrdemCarregamento") == QLatin1String("S");
    FilaPesagem = s("Balanca", "FilaPesagem") == QLatin1String("S");
    PesagemAut = s("Balanca", "PesagemAut");
    // Falls back to 4000 only when the key is absent.
    TempoIntervalo = m_ini.readInteger(QStringLiteral("Balanca"), QStringLiteral("TempoIntervalo"), 4000);
    ExigirPesoEstavel = m_ini.readString(QStringLiteral("Balanca"), QStringLiteral("ExigirPesoEstavel"),
                                         QStringLiteral("N")) == QLatin1String("S");
    EsperaPesoEstavel = m_ini.readInteger(QStringLiteral("Balanca"), QStringLiteral("EsperaPesoEstavel"), 5);
    TipoImp = s("Balanca", "TipoImp");
    UserControlIP = s("UserControl", "IP");
    UserControlDiretorio = s("UserControl", "diretorio");
    while (UserControlDiretorio.endsWith(QLatin1Char('\\')) ||
           UserControlDiretorio.endsWith(QLatin1Char('/')))
        UserControlDiretorio.chop(1);
    UserControlDll = s("UserControl", "dll");
    UserControlUsuario = s("UserControl", "usuario");
    UserControlSenha = leSenhaProtegida(s("UserControl", "senha"));
    DirZip = s("CONFIGMAIL", "DIRZIP");
    // Runs last so the same keys are refreshed whether the full read or only the immediate read is
    // done.
    leConfiguracaoImediata();
}

void TDM::leConfiguracaoImediata() {
    const QString mail = QStringLiteral("CONFIGMAIL");
    SmtpHost = m_ini.readString(mail, QStringLiteral("SMTP"));
    SmtpPorta = m_ini.readInteger(mail, QStringLiteral("PORTA"), 25);
    SmtpLogin = m_ini.readString(mail, QStringLiteral("LOGIN"));
    // Stored scrambled; gravaSenhaSmtp writes it through embaralhaSenha.
    SmtpSenha = desembaralhaSenha(m_ini.readString(mail, QStringLiteral("SENHA")));
    SmtpTimeout = m_ini.readInteger(mail, QStringLiteral("TIMEOUT"), 10);
    SmtpSSL = m_ini.readInteger(mail, QStringLiteral("SSL"), 0);
    SmtpTLS = m_ini.readInteger(mail, QStringLiteral("TLS"), 0);
    SmtpArquivoCA = m_ini.readString(mail, QStringLiteral("ARQUIVOCA"));
    EmailPadrao = m_ini.readInteger(mail, QStringLiteral("EMAILPADRAO"), 0);
    EnviarEmailTicketFornecedor =
        m_ini.readString(QStringLiteral("Outros"), QStringLiteral("EnviarEmailTicketFornecedor"));
    ExibirAbaTerminalConsulta =
        m_ini.readString(QStringLiteral("Outros"), QStringLiteral("ExibirAbaTerminalConsulta"));
    BalancaNF =
        m_ini.readString(QStringLiteral("Balanca"), QStringLiteral("BalancaNF")) == QLatin1String("S");
}

bool TDM::gravaSenhaSmtp(const QString& senha) {
    // The && short-circuits, so the file is saved only when the write succeeded.
    return m_ini.writeString(QStringLiteral("CONFIGMAIL"), QStringLiteral("SENHA"), embaralhaSenha(senha)) &&
           m_ini.save();
}

bool TDM::gravaEstilo(const QString& estilo) {
    if (!m_ini.writeString(QStringLiteral("Balanca"), QStringLiteral("ESTILO"), estilo) || !m_ini.save())
        return false;
    // The field changes only after the save succeeds, so it never disagrees with the file.
    Estilo = estilo;
    return true;
}

// ---- SQL ----------------------------------------------------------------------

Sucesso TDM::apontaDiretorioDados() {
    // Every table and the bridge use this local form of DiretorioDados.
    const QString dir = caminhos::diretorioLocal(DiretorioDados);
    for (DbfTable* t : tabelas()) {
        t->close();
        t->setDirectory(dir);
    }
    // Queries and bridge hold the SQLite handle, so they are released before close.
    m_ibqAux = QSqlQuery();
    m_ibqAux2 = QSqlQuery();
    m_bridge.reset();
    m_db.close();
    auto falha = [](const QString& motivo) { return Falha(motivo); };
    if (!m_db.open()) return falha(m_db.lastError().text());
    const QVariant h = m_db.driver()->handle();
    // The type name is checked before the cast below. Otherwise a different driver's handle would
    // be read as a sqlite3 pointer.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return falha(QStringLiteral("O driver QSQLITE não expõe a conexão SQLite."));
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    sqlbridge::Options options;
    // Files missing now are skipped when the table is declared.
    for (const QString& f : arquivosIndicePesagem())
        options.extraIndexes["PESAGEM"].push_back(f.toStdString());
    for (const QString& f : arquivosIndiceVeiculo())
        options.extraIndexes["VEICULO"].push_back(f.toStdString());
    // Each ERP table in tagsErp gets its own index files under its own key.
    for (const auto& [tabela, tags] : tagsErp())
        for (const QString& f : arquivosIndiceErp(QLatin1String(tabela)))
            options.extraIndexes[tabela].push_back(f.toStdString());
    std::string motivo;
    m_bridge = sqlbridge::Bridge::attach(handle, dir.toStdString(), options, &motivo);
    // On failure the bridge is null and both queries stay unbound, so preparaComando returns false
    // until a later call succeeds.
    if (!m_bridge) return falha(QString::fromStdString(motivo));
    // Rebound only after the bridge is attached, on the reopened connection.
    m_ibqAux = QSqlQuery(m_db);
    m_ibqAux2 = QSqlQuery(m_db);
    return {};
}

}  // namespace qx
