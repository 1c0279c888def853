/*
 * Builds the movement-by-date window and maps its combos onto the selection for visualizaMovData.
 * The constructor fills the plates, sets the current month and binds the period pair. selecao and
 * matricial read the combos by index each time the preview runs.
 */
#include "reports/ui/tfrmrelmovdata.h"

#include "data/seams/clock.h"
#include "data/tdm.h"
#include "reports/relatoriosdiarios.h"
#include "ui/tconfiguraeditdata.h"
#include "ui_tfrmrelmovdata.h"

TfrmRelMovData::TfrmRelMovData(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida,
                               QWidget* parent)
    : JanelaRelatorio(dm, dialogs, saida, parent), m_ui(std::make_unique<Ui::TfrmRelMovData>()) {
    m_ui->setupUi(this);
    preparaBotoes(m_ui->btnVisualizar, m_ui->btnFechar);
    preparaPlacas(m_ui->cbbPlaca);
    // The current month first; binding the pair then gives its own default period.
    const QDate hoje = dm.clock().now().date();
    m_ui->edtDataIni->setText(qx::textoData(QDate(hoje.year(), hoje.month(), 1)));
    m_ui->edtDataFim->setText(qx::textoData(qx::fimDoMes(hoje)));
    m_periodo = new TconfiguraEditData(m_ui->edtDataIni, m_ui->edtDataFim, dialogs, dm.clock(), this);
    connect(m_ui->btnVisualizar, &QPushButton::clicked, this, &TfrmRelMovData::btnVisualizarClick);
    m_ui->cbbTipo->setFocus();
}

TfrmRelMovData::~TfrmRelMovData() = default;

qx::SelecaoMovData TfrmRelMovData::selecao() const {
    qx::SelecaoMovData s;
    // Index 1 of the type combo means per plate and date; any other index means per date.
    s.porPlaca = m_ui->cbbTipo->currentIndex() == 1;
    // Index 1 selects suppliers; every other index falls back to clients.
    s.filtro = m_ui->cbbFiltro->currentIndex() == 1 ? qx::sql::FiltroParte::Fornecedor
                                                    : qx::sql::FiltroParte::Cliente;
    // The text is trimmed, so a plate made only of spaces goes on as empty.
    s.placa = m_ui->cbbPlaca->currentText().trimmed();
    s.toneladas = m_ui->chkToneladas->isChecked();
    s.dataIni = m_periodo->textoInicio();
    s.dataFim = m_periodo->textoFim();
    return s;
}

// Index 1 picks the matrix printer layout; this is read separately from the selection and passed
// beside it.
bool TfrmRelMovData::matricial() const { return m_ui->cbbImpressao->currentIndex() == 1; }

void TfrmRelMovData::btnVisualizarClick() {
    const qx::SelecaoMovData s = selecao();
    executa([&](qx::Progresso& p) { qx::rel::visualizaMovData(m_dm, saida(), s, matricial(), p); });
}
