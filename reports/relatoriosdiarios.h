#pragma once
// The pages of the day-by-day reports (movements by date, daily movements, client per silo, ticket listing)
// laid out in bands from the rows their selections read, and the preview button of each window: the
// selection checked, the rows read, "Nenhum registro encontrado" or the report shown in the preview.

#include <QDate>

#include "reports/bandas.h"
#include "reports/saida.h"
#include "workflow/relatoriodiario.h"

namespace qx {
class TDM;
}

namespace qx::rel {

// What every page heading shows besides the rows.
struct Cabecalho {
    QString empresa;
    QDate hoje;
};

Relatorio layoutMovData(const QList<LinhaMovData>& linhas, const SelecaoMovData& s, bool matricial,
                        const Cabecalho& c);
Relatorio layoutMovimentacoes(const QList<LinhaMovimentacao>& linhas, const SelecaoMovimentacoes& s,
                              const Cabecalho& c);
Relatorio layoutClienteSilo(const QList<LinhaClienteSilo>& linhas, const SelecaoClienteSilo& s,
                            const Cabecalho& c);
Relatorio layoutListagem(const QList<LinhaListagem>& linhas, const SelecaoListagem& s, const Cabecalho& c);

// The preview buttons: true when the report reached the preview. Every refusal and failure reaches the
// operator through the data module's dialogs; a read stopped through progresso ends without a word.
bool visualizaMovData(TDM& dm, SaidaRelatorio& saida, const SelecaoMovData& s, bool matricial,
                      Progresso& progresso = semProgresso());
bool visualizaMovimentacoes(TDM& dm, SaidaRelatorio& saida, const SelecaoMovimentacoes& s,
                            Progresso& progresso = semProgresso());
bool visualizaClienteSilo(TDM& dm, SaidaRelatorio& saida, const SelecaoClienteSilo& s,
                          Progresso& progresso = semProgresso());
bool visualizaListagem(TDM& dm, SaidaRelatorio& saida, const SelecaoListagem& s,
                       Progresso& progresso = semProgresso());

}  // namespace qx::rel
