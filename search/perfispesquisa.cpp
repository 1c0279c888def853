/*
 * Maps table names to fixed search profiles and opens the general search window for them. Each
 * profile holds a title, a key field, columns with widths, a base SELECT, an ORDER BY and further
 * settings. perfilPesquisa finds a profile, and pesquisaPerfil applies it to a TfrmPesquisaGeral,
 * loads the query and shows the window modally. It then returns the window's result. contextoDe
 * gathers the connection, directories, item size and grid-filter setting from the data module for
 * these calls.
 */
#include "search/perfispesquisa.h"

#include <QCheckBox>

#include "data/caminhos.h"
#include "data/inifile.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "search/tfrmpesquisageral.h"

namespace qx {

namespace {

using C = ColunaLista;
using Opcao = PerfilPesquisa::Opcao;

// Built once, on first call, as a function-local static, so pointers from perfilPesquisa stay
// valid for the rest of the program. Table names are kept upper-case because lookup compares them
// with the upper-cased argument. Column field names may use any case, since the model upper-cases
// them.
const QList<PerfilPesquisa>& perfis() {
    static const QList<PerfilPesquisa> lista = {
        {QStringLiteral("CLIENTES"),
         QStringLiteral("Pesquisa de Clientes"),
         QStringLiteral("CODIGO_CLI"),
         {C{"Código", "CODIGO_CLI", 50}, C{"Status", "STATUS_CLI", 40},
          C{"Nome/Razão Social", "Nome_CLI", 250}, C{"Nome Fantasia", "FANT_CLI", 220},
          C{"Ret. ISS", "RET_ISS", 50}, C{"Cidade", "CIDADE_CLI", 120}, C{"Estado", "ESTADO_CLI", 48},
          C{"Endereço", "end_CLI", 250}, C{"Número", "nro_CLI", 50}, C{"Bairro", "BAIRRO_CLI", 150},
          C{"CEP", "CEP_CLI", 100}, C{"Fone", "Fone_CLI", 100}, C{"CPF", "CPF_CLI", 100},
          C{"CNPJ", "CGC_CLI", 100}, C{"Insc. Est.", "insest_CLI", 100}, C{"E-mail", "email", 300}},
         2,
         Opcao::ConformeFiltroGrid,
         QStringLiteral(
             "SELECT CODIGO_CLI, STATUS_CLI, NOME_CLI, FANT_CLI, RET_ISS, CIDADE_CLI, ESTADO_CLI, "
             "BAIRRO_CLI, END_CLI, NRO_CLI, CEP_CLI, FONE_CLI, CPF_CLI, CGC_CLI, INSEST_CLI, EMAIL "
             "FROM CLIENTES"),
         QStringLiteral("ORDER BY CODIGO_CLI"),
         false},
        {QStringLiteral("FORNECED"),
         QStringLiteral("Pesquisa de Fornecedores"),
         QStringLiteral("Codigo_FOR"),
         {C{"Código", "Codigo_For", 50}, C{"Nome/Razão Social", "nome_for", 300},
          C{"Cidade", "CIDADE_FOR", 180}, C{"Endereço", "end_FOR", 245}, C{"Número", "nro_FOR", 50},
          C{"Bairro", "BAIRRO_FOR", 150}, C{"CEP", "CEP_FOR", 100}, C{"Estado", "ESTADO_FOR", 50},
          C{"Fone", "Fone_FOR", 100}, C{"CPF", "CPF_FOR", 100}, C{"CNPJ", "CGC_FOR", 100},
          C{"Insc Est", "insest_FOR", 100}, C{"e-mail", "email", 300}},
         1,
         Opcao::Oculta,
         QStringLiteral("SELECT CODIGO_FOR, NOME_FOR, CIDADE_FOR, END_FOR, NRO_FOR, BAIRRO_FOR, CEP_FOR, "
                        "ESTADO_FOR, FONE_FOR, CPF_FOR, CGC_FOR, INSEST_FOR, EMAIL FROM FORNECED"),
         QStringLiteral("ORDER BY CODIGO_FOR"),
         true},
        {QStringLiteral("ITEM"),
         QStringLiteral("Pesquisa Produtos/Serviços"),
         QStringLiteral("coditem"),
         {C{"Código", "coditem", 96}, C{"Status", "STATUS_ITM", 40}, C{"Descrição", "DESCRICAO", 418},
          C{"Unidade", "UNIDADE", 50}, C{"Cód. Trib.", "CDTRIBI", 50}, C{"CST", "CODTRIBUT", 40},
          C{"Nº Original", "DESCNUM", 80}, C{"Grupo", "GRUPO", 70}, C{"Descrição Grupo", "desc_gru", 200},
          C{"Saldo Atual", "SALATUAL", 80}, C{"Preço de Venda", "Vendanorm", 80},
          C{"Código NCM", "Cod_NCM", 100}},
         2,
         Opcao::ConformeFiltroGrid,
         // The group's description is selected too, so that its column is filled.
         QStringLiteral("SELECT trim(I.CODITEM) AS CODITEM, I.*, SIGRUPO.DESC_GRU FROM ITEM I "
                        "LEFT JOIN SIGRUPO ON CODIGO_GRU = GRUPO"),
         QStringLiteral("ORDER BY I.CODITEM"),
         false},
        {QStringLiteral("SIESTTRA"),
         QStringLiteral("Pesquisa de Transportador"),
         QStringLiteral("CODIGO_TRA"),
         {C{"Código", "CODIGO_TRA", 55}, C{"Nome/Razão Social", "NOME_TRA", 250}, C{"Placa", "placa_TRA", 90},
          C{"Cidade", "CIDADE_TRA", 160}, C{"UF", "ESTADO_TRA", 40}, C{"Endereço", "END_TRA", 180},
          C{"Telefone", "fone_TRA", 150}, C{"CNPJ", "cgc_TRA", 100}},
         1,
         Opcao::Oculta,
         QStringLiteral("SELECT * FROM SIESTTRA"),
         QString(),
         true},
    };
    return lista;
}

}  // namespace

// Only the argument is upper-cased. Returns nullptr for a table with no profile.
const PerfilPesquisa* perfilPesquisa(const QString& tabela) {
    const QString nome = tabela.toUpper();
    for (const PerfilPesquisa& p : perfis())
        if (p.tabela == nome) return &p;
    return nullptr;
}

// The filter is appended as given after " where ", then the order clause. For example, base
// "SELECT * FROM SIESTTRA" with filter "X=1" and no order gives "SELECT * FROM SIESTTRA where
// X=1".
QString comandoPerfil(const PerfilPesquisa& perfil, const QString& filtro) {
    QString sql = perfil.comandoBase;
    if (!filtro.isEmpty()) sql += QStringLiteral(" where ") + filtro;
    if (!perfil.ordem.isEmpty()) sql += u' ' + perfil.ordem;
    return sql;
}

QString leFiltroGrid(const QString& diretorioRaiz) {
    IniFile ini;
    // When the ini file fails to load, the result is an empty filter.
    if (!ini.load(caminhos::iniErp(diretorioRaiz))) return {};
    return ini.readString(QStringLiteral("GERAL"), QStringLiteral("FILTRO_GRID"));
}

ContextoPesquisa contextoDe(TDM& dm, QWidget* janela) {
    ContextoPesquisa ctx;
    // dialogs points into dm, so the context must not outlive the data module.
    ctx.dialogs = &dm.dialogs();
    ctx.db = dm.AdsConnection1();
    ctx.diretorioDados = dm.DiretorioDados;
    ctx.filtroGrid = leFiltroGrid(dm.DiretorioRaiz);
    ctx.tamItem = dm.TamItem;
    ctx.janela = janela;
    return ctx;
}

QString pesquisaPerfil(const ContextoPesquisa& ctx, const PerfilPesquisa& perfil, bool preparada,
                       QSqlQuery& query, const QString& filtro, LinhaEscolhida* linha) {
    // The window is local and modal. Its result is read after exec returns, whether or not the
    // choice was confirmed.
    TfrmPesquisaGeral janela(ctx.janela);
    janela.aplicaPerfil(perfil, ctx.filtroGrid);
    // A profile whose last flag is set never reuses the prepared query. When loading fails, the
    // error is shown if dialogs are present, the window is never shown, and an empty string is
    // returned.
    if (const auto carregada = janela.carrega(query, preparada && !perfil.sempreMonta, filtro); !carregada) {
        if (ctx.dialogs) ctx.dialogs->erro(carregada.erro());
        return {};
    }
    janela.exec();
    const QString resultado = janela.resultado();
    if (janela.confirmado()) {
        // Only on confirmation is the query positioned by the window and the chosen row copied
        // out, and only when linha is given.
        janela.posicionaConsulta();
        if (linha) *linha = janela.linhaAtual();
    }
    return resultado;
}

QString pesquisaClientes(const ContextoPesquisa& ctx, bool preparada, QSqlQuery& query, const QString& filtro,
                         LinhaEscolhida* linha) {
    // The four wrappers dereference the lookup directly; each name they pass has a profile in
    // perfis.
    return pesquisaPerfil(ctx, *perfilPesquisa(QStringLiteral("CLIENTES")), preparada, query, filtro, linha);
}
QString pesquisaFornecedores(const ContextoPesquisa& ctx, bool preparada, QSqlQuery& query,
                             const QString& filtro, LinhaEscolhida* linha) {
    return pesquisaPerfil(ctx, *perfilPesquisa(QStringLiteral("FORNECED")), preparada, query, filtro, linha);
}
QString pesquisaProdutos(const ContextoPesquisa& ctx, bool preparada, QSqlQuery& query, const QString& filtro,
                         LinhaEscolhida* linha) {
    return pesquisaPerfil(ctx, *perfilPesquisa(QStringLiteral("ITEM")), preparada, query, filtro, linha);
}
QString pesquisaTransportadores(const ContextoPesquisa& ctx, bool preparada, QSqlQuery& query,
                                const QString& filtro, LinhaEscolhida* linha) {
    return pesquisaPerfil(ctx, *perfilPesquisa(QStringLiteral("SIESTTRA")), preparada, query, filtro, linha);
}

QString msgTabelaSemPesquisa(const QString& tabela) {
    return QStringLiteral(
               "Metodo evtBtnPesquisa da Unit QXUTIL não suporta pesquisa para esta tabela,\r\n"
               "entre em contato com o desenvolvedor!\rTabela informada : \"%1\"")
        .arg(tabela);
}

// An unknown table shows msgTabelaSemPesquisa as information and returns an empty string.
// Otherwise the search never reuses the query as prepared and reports no chosen row.
QString evtBtnPesquisa(const ContextoPesquisa& ctx, const QString& tabela, const QString& filtro,
                       QSqlQuery& query) {
    const PerfilPesquisa* perfil = perfilPesquisa(tabela);
    if (!perfil) {
        if (ctx.dialogs) ctx.dialogs->informacao(msgTabelaSemPesquisa(tabela));
        return {};
    }
    return pesquisaPerfil(ctx, *perfil, false, query, filtro);
}

}  // namespace qx
