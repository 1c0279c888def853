#include "reports/ui/abrerelatorio.h"

#include "reports/ui/tfrmmovmensal.h"
#include "reports/ui/tfrmmovmensalveiculo.h"

namespace qx {

namespace {

template <class Janela>
void abre(TDM& dm, OperatorDialogs& dialogs, QWidget* parent, const std::function<void()>& aoFechar) {
    Janela frm(dm, dialogs, nullptr, parent);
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
    else
        return false;
    return true;
}

}  // namespace qx
