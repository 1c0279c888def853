// Start-up routines of the data module that the program's start-up calls in
// order: item code width, company record, missing tables, queue pack.
#include <QDir>

#include "data/caminhos.h"
#include "data/catalogotabelas.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "sqlbridge/bridge.hpp"

namespace qx {

bool TDM::leDadosSis(QString* erro) {
    if (preparaComando(m_ibqAux, "inicio.larguraCodItem") && m_ibqAux.exec()) {
        // The width is the field's, not the trimmed text's.
        DbfTable item(tbProduto.fileName());
        item.setDirectory(caminhos::diretorioLocal(DiretorioDados));
        item.setReadOnly(true);
        if (item.open() && item.fieldWidth(QStringLiteral("CODITEM")) > 0)
            TamItem = item.fieldWidth(QStringLiteral("CODITEM"));
    }
    m_ibqAux.finish();
    if (!ibdDadosSis.open()) {
        if (erro) *erro = ibdDadosSis.lastError();
        return false;
    }
    ibdDadosSis.first();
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
    return true;
}

QString TDM::formataCNPJ(const QString& cgc) {
    const QString t = cgc.trimmed();
    if (t.size() != 14) return t;
    return t.left(2) + '.' + t.mid(2, 3) + '.' + t.mid(5, 3) + '/' + t.mid(8, 4) + '-' + t.mid(12, 2);
}

bool TDM::leEmpresa(QString* erro) {
    tbEmpresa.close();
    tbEmpresa.setTextCodePage(xbase::CodePage::Cp850);  // OEM translation on
    if (!tbEmpresa.open()) {
        if (erro) *erro = tbEmpresa.lastError();
        return false;
    }
    auto t = [this](const char* campo) { return tbEmpresa.text(QLatin1String(campo)); };
    tbEmpresa.first();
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
    return true;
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

bool TDM::verificaEmpresaETabelas(QString* erro) {
    const bool empresa = leEmpresa(erro);
    criaTabelasFaltantes();
    return empresa;
}

}  // namespace qx
