#pragma once
// TDM, the data module: owns every table object, the SQL connection and its
// queries, and holds the station settings (Balanca.ini) and the company
// record in fields named after their keys and columns. Created first and
// destroyed last; services are given to it, never looked up.

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <memory>

#include "data/configuracao.h"
#include "data/dbftable.h"
#include "data/inifile.h"
#include "data/resultado.h"

namespace sqlbridge {
class Bridge;
}

namespace qx {

class Clock;
class OperatorDialogs;

class TDM : public QObject {
    Q_OBJECT
public:
    TDM(OperatorDialogs& dialogs, const Clock& clock, QObject* parent = nullptr);
    ~TDM() override;  // DataModuleDestroy

    // ---- Settings (Balanca.ini) --------------------------------------------
    QString DiretorioDados, Unidade, DiretorioRaiz, DiretorioPDF;
    QString OrdPesagem, Reindexa, Modelo, PesagemAut, Estilo, Assistente, Indice, Tabela, TipoImp, Gerador;
    int TempoIntervalo = 4000;
    // "Gravar" waits for a stable weight (ExigirPesoEstavel "S") up to EsperaPesoEstavel seconds.
    bool ExigirPesoEstavel = false;
    int EsperaPesoEstavel = 5;
    bool TaraFixa = false, TipoVeiculo = false;
    bool ControleSilo = false, OrdemCarregamento = false, FilaPesagem = true, ControleLote = false,
         BalancaNF = false;
    QString EnviarEmailTicketFornecedor, ExibirAbaTerminalConsulta, TextoEmailTicket;
    QString Porta, BaudRate, DataBits, Parity, StopBits, FlowControl;
    QString SmtpHost, SmtpLogin, SmtpSenha, DirZip;
    int SmtpPorta = 25, SmtpSSL = 0, SmtpTLS = 0, SmtpTimeout = 10, EmailPadrao = 0;
    QString SmtpArquivoCA;  // CONFIGMAIL.ARQUIVOCA: certificates of a company's own SMTP server (PEM)
    QString UserControlIP, UserControlDiretorio, UserControlDll, UserControlUsuario, UserControlSenha;

    // ---- Company record (DADOSSIS.DBF) ---------------------------------------
    QString EmpresaNome, EmpresaEndereco, EmpresaBairro, EmpresaCidade, EmpresaUF, EmpresaTelefone,
        EmpresaCNPJ, EmpresaInscEstadual, EmpresaCEP, EmpresaEmail, EmpresaTipoNF;
    QString DadosSisEmpresa, DadosSisEmail, CfgCadEsp, BalTEma;
    int TamItem = 5;
    bool TesteComAtivo = false;

    // ---- Table objects -------------------------------------------------------
    DbfTable tbCliente{QStringLiteral("CLIENTES.DBF")}, tbFornecedor{QStringLiteral("FORNECED.DBF")},
        tbProduto{QStringLiteral("ITEM.DBF")}, tbTransportadora{QStringLiteral("SIESTTRA.DBF")};
    DbfTable tbVeiculo{QStringLiteral("VEICULO.DBF")}, tbFila{QStringLiteral("FILA.DBF")},
        tbPesagem{QStringLiteral("PESAGEM.DBF")}, ibdCheckList{QStringLiteral("SICHKLIST.DBF")};
    DbfTable tbEmpresa{QStringLiteral("DADOSSIS.DBF")}, ibdDadosSis{QStringLiteral("DADOSSIS.DBF")};
    DbfTable tbTabela{QStringLiteral("SIESTTP.DBF")}, tbLoteBal{QStringLiteral("SILOTBAL.DBF")},
        tbForno{QStringLiteral("SIFORNO.DBF")}, tbBox{QStringLiteral("SIBOX.DBF")},
        tbSilo{QStringLiteral("SISILO.DBF")}, tbLotSal{QStringLiteral("SILOTSAL.DBF")};
    DbfTable ibdReceber{QStringLiteral("SIRBMOV.DBF")}, ibdChaves{QStringLiteral("SICHAVES.DBF")},
        ibdSinf{QStringLiteral("SINF.dbf")}, ibdSEPECIE{QStringLiteral("SEPECIE.DBF")},
        ibdSespecie{QStringLiteral("SESPECIE.DBF")};

    // ---- SQL over the same files ---------------------------------------------
    QSqlDatabase& AdsConnection1() { return m_db; }
    QSqlQuery& ibqAux() { return m_ibqAux; }
    QSqlQuery& ibqAux2() { return m_ibqAux2; }
    sqlbridge::Bridge* bridge() const { return m_bridge.get(); }
    // Prepares a statement of the catalogue (data/sql) on a query of this
    // connection, after bringing the table list up to date; false when the
    // name is unknown or the statement does not prepare.
    bool preparaComando(QSqlQuery& query, const char* nome);

    // ---- Configuration file ----------------------------------------------------
    Sucesso abreIni(const QString& caminho);
    IniFile& ini() { return m_ini; }
    bool bdNomeVazio() const;
    // Writes every missing key with its default and saves the file.
    Sucesso gravaChavesFaltantes(const PadroesSerial& serial = {});
    // Reads every key into the fields; creates DiretorioPDF when missing.
    void leConfiguracao();
    // Keys the settings window's save brings into effect at once.
    void leConfiguracaoImediata();
    // Scrambles and writes CONFIGMAIL.SENHA (the settings window's save).
    bool gravaSenhaSmtp(const QString& senha);
    bool gravaEstilo(const QString& estilo);  // Balanca.ESTILO "0", "1", "2"

    // ---- Data directory and company ----------------------------------------
    // Closes every table, points them and the SQL connection at
    // DiretorioDados; a failure with the reason when the connection fails.
    Sucesso apontaDiretorioDados();
    // The item code width from ITEM.DBF, then DADOSSIS (TAM_ITEM replaces it).
    Sucesso leDadosSis();
    // The company record with its OEM translation, tables created when
    // missing, the queue packed, the silo tables created.
    Sucesso verificaEmpresaETabelas();
    Sucesso leEmpresa();
    void criaTabelasFaltantes();
    // Packs FILA.DBF under an exclusive open; fails silently (false).
    bool compactaFila();
    static QString formataCNPJ(const QString& cgc);

    // ---- Services ---------------------------------------------------------------
    void tbClienteAfterOpen(DbfTable& t);
    void tbFornecedorAfterOpen(DbfTable& t);
    void tbProdutoAfterOpen(DbfTable& t);
    void tbTransportadoraAfterOpen(DbfTable& t);
    void tbVeiculoAfterInsert(DbfTable& t);
    // piso: the lowest value handed out (a counter behind the stored codes jumps to it).
    QString incrementaSICHAVES(const QString& campo, bool comoTexto, int largura, int teto, int piso = 0);
    void setUsuarioLogado(const QString& login) { m_usuario = login; }
    const QString& usuarioLogado() const { return m_usuario; }
    QString carimboUsuario() const;
    static QString SomenteDigitos(const QString& texto);
    void abrePesagemRecente();
    bool procIndicesOk();
    using ProgressoIndices =
        std::function<void(const QString& tabela, const QString& tag, int passo, int total)>;
    bool reconstroiIndices(const ProgressoIndices& progresso = {});

    OperatorDialogs& dialogs() { return m_dialogs; }
    const Clock& clock() const { return m_clock; }

private:
    std::vector<DbfTable*> tabelas();
    void configuraTabelas();
    bool tentaIncrementar(const QString& campo, bool comoTexto, int largura, int teto, int piso,
                          int& resultado);

    OperatorDialogs& m_dialogs;
    const Clock& m_clock;
    IniFile m_ini;
    QString m_usuario;
    QString m_connectionName;
    QSqlDatabase m_db;
    std::unique_ptr<sqlbridge::Bridge> m_bridge;
    QSqlQuery m_ibqAux, m_ibqAux2;
};

}  // namespace qx
