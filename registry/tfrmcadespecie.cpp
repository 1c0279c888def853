/*
 * Provides the species window on the shared frame, with two line edits bound to CODIGO_ESP and
 * NOME_ESP. The bar supplies the integer code, and an insert stamps the user into USUARIO. Editor
 * values are written into the record only in beforePost, just before the save.
 */
#include "registry/tfrmcadespecie.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>

#include "data/dbftable.h"
#include "data/tdm.h"

TfrmCadEspecie::TfrmCadEspecie(qx::TDM& dm, QWidget* parent)
    : JanelaCadastro(dm, dm.ibdSespecie, "especie.lista",
                     {{QStringLiteral("Código"), QStringLiteral("CODIGO_ESP"), 0},
                      {QStringLiteral("Descrição"), QStringLiteral("NOME_ESP"), 0}},
                     parent) {
    setObjectName(QStringLiteral("frmCadEspecie"));
    setWindowTitle(QStringLiteral("Cadastro de Espécie"));
    resize(640, 420);
    edtCodigo = new QLineEdit;
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtDescricao = new QLineEdit;
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    // The description is cut at 20 characters as it is typed.
    edtDescricao->setMaxLength(20);
    rotulo(gradeCadastro(), 0, 0, QStringLiteral("Código:"), edtCodigo);
    rotulo(gradeCadastro(), 1, 0, QStringLiteral("Descrição:"), edtDescricao, 3);
    liga(edtCodigo, QStringLiteral("CODIGO_ESP"));
    liga(edtDescricao, QStringLiteral("NOME_ESP"));

    TeDBNavegadorCX* nav = navegador();
    nav->setNDbEditCodigo(edtCodigo, QStringLiteral("CODIGO_ESP"));
    nav->setNDbEditNome(edtDescricao, QStringLiteral("NOME_ESP"));
    nav->setNDbCodigoTipo(qx::TeDBTipoCampo::nDbInteger);
    // The code editor is not editable; the code comes from the bar as an integer.
    nav->setNDbCodigoEdita(false);
    nav->setDireitos({true, true, false, true});
    nav->afterInsert = [this](QWidget*) {
        // The stamp is written only when the insert actually entered editing. It is cut to the
        // field's width, so a 12-character stamp in a 10-wide field keeps its first 10 characters.
        if (!navegador()->editando()) return;
        // A narrower column of an older table keeps what fits.
        const QString campo = QStringLiteral("USUARIO");
        (void)tabela().setText(campo, this->dm().carimboUsuario().left(tabela().fieldWidth(campo)));
    };
    nav->beforePost = [this](QWidget*) {
        // Editor values reach the record only here; returning true lets the save go on.
        gravaEditores();
        return true;
    };
    grid()->setTextoVazio(QStringLiteral("<Nenhum registro encontrado>"));
    grid()->setCorLinhasPares(QColor(166, 202, 240));
    grid()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void TfrmCadEspecie::showEvent(QShowEvent* e) {
    // Runs after the base handler on every show, so the delete button is hidden each time the
    // window opens.
    JanelaCadastro::showEvent(e);
    // Species are not deleted: the command is not offered.
    navegador()->botao(TeDBNavegadorCX::bExcluir)->setVisible(false);
}
