/*
 * Shows the queue table tbFila in a read-only grid. ModeloFila copies every record into strings
 * column by column as kColunas lists them, and keeps each record's TIPOCARGA in a list parallel to
 * the rows. FiltroFila sits between the model and the grid and keeps only the rows whose text
 * contains every non-empty column filter. AbaFila adds one hidden filter editor per column, which
 * an optional check box shows. Double click, Enter and Delete on the grid become signals or a
 * deletion through FilaPesagem, with the grid row mapped back to the model row through linhaAtual
 * first.
 */
#include "ticket/abafila.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "workflow/fila.h"

using namespace qx;

namespace {
// Columns in order: caption and field.
const std::pair<const char*, const char*> kColunas[] = {{"Fila", "CODIGO"},
                                                        {"Placa", "PLACA"},
                                                        {"Data", "DATA"},
                                                        {"Hora", "HORA"},
                                                        {"Peso", "PESO"},
                                                        {"Cliente/Destino", "CODCLIENTE"},
                                                        {"Forn/Destino", "CODFOR"},
                                                        {"Produto", "CODPRODUTO"},
                                                        {"Qtde Estipulada", "QTD_ESTIM"},
                                                        {"Peso Estipulado", "APESO"},
                                                        {"Silo", "COD_SILO"},
                                                        {"Motorista", "NOMEMOT"}};
}  // namespace

const QStringList& ModeloFila::titulos() {
    // The captions are built once on the first call, so the column count always follows the size
    // of kColunas.
    static const QStringList t = [] {
        QStringList l;
        for (const auto& [titulo, campo] : kColunas) l << QString::fromUtf8(titulo);
        return l;
    }();
    return t;
}

QVariant ModeloFila::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // value() gives an empty QVariant for a missing row or column, and the edit role returns the
    // same text as the display role.
    return m_linhas.value(i.row()).value(i.column());
}

QVariant ModeloFila::headerData(int secao, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return titulos().value(secao);
    return QAbstractTableModel::headerData(secao, o, role);
}

Qt::ItemFlags ModeloFila::flags(const QModelIndex& i) const {
    // Cells are enabled and selectable but never editable.
    return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ModeloFila::recarrega() {
    beginResetModel();
    m_linhas.clear();
    m_tipos.clear();
    DbfTable& t = m_dm.tbFila;
    // If open() or first() fails, the model stays empty. Otherwise every record is read until eof.
    if (t.open() && t.first()) {
        for (; !t.eof(); (void)t.next()) {
            QStringList l;
            for (const auto& [titulo, campo] : kColunas) {
                const QString nome = QLatin1String(campo);
                // CODIGO is padded with zeros to six digits (42 becomes "000042"), DATA is shown
                // as dd/MM/yyyy, and the other fields are trimmed text.
                if (nome == QLatin1String("CODIGO"))
                    l << QString::number(qint64(t.number(nome))).rightJustified(6, QLatin1Char('0'));
                else if (nome == QLatin1String("DATA"))
                    l << t.date(nome).toString(QStringLiteral("dd/MM/yyyy"));
                else
                    l << t.text(nome).trimmed();
            }
            m_linhas << l;
            // m_tipos grows alongside m_linhas, so a model row and its load type share an index.
            m_tipos << int(t.number(QStringLiteral("TIPOCARGA")));
        }
    }
    endResetModel();
}

void FiltroFila::setFiltro(int coluna, const QString& texto) {
    // Empty filters stay in the map but are skipped by filterAcceptsRow.
    m_filtros[coluna] = texto.trimmed();
    invalidateRowsFilter();
}

bool FiltroFila::filterAcceptsRow(int linha, const QModelIndex& pai) const {
    for (auto it = m_filtros.cbegin(); it != m_filtros.cend(); ++it) {
        if (it.value().isEmpty()) continue;
        // The match is a case-insensitive substring test, and a row must pass every non-empty
        // filter.
        const QString v = sourceModel()->index(linha, it.key(), pai).data().toString();
        if (!v.contains(it.value(), Qt::CaseInsensitive)) return false;
    }
    return true;
}

AbaFila::AbaFila(TDM& dm, OperatorDialogs& dialogs, QCheckBox* habilitaPesquisa, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_dialogs(dialogs) {
    m_modelo = new ModeloFila(dm, this);
    m_filtro = new FiltroFila(this);
    m_filtro->setSourceModel(m_modelo);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* linhaFiltros = new QHBoxLayout;
    for (int c = 0; c < ModeloFila::titulos().size(); ++c) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edtFiltroFila%1").arg(c));
        e->setPlaceholderText(QStringLiteral("Click aqui para definir um filtro"));
        e->setVisible(false);
        // Each editor filters only its own column c.
        connect(e, &QLineEdit::textChanged, this, [this, c](const QString& t) { m_filtro->setFiltro(c, t); });
        linhaFiltros->addWidget(e);
        m_filtros << e;
    }
    lay->addLayout(linhaFiltros);
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("grdFila"));
    // The grid shows the proxy, so its row numbers have to be mapped back before they reach the
    // model.
    m_grade->setModel(m_filtro);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->installEventFilter(this);
    lay->addWidget(m_grade);
    m_vazia = new QLabel(QStringLiteral("Nenhum registro encontrado"), this);
    m_vazia->setAlignment(Qt::AlignCenter);
    lay->addWidget(m_vazia);
    connect(m_grade, &QTableView::doubleClicked, this, [this] {
        if (!placaAtual().isEmpty()) emit tomada(placaAtual(), true);
    });
    // Without a check box the filter editors stay hidden for good.
    if (habilitaPesquisa)
        connect(habilitaPesquisa, &QCheckBox::toggled, this, [this](bool on) { mostraFiltros(on); });
    recarrega();
}

void AbaFila::mostraFiltros(bool on) {
    for (QLineEdit* e : m_filtros) {
        e->setVisible(on);
        // Clearing a hidden editor emits textChanged, which removes that column's filter.
        if (!on) e->clear();
    }
    recarrega();
}

void AbaFila::recarrega() {
    m_modelo->recarrega();
    m_vazia->setVisible(m_filtro->rowCount() == 0);
    // A valid current row is kept, and the first row is chosen only when there is none.
    if (m_filtro->rowCount() > 0 && !m_grade->currentIndex().isValid())
        m_grade->setCurrentIndex(m_filtro->index(0, 0));
}

int AbaFila::linhaAtual() const {
    const QModelIndex i = m_grade->currentIndex();
    // Returns -1 when the grid has no current row.
    return i.isValid() ? m_filtro->mapToSource(i).row() : -1;
}

QString AbaFila::placaAtual() const {
    const int l = linhaAtual();
    return l < 0 ? QString() : m_modelo->placa(l);
}

void AbaFila::excluiAtual() {
    const QString placa = placaAtual();
    if (placa.isEmpty()) return;
    // Nothing happens without confirmation. A failure is reported, and the grid reloads either
    // way.
    if (!m_dialogs.confirma(QStringLiteral("Deseja realmente EXCLUIR este registro?"))) return;
    if (auto r = FilaPesagem(m_dm).excluiPlaca(placa); !r)
        m_dialogs.erro(QStringLiteral("Erro na Tabela Fila.dbf!!!\n") + r.erro());
    recarrega();
}

void AbaFila::enter() {
    const int l = linhaAtual();
    if (l < 0) return;
    // With BalancaNF set, Enter takes the plate with false as the second argument. Otherwise only
    // load types 0 and 2 emit ordemCarregamento, and any other type does nothing.
    if (m_dm.BalancaNF) {
        emit tomada(m_modelo->placa(l), false);
        return;
    }
    const int tipo = m_modelo->tipoCarga(l);
    if (tipo == 0 || tipo == 2) emit ordemCarregamento(m_modelo->codigo(l));
}

bool AbaFila::eventFilter(QObject* o, QEvent* e) {
    if (o == m_grade && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Delete and Enter are consumed here, so the grid never handles them.
        if (k == Qt::Key_Delete) {
            excluiAtual();
            return true;
        }
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            enter();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
