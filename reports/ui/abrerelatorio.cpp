/*
 * Maps a report command's name to its selection window and runs that window modally. Every branch
 * goes through one template that builds the window on the stack, so it is destroyed as soon as
 * exec returns. The result only tells the caller whether the name was known.
 */
#include "reports/ui/abrerelatorio.h"

#include "reports/ui/tfrmclientesilo.h"
#include "reports/ui/tfrmmovimentacoes.h"
#include "reports/ui/tfrmmovmensal.h"
#include "reports/ui/tfrmmovmensalveiculo.h"
#include "reports/ui/tfrmpesagempdata.h"
#include "reports/ui/tfrmrelmovdata.h"

namespace qx {

namespace {

template <class Janela>
void abre(TDM& dm, OperatorDialogs& dialogs, QWidget* parent, const std::function<void()>& aoFechar) {
    // The output argument is null, so a window built on JanelaRelatorio makes and owns its own
    // preview output.
    Janela frm(dm, dialogs, nullptr, parent);
    // Set before exec so that the callback is already in place when closing reaches done().
    frm.aoFechar = aoFechar;
    frm.exec();
}

}  // namespace

bool abreRelatorio(TDM& dm, OperatorDialogs& dialogs, const QString& qual, QWidget* parent,
                   const std::function<void()>& aoFechar) {
    if (qual == QLatin1String("movMensal"))
        abre<TfrmMovMensal>(dm, dialogs, parent, aoFechar);
    else if (qual == QLatin1String("movVeiculoFornecedor"))
        abre<TfrmMovMensalVeiculo>(dm, dialogs, parent, aoFechar);
    else if (qual == QLatin1String("movVeiculoCliente"))
        abre<TfrmRelMovMensVeicCliente>(dm, dialogs, parent, aoFechar);
    else if (qual == QLatin1String("movData"))
        abre<TfrmRelMovData>(dm, dialogs, parent, aoFechar);
    else if (qual == QLatin1String("movDiarias"))
        abre<TfrmMovimentacoes>(dm, dialogs, parent, aoFechar);
    else if (qual == QLatin1String("clienteSilo"))
        abre<TfrmClienteSilo>(dm, dialogs, parent, aoFechar);
    else if (qual == QLatin1String("ticketPesagem"))
        abre<TfrmpesagemPData>(dm, dialogs, parent, aoFechar);
    else
        return false;
    // Reached only after a known window has been opened and closed again.
    return true;
}

}  // namespace qx
