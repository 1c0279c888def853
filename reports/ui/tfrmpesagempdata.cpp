/*
 * Runs the per-date ticket listing with its own date handling in place of a period binding. The
 * two date editors and the plate combo send their events through eventFilter. Backspace on the
 * combo clears the choice. Leaving a date editor calls saiuDataIni or saiuDataFim, which fill an
 * empty editor with the first or last day of the month and hold the focus when the end is before
 * the start. selecao takes the raw texts and the plate, and the preview runs visualizaListagem
 * inside executa.
 */
#include "reports/ui/tfrmpesagempdata.h"

#include <QKeyEvent>
#include <QTimer>

#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "reports/relatoriosdiarios.h"
#include "ui_tfrmpesagempdata.h"
#include "workflow/periodo.h"
#include "workflow/relatorios.h"

namespace {

// Gives the first day of today's month, used both by the constructor and by the default for an
// empty start.
QString primeiroDia(const QDate& hoje) { return qx::textoData(QDate(hoje.year(), hoje.month(), 1)); }

}  // namespace

TfrmpesagemPData::TfrmpesagemPData(qx::TDM& dm, qx::OperatorDialogs& dialogs, qx::rel::SaidaRelatorio* saida,
                                   QWidget* parent)
    : JanelaRelatorio(dm, dialogs, saida, parent), m_ui(std::make_unique<Ui::TfrmpesagemPData>()) {
    m_ui->setupUi(this);
    preparaBotoes(m_ui->btnVisualizar, m_ui->btnFechar, false);
    const QDate hoje = dm.clock().now().date();
    // The mask takes digits only.
    for (QLineEdit* e : {m_ui->edtDataIni, m_ui->edtDataFim}) {
        e->setInputMask(QStringLiteral("99/99/9999"));
        e->installEventFilter(this);
    }
    m_ui->edtDataIni->setText(primeiroDia(hoje));
    m_ui->edtDataFim->setText(qx::textoData(qx::fimDoMes(hoje)));
    const auto placas = qx::relatorios::placasVeiculos(dm);
    // The combo is filled only when the list comes back; if it cannot be read, the combo stays
    // empty.
    if (placas) m_ui->cbbPlaca->addItems(placas->mid(1));  // without the blank entry: nothing chosen
    // Index -1 shows no plate, so currentText stays empty until the operator picks one.
    m_ui->cbbPlaca->setCurrentIndex(-1);
    m_ui->cbbPlaca->installEventFilter(this);
    connect(m_ui->btnVisualizar, &QPushButton::clicked, this, &TfrmpesagemPData::btnVisualizarClick);
}

TfrmpesagemPData::~TfrmpesagemPData() = default;

bool TfrmpesagemPData::eventFilter(QObject* obj, QEvent* e) {
    if (obj == m_ui->cbbPlaca && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace) {
        // Backspace puts the combo back to no choice, and the event is consumed so the combo does
        // not also act on it.
        m_ui->cbbPlaca->setCurrentIndex(-1);
        return true;
    }
    // m_avisando is set while the warning is showing; the message box taking the focus would
    // otherwise fire FocusOut again and repeat the warning.
    if (e->type() == QEvent::FocusOut && !m_avisando) {
        if (obj == m_ui->edtDataIni) saiuDataIni();
        if (obj == m_ui->edtDataFim) saiuDataFim();
    }
    return JanelaRelatorio::eventFilter(obj, e);
}

bool TfrmpesagemPData::saiuDataIni() {
    // Only an empty start is replaced; a date that is partly typed or invalid stays as it was
    // typed.
    if (qx::leData(m_ui->edtDataIni->text()).estado == qx::DataDigitada::Vazia)
        m_ui->edtDataIni->setText(primeiroDia(m_dm.clock().now().date()));
    return true;
}

bool TfrmpesagemPData::saiuDataFim() {
    if (qx::leData(m_ui->edtDataFim->text()).estado == qx::DataDigitada::Vazia)
        m_ui->edtDataFim->setText(qx::textoData(qx::fimDoMes(m_dm.clock().now().date())));
    const qx::DataDigitada ini = qx::leData(m_ui->edtDataIni->text()),
                           fim = qx::leData(m_ui->edtDataFim->text());
    // The warning is given only when both dates read as valid and the end is strictly before the
    // start; equal dates pass.
    if (ini.estado != qx::DataDigitada::Valida || fim.estado != qx::DataDigitada::Valida ||
        fim.data >= ini.data)
        return true;
    m_avisando = true;
    m_dialogs.informacao(qx::msgrel::kInicialMaior);
    m_avisando = false;
    // After the focus change that is under way.
    QTimer::singleShot(0, m_ui->edtDataFim, [e = m_ui->edtDataFim] { e->setFocus(); });
    return false;
}

qx::SelecaoListagem TfrmpesagemPData::selecao() const {
    // The texts are passed as they were typed, without the checks the focus handlers make.
    return {m_ui->edtDataIni->text(), m_ui->edtDataFim->text(), m_ui->cbbPlaca->currentText()};
}

void TfrmpesagemPData::btnVisualizarClick() {
    const qx::SelecaoListagem s = selecao();
    executa([&](qx::Progresso& p) { qx::rel::visualizaListagem(m_dm, saida(), s, p); });
}
