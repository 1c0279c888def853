/*
 * Provides the client picker dialog and two client warnings. The constructor loads
 * "pesquisa.clientePicker" in full into an eight-column model. escolhe copies code and name from
 * the current row, sets estado to 1, then empties the model and finishes the query. The close
 * button sets estado to 2 and rejects. Both warnings share one lookup that fetches a client's
 * status and credit grade by its padded code.
 */
#include "search/tfrmpesquisacliente.h"

#include <QShortcut>
#include <QSqlError>
#include <QTimer>

#include "data/qxutil.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "search/listagrid.h"
#include "ui_tfrmpesquisacliente.h"

using qx::ColunaLista;

TfrmPesquisaCliente::TfrmPesquisaCliente(qx::TDM& dm, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmPesquisaCliente>()), m_query(dm.AdsConnection1()) {
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Pesquisa de Clientes"));
    // No close box: only the close button leaves without a pick.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setProperty("qxTeclasProprias", true);
    m_ui->btnConfirma->setKindPersonalizado(TeBitBtn2::eConfirmar);
    m_ui->btnFechar->setKindPersonalizado(TeBitBtn2::eFechar);
    m_ui->btnConfirma->setAutoDefault(false);
    m_ui->btnFechar->setAutoDefault(false);
    m_modelo = new qx::ModeloLista(this);
    m_modelo->setColunas({ColunaLista{"Código", "CODIGO_CLI", 62}, ColunaLista{"Nome", "NOME_CLI", 225},
                          ColunaLista{"Nome Fantasia", "FANT_CLI", 198},
                          ColunaLista{"Endereço", "END_CLI", 204}, ColunaLista{"Bairro", "BAIRRO_CLI", 137},
                          ColunaLista{"C.E.P", "CEP_CLI", 0}, ColunaLista{"Cidade", "CIDADE_CLI", 0},
                          ColunaLista{"U.F", "ESTADO_CLI", 57}});
    m_ui->grd1->setModelo(m_modelo);
    m_ui->grd1->setTextoFiltro(QStringLiteral("Clique aqui para definir um filtro"));
    m_ui->grd1->setTextoVazio(QStringLiteral("Nenhum Registro Encontrado"));
    m_ui->grd1->setCorLinhasPares(QColor(0xA6, 0xCA, 0xF0));  // sky blue
    connect(m_ui->grd1, &qx::TListaGrid::confirmou, this, &TfrmPesquisaCliente::escolhe);
    connect(m_ui->btnConfirma, &QPushButton::clicked, this, &TfrmPesquisaCliente::escolhe);
    connect(m_ui->btnFechar, &QPushButton::clicked, this, [this] {
        m_estado = 2;
        reject();
    });
    // Both keys are window-wide shortcuts bound to escolhe. They pick the current row wherever
    // focus is in the window, including the filter row.
    for (const auto key : {Qt::Key_Escape, Qt::Key_F11}) {
        auto* s = new QShortcut(QKeySequence(key), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, &TfrmPesquisaCliente::escolhe);
    }
    m_query.setForwardOnly(true);
    if (dm.preparaComando(m_query, "pesquisa.clientePicker") && m_query.exec())
        m_modelo->carregaConsulta(m_query, qx::ModeloLista::Carga::Completa);
    else
        dm.dialogs().erro(m_query.lastError().text());
    m_estado = 2;
}

TfrmPesquisaCliente::~TfrmPesquisaCliente() = default;

qx::TListaGrid* TfrmPesquisaCliente::grade() const { return m_ui->grd1; }

void TfrmPesquisaCliente::escolhe() {
    // The grid row is passed to valor as it stands, without mapping to a source row.
    const int linha = m_ui->grd1->linhaAtual();
    m_estado = 1;
    m_codigo = m_modelo->valor(linha, QStringLiteral("CODIGO_CLI"));
    m_nome = m_modelo->valor(linha, QStringLiteral("NOME_CLI"));
    // The model and query are released only after code and name are copied, so the getters still
    // hold the pick.
    m_modelo->limpa();
    m_query.finish();
    accept();
}

void TfrmPesquisaCliente::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_ativado) return;
    m_ativado = true;
    // The timer defers the work until the dialog is on screen, so focus and the current row land
    // on visible widgets. m_ativado limits this to the first show, so showing the dialog again
    // keeps the operator's position.
    QTimer::singleShot(0, this, [this] {
        m_ui->grd1->setFocus(Qt::OtherFocusReason);
        if (m_modelo->rowCount() > 0) m_ui->grd1->vaiParaLinha(0);
        m_ui->grd1->focaFiltro(0);
    });
}

// ---- Client warnings ----------------------------------------------------------------

namespace {

// STATUS_CLI and CONCEITO of the client whose code is the number right-aligned in 5 positions.
bool situacao(qx::TDM& dm, int codigo, QString& status, QString& conceito) {
    // Each lookup opens its own forward-only query and does not touch the dialog's m_query.
    QSqlQuery q(dm.AdsConnection1());
    q.setForwardOnly(true);
    if (!dm.preparaComando(q, "pesquisa.situacaoCliente")) return false;
    // Code 42 is bound as "   42", the padded form this lookup uses.
    q.bindValue(QStringLiteral(":CODIGO"), qx::qxUtil::brancosEsquerda(codigo, 5));
    // A failed exec or no row (unknown code) returns false, so both warnings stay silent.
    if (!q.exec() || !q.next()) return false;
    status = q.value(0).toString();
    conceito = q.value(1).toString();
    return true;
}

}  // namespace

bool qx::avisoClienteInativo(TDM& dm, int codigo) {
    // Only this warning skips code 0. avisoClienteBloqueado runs the lookup even for 0.
    if (codigo == 0) return false;
    QString status, conceito;
    // The status is trimmed, so "I " counts as inactive. The message uses "\r" to break its line.
    if (!situacao(dm, codigo, status, conceito) || status.trimmed() != QLatin1String("I")) return false;
    dm.dialogs().informacao(QStringLiteral("Cliente Inativo!\rConfirme o Status no Cadastro de Clientes"));
    return true;
}

bool qx::avisoClienteBloqueado(TDM& dm, int codigo) {
    QString status, conceito;
    // The credit grade is trimmed and must equal "5" exactly.
    if (!situacao(dm, codigo, status, conceito) || conceito.trimmed() != QLatin1String("5")) return false;
    dm.dialogs().informacao(
        QStringLiteral("Cliente Bloqueado!\rConfirme o Conceito no Cadastro de Clientes"));
    return true;
}
