/*
 * Lists the records of the audit trail read through qx::Auditoria, with filters, the before and
 * after values of the selected row and a check of the trail. filtra fills the table model and
 * m_registros from one read in the same order, so a table row number indexes m_registros directly,
 * which mostraValores relies on. Outcomes and errors appear in lblSituacao, not in dialogs. The
 * constructor runs filtra once, with the period box unchecked.
 */
#include "app/tfrmauditoria.h"

#include <QHeaderView>
#include <QStandardItemModel>

#include "ui_tfrmauditoria.h"

TfrmAuditoria::TfrmAuditoria(const QString& diretorioDados, const QDate& hoje, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::TfrmAuditoria>()),
      m_trilha(diretorioDados),
      m_modelo(new QStandardItemModel(this)) {
    m_ui->setupUi(this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Seq."), QStringLiteral("Data"),
                                         QStringLiteral("Hora"), QStringLiteral("Evento"),
                                         QStringLiteral("Ticket"), QStringLiteral("Placa"),
                                         QStringLiteral("Usuário"), QStringLiteral("Estação")});
    m_ui->grdTrilha->setModel(m_modelo);
    m_ui->grdTrilha->horizontalHeader()->setStretchLastSection(true);
    m_ui->grdTrilha->verticalHeader()->hide();
    m_ui->edtDe->setDate(hoje);
    m_ui->edtAte->setDate(hoje);
    // The date editors stay disabled until chkPeriodo is checked; the two connections below follow
    // its state.
    m_ui->edtDe->setEnabled(false);
    m_ui->edtAte->setEnabled(false);
    connect(m_ui->chkPeriodo, &QCheckBox::toggled, m_ui->edtDe, &QWidget::setEnabled);
    connect(m_ui->chkPeriodo, &QCheckBox::toggled, m_ui->edtAte, &QWidget::setEnabled);
    connect(m_ui->btnFiltrar, &QPushButton::clicked, this, &TfrmAuditoria::filtra);
    connect(m_ui->btnVerificar, &QPushButton::clicked, this, [this] { verifica(); });
    connect(m_ui->grdTrilha->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmAuditoria::mostraValores);
    filtra();
}

TfrmAuditoria::~TfrmAuditoria() = default;

void TfrmAuditoria::filtra() {
    // Dates are set only when the period box is checked; ticket and user are passed as typed, even
    // when empty.
    qx::FiltroAuditoria f;
    if (m_ui->chkPeriodo->isChecked()) {
        f.de = m_ui->edtDe->date();
        f.ate = m_ui->edtAte->date();
    }
    f.ticket = m_ui->edtTicket->text();
    f.usuario = m_ui->edtUsuario->text();
    // Clearing first means a failed read leaves an empty list beside the error, not stale rows.
    m_modelo->removeRows(0, m_modelo->rowCount());
    m_ui->memAntes->clear();
    m_ui->memDepois->clear();
    auto lidos = m_trilha.le(f);
    if (!lidos) {
        m_registros.clear();
        m_ui->lblSituacao->setText(QStringLiteral("Erro ao ler a trilha de auditoria: ") + lidos.erro());
        return;
    }
    m_registros = *lidos;
    for (const qx::RegistroAuditoria& r : m_registros) {
        QList<QStandardItem*> linha;
        for (const QString& t : {QString::number(r.sequencia), r.data.toString(QStringLiteral("dd/MM/yyyy")),
                                 r.hora, r.evento, r.ticket, r.placa, r.usuario, r.estacao})
            linha << new QStandardItem(t);
        m_modelo->appendRow(linha);
    }
    m_ui->grdTrilha->resizeColumnsToContents();
    m_ui->lblSituacao->setText(QStringLiteral("%1 registro(s).").arg(m_registros.size()));
    // Selecting row 0 emits currentRowChanged, which fills the two value panes through
    // mostraValores.
    if (!m_registros.isEmpty()) m_ui->grdTrilha->selectRow(0);
}

// A read error, an intact chain with its record count, or the first record that fails with its
// position, sequence and reason; only the intact case returns true.
bool TfrmAuditoria::verifica() {
    const auto v = m_trilha.verifica();
    if (!v) {
        m_ui->lblSituacao->setText(QStringLiteral("Erro ao verificar a trilha de auditoria: ") + v.erro());
        return false;
    }
    if (v->integra) {
        m_ui->lblSituacao->setText(
            QStringLiteral("Trilha íntegra: %1 registro(s) verificados, nenhuma alteração encontrada.")
                .arg(v->registros));
        return true;
    }
    m_ui->lblSituacao->setText(
        QStringLiteral("Trilha ADULTERADA: o registro %1 (sequência %2) não confere (%3).")
            .arg(v->registro)
            .arg(v->sequencia)
            .arg(v->motivo));
    return false;
}

void TfrmAuditoria::mostraValores() {
    const int linha = m_ui->grdTrilha->currentIndex().row();
    // The row is -1 when nothing is current.
    if (linha < 0 || linha >= m_registros.size()) return;
    m_ui->memAntes->setPlainText(m_registros[linha].antes);
    m_ui->memDepois->setPlainText(m_registros[linha].depois);
}
