// Start-up routines of the data module that the program's start-up calls in
// order: item code width, company record, missing tables, queue pack.
#include <QDir>

#include "data/caminhos.h"
#include "data/catalogotabelas.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "sqlbridge/bridge.hpp"

namespace qx {

Sucesso TDM::leDadosSis() {
    if (preparaComando(m_ibqAux, "inicio.larguraCodItem") && m_ibqAux.exec()) {
        // The width is the field's, not the trimmed text's.
        DbfTable item(tbProduto.fileName());
        item.setDirectory(caminhos::diretorioLocal(DiretorioDados));
        item.setReadOnly(true);
        if (item.open() && item.fieldWidth(QStringLiteral("CODITEM")) > 0)
            TamItem = item.fieldWidth(QStringLiteral("CODITEM"));
    }
    m_ibqAux.finish();
    if (Sucesso aberta = ibdDadosSis.open(); !aberta) return aberta;
    (void)ibdDadosSis.first();  // an empty record reads as empty fields
    CfgCadEsp = ibdDadosSis.text(QStringLiteral("CFG_CADESP"));
    DadosSisEmail = ibdDadosSis.text(QStringLiteral("EMAIL"));
    // The company name is stored with OEM characters, as the company panel
    // reads it; the login's company list shows the same name.
    ibdDadosSis.setTextCodePage(xbase::CodePage::Cp850);
    DadosSisEmpresa = ibdDadosSis.text(QStringLiteral("EMPRESA"));
    ibdDadosSis.setTextCodePage(xbase::CodePage::Cp1252);
    // An empty or zero width would create item code fields no engine accepts.
    const int tam = int(ibdDadosSis.number(QStringLiteral("TAM_ITEM")));
    if (tam > 0) TamItem = tam;
    BalTEma = ibdDadosSis.text(QStringLiteral("BAL_T_EMA"));
    ibdDadosSis.close();
    return {};
}

QString TDM::formataCNPJ(const QString& cgc) {
    const QString t = cgc.trimmed();
    if (t.size() != 14) return t;
    return t.left(2) + '.' + t.mid(2, 3) + '.' + t.mid(5, 3) + '/' + t.mid(8, 4) + '-' + t.mid(12, 2);
}

Sucesso TDM::leEmpresa() {
    tbEmpresa.close();
    tbEmpresa.setTextCodePage(xbase::CodePage::Cp850);  // OEM translation on
    if (Sucesso aberta = tbEmpresa.open(); !aberta) return aberta;
    auto t = [this](const char* campo) { return tbEmpresa.text(QLatin1String(campo)); };
    (void)tbEmpresa.first();  // an empty record reads as empty fields
    EmpresaNome = t("EMPRESA");
    EmpresaEndereco = t("END") + QStringLiteral(" Nº:") + t("NUMERO") + QStringLiteral(" - ") + t("COMPL");
    EmpresaBairro = t("BAIRRO");
    EmpresaCidade = t("CIDADE");
    EmpresaUF = t("UF");
    EmpresaTelefone = t("TELEFONE");
    EmpresaCNPJ = formataCNPJ(t("CGC"));
    tbEmpresa.setTextCodePage(xbase::CodePage::Cp1252);  // translation off
    EmpresaInscEstadual = t("INSEST");
    EmpresaCEP = t("CEP");
    EmpresaEmail = t("EMAIL");
    EmpresaTipoNF = t("TIPONF");
    tbEmpresa.close();
    tbEmpresa.setTextCodePage(xbase::CodePage::Cp850);
    return {};
}

bool TDM::compactaFila() {
    tbFila.close();
    tbFila.setExclusive(true);
    const bool ok = tbFila.open() && tbFila.pack();
    tbFila.close();
    tbFila.setExclusive(false);
    return ok;
}

void TDM::criaTabelasFaltantes() {
    CatalogoTabelas catalogo(caminhos::diretorioLocal(DiretorioDados), TamItem, m_dialogs);
    catalogo.criaVeiculo();
    catalogo.criaPesagem();
    catalogo.criaCheckList();
    if (tbFila.exists())
        compactaFila();
    else
        catalogo.criaFila();
    catalogo.criaSilos();
    // New tables and index files: let the SQL side see them.
    if (m_bridge) m_bridge->refresh();
}

Sucesso TDM::verificaEmpresaETabelas() {
    Sucesso empresa = leEmpresa();
    criaTabelasFaltantes();
    return empresa;
}

}  // namespace qx
