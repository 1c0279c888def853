/*
 * Implements the query tab. ModeloConsulta is a read-only model whose rows come from
 * linhasConsulta in blocks of kBloco, each block starting after the record number of the last
 * loaded row as the view asks for more. AbaConsulta lays out the date, filter and value editors
 * above a grid on that model. A search builds a request from the editors, validates it with
 * criterioPesquisa, applies it to the ticket table with aplicaPesquisa, then reloads the model
 * from the start, and errors go to the operator dialogs. Changing the grid's current row positions
 * the table on that row's record, and an event filter turns Enter and Delete on the grid into
 * actions.
 */
#include "ticket/abaconsulta.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

#include "data/dbftable.h"
#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"

using namespace qx;

QVariant ModeloConsulta::data(const QModelIndex& i, int role) const {
    // Rows past the loaded list and roles other than display yield an empty QVariant, and value()
    // also gives an empty result for a column the row lacks.
    if (!i.isValid() || i.row() >= m_linhas.size()) return {};
    if (role == Qt::DisplayRole) return m_linhas[i.row()].valores.value(i.column());
    return {};
}

QVariant ModeloConsulta::headerData(int secao, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return titulosConsulta().value(secao);
    return QAbstractTableModel::headerData(secao, o, role);
}

void ModeloConsulta::fetchMore(const QModelIndex& p) {
    if (p.isValid() || m_completo) return;
    // A record number of 0 on an empty model makes the read start from the beginning.
    const uint32_t depois = m_linhas.isEmpty() ? 0 : m_linhas.back().registro;
    QList<LinhaConsulta> novas = linhasConsulta(m_tabela, depois, kBloco);
    // A short block marks the end, so canFetchMore turns false. A full block of exactly kBloco
    // rows allows one more fetch, which may come back empty and then returns before inserting
    // anything.
    m_completo = novas.size() < kBloco;
    if (novas.isEmpty()) return;
    // New rows go at the end: with 100 loaded and 40 new, the inserted range is rows 100 to 139.
    beginInsertRows({}, int(m_linhas.size()), int(m_linhas.size() + novas.size() - 1));
    m_linhas.append(std::move(novas));
    endInsertRows();
}

void ModeloConsulta::recarrega() {
    beginResetModel();
    // The whole list is replaced, so the model is reset rather than given inserted rows.
    m_linhas = linhasConsulta(m_tabela, 0, kBloco);
    m_completo = m_linhas.size() < kBloco;
    endResetModel();
}

void ModeloConsulta::limpa() {
    beginResetModel();
    m_linhas.clear();
    // Marking the model complete stops the view from fetching into the cleared model.
    m_completo = true;
    endResetModel();
}

AbaConsulta::AbaConsulta(TDM& dm, DbfTable& pesagem, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_pesagem(pesagem) {
    auto* lay = new QGridLayout(this);
    auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), this); };
    m_dataIni = new QLineEdit(this);
    m_dataIni->setObjectName(QStringLiteral("edtDataIni"));
    m_dataFim = new QLineEdit(this);
    m_dataFim->setObjectName(QStringLiteral("edtDataFim"));
    for (QLineEdit* d : {m_dataIni, m_dataFim}) {
        // This mask fits the dd/MM/yyyy text that mostra writes into both date editors.
        d->setInputMask(QStringLiteral("99/99/9999"));
        d->setMaximumWidth(110);
    }
    m_filtro = new QComboBox(this);
    m_filtro->setObjectName(QStringLiteral("cbbFiltro"));
    m_filtro->addItems(itensFiltroPesquisa());
    m_valor = new QLineEdit(this);
    m_valor->setObjectName(QStringLiteral("edtValorPesquisa"));
    m_pesquisa = new QPushButton(QStringLiteral("Pesquisar"), this);
    m_pesquisa->setObjectName(QStringLiteral("btnPesquisa"));
    m_pesquisa->setAutoDefault(false);
    lay->addWidget(rotulo("Data Inicial :"), 0, 0);
    lay->addWidget(m_dataIni, 0, 1);
    lay->addWidget(rotulo("Data Final :"), 0, 2);
    lay->addWidget(m_dataFim, 0, 3);
    lay->addWidget(rotulo("Filtro (F5):"), 0, 4);
    lay->addWidget(m_filtro, 0, 5);
    lay->addWidget(m_valor, 0, 6);
    lay->addWidget(m_pesquisa, 0, 7);

    m_modelo = new ModeloConsulta(pesagem, this);
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("grd2"));
    m_grade->setModel(m_modelo);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->verticalHeader()->hide();
    m_vazia = new QLabel(QStringLiteral("Nenhum registro encontrado"), this);
    m_vazia->setAlignment(Qt::AlignCenter);
    m_vazia->hide();
    lay->addWidget(m_grade, 1, 0, 1, 8);
    lay->addWidget(m_vazia, 2, 0, 1, 8);
    lay->setRowStretch(1, 1);

    // The first call comes before the connection, so the value editor has its mask or validator
    // from the start.
    mudaFiltro();
    connect(m_filtro, &QComboBox::currentIndexChanged, this, [this] { mudaFiltro(); });
    connect(m_pesquisa, &QPushButton::clicked, this, [this] { pesquisa(); });
    connect(m_grade, &QTableView::doubleClicked, this, [this] { emit duploClique(); });
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { linhaAtual(); });
    m_grade->installEventFilter(this);
}

void AbaConsulta::mudaFiltro() {
    // The index is clamped to 0..4, so -1 (no item selected) maps to the first filter.
    const auto f = FiltroPesquisa(qBound(0, m_filtro->currentIndex(), 4));
    if (f == FiltroPesquisa::Placa) {
        // The plate's "-" comes by itself and its letters turn to upper case, as in the plate editor.
        m_valor->setValidator(nullptr);
        m_valor->setInputMask(QStringLiteral(">AAA-9999"));
    } else {
        m_valor->setInputMask({});
        m_valor->setValidator(
            new QRegularExpressionValidator(QRegularExpression(mascaraPesquisa(f)), m_valor));
    }
    // The old text may not fit the new pattern, so the editor is emptied on every change of
    // filter.
    m_valor->clear();
}

QString AbaConsulta::valorDigitado() const {
    QString v = m_valor->text();
    // With a mask the text keeps the "-" even when nothing is typed, so text that is blank once
    // dashes are removed counts as empty. "ABC-" is returned as it stands.
    if (!m_valor->inputMask().isEmpty() && QString(v).remove(QLatin1Char('-')).trimmed().isEmpty()) v.clear();
    return v;
}

void AbaConsulta::mostra() {
    for (QWidget* w : std::initializer_list<QWidget*>{m_dataIni, m_dataFim, m_filtro, m_valor})
        w->setEnabled(true);
    for (QLineEdit* e : {m_dataIni, m_dataFim, m_valor}) e->setReadOnly(false);
    // Today comes from the TDM clock, and the start date is 30 days before it.
    const QDate hoje = m_dm.clock().now().date();
    m_dataIni->setText(hoje.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")));
    m_dataFim->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    m_dataIni->setFocus();
}

bool AbaConsulta::pesquisa() {
    PedidoPesquisa p;
    p.dataIni = m_dataIni->text();
    p.dataFim = m_dataFim->text();
    p.filtro = FiltroPesquisa(qBound(0, m_filtro->currentIndex(), 4));
    p.valor = valorDigitado();
    const Resultado<CriterioPesquisa> c = criterioPesquisa(p);
    // An invalid criterion gives only an information message, and the grid and the table's
    // selection stay as they were.
    if (!c) {
        m_dm.dialogs().informacao(c.erro());
        return false;
    }
    // If applying the search fails, the grid is emptied and the empty notice is shown before the
    // warning appears.
    if (const Sucesso r = aplicaPesquisa(m_pesagem, *c); !r) {
        m_modelo->limpa();
        m_vazia->show();
        m_dm.dialogs().atencao(r.erro());
        return false;
    }
    // pesquisou is emitted only after the grid holds the new rows.
    recarrega();
    emit pesquisou();
    return true;
}

void AbaConsulta::recarrega() {
    m_modelo->recarrega();
    // Making the first row current fires currentRowChanged, which moves the table to that row's
    // record through linhaAtual.
    m_vazia->setVisible(m_modelo->rowCount() == 0);
    if (m_modelo->rowCount() > 0) m_grade->setCurrentIndex(m_modelo->index(0, 0));
}

void AbaConsulta::linhaAtual() {
    // registro returns 0 for row -1 (no current row), so the table is moved only for a real row,
    // and the positioning result is ignored.
    const uint32_t r = m_modelo->registro(m_grade->currentIndex().row());
    if (r > 0) (void)posicionaConsulta(m_pesagem, r);
}

void AbaConsulta::enterFiltro() { m_valor->setFocus(); }

void AbaConsulta::enterGrade() {
    // Without a current row Enter does nothing. Otherwise the table is moved to the row again
    // before the window is asked to show it.
    if (m_modelo->registro(m_grade->currentIndex().row()) == 0) return;
    linhaAtual();
    emit mostrar();
}

void AbaConsulta::excluiAtual() {
    const int linha = m_grade->currentIndex().row();
    const QString ticket = m_modelo->ticket(linha);
    if (ticket.isEmpty()) return;
    // The ticket's invoices and receivables are checked first. A failed lookup shows a warning, a
    // blocked ticket is skipped silently, and only a free one is positioned and passed on.
    const Resultado<bool> bloqueado = ticketTemNotaOuTitulo(m_dm, ticket);
    if (!bloqueado) {
        m_dm.dialogs().atencao(bloqueado.erro());
        return;
    }
    if (*bloqueado) return;
    linhaAtual();
    emit excluir();
}

bool AbaConsulta::eventFilter(QObject* o, QEvent* e) {
    if (o == m_grade && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Handled keys are consumed, so the grid never sees them.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            enterGrade();
            return true;
        }
        if (k == Qt::Key_Delete) {
            excluiAtual();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
