#pragma once
// The search profiles of the general search window, what every search needs
// from the program (ContextoPesquisa), the per-profile searches and the
// table-name dispatch evtBtnPesquisa.

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "data/resultado.h"
#include "search/modelolista.h"

class QWidget;

namespace qx {

class OperatorDialogs;
class TDM;

struct PerfilPesquisa {
    enum class Opcao {
        ConformeFiltroGrid,  // checked; greyed unless FILTRO_GRID is "S"
        Oculta,              // checked, greyed and hidden
    };
    QString tabela, titulo, chaves;
    QList<ColunaLista> colunas;
    int colunaFoco = 0;
    Opcao opcao = Opcao::Oculta;
    QString comandoBase, ordem;  // ordem: "" for none
    bool sempreMonta = false;    // loads its own statement whatever the caller passes
};

// The profile of a table name (exact, upper case), or null.
const PerfilPesquisa* perfilPesquisa(const QString& tabela);
// The statement the window runs: base, " where " + filter when given, sort clause.
QString comandoPerfil(const PerfilPesquisa& perfil, const QString& filtro);

struct ContextoPesquisa {
    OperatorDialogs* dialogs = nullptr;
    QSqlDatabase db;            // the data directory's connection (descriptions, validation)
    QString diretorioDados;     // named in the description error
    QString filtroGrid;         // GERAL.FILTRO_GRID of the ERP's qxzunq.ini
    int tamItem = 5;            // the product code width
    QWidget* janela = nullptr;  // parent of the search windows
};
// GERAL.FILTRO_GRID of qxzunq.ini in the ERP root ("" when absent).
QString leFiltroGrid(const QString& diretorioRaiz);
// The context of the running program: the data module's dialogs, connection and fields.
ContextoPesquisa contextoDe(TDM& dm, QWidget* janela = nullptr);

// Per-profile searches: the picked key, "" when nothing was picked. linha, when
// given, receives every field of the picked row (upper-case names).
using LinhaEscolhida = QList<QPair<QString, QString>>;
QString pesquisaClientes(const ContextoPesquisa& ctx, bool preparada, QSqlQuery& query, const QString& filtro,
                         LinhaEscolhida* linha = nullptr);
QString pesquisaFornecedores(const ContextoPesquisa& ctx, bool preparada, QSqlQuery& query,
                             const QString& filtro, LinhaEscolhida* linha = nullptr);
QString pesquisaProdutos(const ContextoPesquisa& ctx, bool preparada, QSqlQuery& query, const QString& filtro,
                         LinhaEscolhida* linha = nullptr);
QString pesquisaTransportadores(const ContextoPesquisa& ctx, bool preparada, QSqlQuery& query,
                                const QString& filtro, LinhaEscolhida* linha = nullptr);
QString pesquisaPerfil(const ContextoPesquisa& ctx, const PerfilPesquisa& perfil, bool preparada,
                       QSqlQuery& query, const QString& filtro, LinhaEscolhida* linha = nullptr);

// The dispatch of the bindings: the profile of the table, run unprepared with the filter.
QString evtBtnPesquisa(const ContextoPesquisa& ctx, const QString& tabela, const QString& filtro,
                       QSqlQuery& query);
QString msgTabelaSemPesquisa(const QString& tabela);

}  // namespace qx
