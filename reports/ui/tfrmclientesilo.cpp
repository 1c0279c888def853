/*
 * The client-by-silo report window. The dates default to the last 30 days, and the client code
 * comes from typing or from the client search. The preview button turns the form into a
 * SelecaoClienteSilo and runs the report inside the base class's executa. Leaving the start date
 * moves the end date to 30 days after it.
 */
#include "reports/ui/tfrmclientesilo.h"

#include <QEvent>
#include <QRegularExpressionValidator>

#include "data/seams/clock.h"
#include "data/tdm.h"
#include "reports/relatoriosdiarios.h"
#include "search/tfrmpesquisacliente.h"
#include "ui_tfrmclientesilo.h"
#include "workflow/periodo.h"

TfrmClienteSilo::TfrmClienteSilo(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida,
                                 QWidget* parent)
    : JanelaRelatorio(dm, dialogs, saida, parent), m_ui(std::make_unique<Ui::TfrmClienteSilo>()) {
    m_ui->setupUi(this);
    preparaBotoes(m_ui->btnVisualizar, m_ui->btnFechar);
    // The mask fixes the two-two-four digit groups of a dd/mm/yyyy date.
    for (QLineEdit* e : {m_ui->edtDataIni, m_ui->edtDataFim}) e->setInputMask(QStringLiteral("99/99/9999"));
    const QDate hoje = dm.clock().now().date();
    m_ui->edtDataIni->setText(qx::textoData(hoje.addDays(-30)));
    m_ui->edtDataFim->setText(qx::textoData(hoje));
    // A client code of at most five digits; an empty field is accepted.
    m_ui->edtCliente->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_ui->edtCliente));
    // The filter is installed only on the start date, so eventFilter reacts to no other editor's
    // focus loss.
    m_ui->edtDataIni->installEventFilter(this);
    connect(m_ui->edtCliente, &TEditPesquisa::pesquisaPedida, this, &TfrmClienteSilo::pesquisaCliente);
    connect(m_ui->btnVisualizar, &QPushButton::clicked, this, &TfrmClienteSilo::btnVisualizarClick);
}

TfrmClienteSilo::~TfrmClienteSilo() = default;

bool TfrmClienteSilo::eventFilter(QObject* obj, QEvent* e) {
    if (obj == m_ui->edtDataIni && e->type() == QEvent::FocusOut) saiuDataIni();
    // The event is passed on and never consumed, so the editor still handles its own focus loss.
    return JanelaRelatorio::eventFilter(obj, e);
}

void TfrmClienteSilo::saiuDataIni() {
    const qx::DataDigitada ini = qx::leData(m_ui->edtDataIni->text());
    // Only a valid date moves the end date; an empty or invalid one leaves it alone. For example,
    // 01/03/2024 gives an end date of 31/03/2024.
    if (ini.estado == qx::DataDigitada::Valida)
        m_ui->edtDataFim->setText(qx::textoData(ini.data.addDays(30)));
}

void TfrmClienteSilo::pesquisaCliente() {
    TfrmPesquisaCliente frm(m_dm, this);
    frm.exec();
    // The code is taken only when the search ends with state 1, and it is trimmed of padding.
    if (frm.estado() == 1) m_ui->edtCliente->setText(frm.codigo().trimmed());
}

qx::SelecaoClienteSilo TfrmClienteSilo::selecao() const {
    const auto data = [](const QLineEdit* e) {
        // A field that leData reads as empty becomes an empty string; any other text, even an
        // invalid date, goes through as typed.
        return qx::leData(e->text()).estado == qx::DataDigitada::Vazia ? QString() : e->text();
    };
    qx::SelecaoClienteSilo s;
    // The combo index is cast straight to AgrupaSilo, so the combo's item order must match the
    // enum's order.
    s.agrupa = qx::sql::AgrupaSilo(m_ui->cbbAgrupar->currentIndex());
    s.dataIni = data(m_ui->edtDataIni);
    s.dataFim = data(m_ui->edtDataFim);
    s.cliente = m_ui->edtCliente->text();
    s.silo = m_ui->edtSilo->text();
    return s;
}

void TfrmClienteSilo::btnVisualizarClick() {
    const qx::SelecaoClienteSilo s = selecao();
    // The selection is read before the run starts and captured by reference; executa calls the
    // lambda before returning, so s outlives it.
    executa([&](qx::Progresso& p) { qx::rel::visualizaClienteSilo(m_dm, saida(), s, p); });
}
