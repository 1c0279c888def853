/*
 * Opens the record window named by a registry command, built on the data module and the given
 * parent, and runs it modally until it closes.
 */
#include "app/cadastros.h"

#include <memory>

#include "registry/tfrmcadespecie.h"
#include "registry/tfrmcadveiculo.h"
#include "registry/tfrmchecklist.h"

namespace qx {

bool abreCadastro(TDM& dm, const QString& qual, QWidget* parent) {
    std::unique_ptr<JanelaCadastro> janela;
    if (qual == QLatin1String("veiculo"))
        janela = std::make_unique<TfrmCadVeiculo>(dm, parent);
    else if (qual == QLatin1String("especie"))
        janela = std::make_unique<TfrmCadEspecie>(dm, parent);
    else if (qual == QLatin1String("checklist"))
        janela = std::make_unique<TfrmCheckList>(dm, parent);
    // An unknown name opens nothing; otherwise the window is destroyed with its pointer when the
    // function returns.
    if (!janela) return false;
    janela->exec();
    return true;
}

}  // namespace qx
