/*
 * Runs the general search window. aplicaPerfil must come before carrega, because the unprepared
 * path runs the stored profile's statement. carrega loads the caller's query into the model, in
 * full when the filter option is checked and paged otherwise. The same option decides whether
 * header clicks sort. confirma freezes the picked row. resultado, linhaAtual and posicionaConsulta
 * then read that row through linhaEscolhida. The grid and each header cell pass their keys through
 * eventFilter, which moves rows on the keypad's + and −.
 */
#include "search/tfrmpesquisageral.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QSqlError>
#include <QTimer>
#include <QToolTip>

#include "search/listagrid.h"
#include "ui_tfrmpesquisageral.h"

using qx::ModeloLista;

TfrmPesquisaGeral::TfrmPesquisaGeral(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmPesquisaGeral>()) {
    m_ui->setupUi(this);
    // Asks for a fixed-size frame and drops the context-help button. setFixedSize then pins
    // 800×500.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(800, 500);
    // The list and its filter row keep their own Enter and arrow keys.
    setProperty("qxTeclasProprias", true);
    m_ui->btnConfirma->setKindPersonalizado(TeBitBtn2::eConfirmar);
    m_ui->btnFechar->setKindPersonalizado(TeBitBtn2::eFechar);
    m_ui->btnConfirma->setAutoDefault(false);
    m_ui->btnFechar->setAutoDefault(false);
    m_modelo = new ModeloLista(this);
    m_ui->grd1->setTextoFiltro(
        QStringLiteral("Clique aqui para pesquisar. Use % p/ filtrar no meio do texto."));
    m_ui->grd1->setTextoVazio(QStringLiteral("Nenhum registro encontrado."));
    // Watching the grid lets eventFilter catch keypad keys before the grid handles them.
    m_ui->grd1->installEventFilter(this);
    connect(m_ui->grd1, &qx::TListaGrid::confirmou, this, &TfrmPesquisaGeral::confirma);
    connect(m_ui->btnConfirma, &QPushButton::clicked, this, &TfrmPesquisaGeral::confirma);
    connect(m_ui->btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->chkFiltro, &QCheckBox::toggled, this, &TfrmPesquisaGeral::opcaoMudou);
    connect(m_ui->btnAjuda, &QToolButton::clicked, this, [this] {
        QToolTip::showText(
            m_ui->btnAjuda->mapToGlobal(QPoint(0, m_ui->btnAjuda->height())),
            QStringLiteral("Digite na linha de filtro acima da lista para filtrar pelo início do "
                           "texto; use % para filtrar no meio do texto. Enter ou duplo clique "
                           "confirma; Esc fecha sem escolher; F2 liga ou desliga a opção de "
                           "filtros."),
            m_ui->btnAjuda);
    });
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    f2->setContext(Qt::WindowShortcut);
    connect(f2, &QShortcut::activated, this, &TfrmPesquisaGeral::inverteOpcaoFiltro);
    // Clicking the column that already sorts ascending turns it descending. Any other click sorts
    // ascending: column 2 ascending, clicked again, becomes descending; a click on column 3 then
    // makes it ascending.
    connect(m_ui->grd1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        // The columns sort over all rows only while the whole result is held.
        if (!m_ui->chkFiltro->isChecked()) return;
        QHeaderView* h = m_ui->grd1->horizontalHeader();
        const Qt::SortOrder ordem = (h->isSortIndicatorShown() && h->sortIndicatorSection() == coluna &&
                                     h->sortIndicatorOrder() == Qt::AscendingOrder)
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        h->setSortIndicatorShown(true);
        h->setSortIndicator(coluna, ordem);
        m_modelo->sort(coluna, ordem);
    });
}

TfrmPesquisaGeral::~TfrmPesquisaGeral() = default;

qx::TListaGrid* TfrmPesquisaGeral::grade() const { return m_ui->grd1; }
QCheckBox* TfrmPesquisaGeral::opcaoFiltro() const { return m_ui->chkFiltro; }

void TfrmPesquisaGeral::aplicaPerfil(const qx::PerfilPesquisa& perfil, const QString& filtroGrid) {
    using Opcao = qx::PerfilPesquisa::Opcao;
    // The option always starts checked. Under ConformeFiltroGrid it is enabled only when
    // filtroGrid is exactly "S". Otherwise it is hidden and disabled but stays checked, so loads
    // are full.
    m_ui->chkFiltro->setChecked(true);
    if (perfil.opcao == Opcao::ConformeFiltroGrid) {
        m_ui->chkFiltro->setEnabled(filtroGrid == QLatin1String("S"));
        m_ui->chkFiltro->setVisible(true);
    } else {
        m_ui->chkFiltro->setEnabled(false);
        m_ui->chkFiltro->setVisible(false);
    }
    setWindowTitle(perfil.titulo);
    // The profile copy is what carrega builds the statement from when the query is not prepared.
    m_perfil = perfil;
    m_tabela = perfil.tabela;
    m_chaves = perfil.chaves;
    m_modelo->setColunas(perfil.colunas);
    m_ui->grd1->setModelo(m_modelo);
    m_colunaFoco = perfil.colunaFoco;
    // The cells are enumerated after setModelo, and each gets the same filter as the grid.
    for (int i = 0; i < m_ui->grd1->cabecalho()->quantasCelulas(); ++i)
        m_ui->grd1->cabecalho()->celula(i)->installEventFilter(this);
}

qx::Sucesso TfrmPesquisaGeral::carrega(QSqlQuery& query, bool preparada, const QString& filtro) {
    // Only a pointer to the caller's query is kept. posicionaConsulta later seeks it, so it must
    // outlive the window's use.
    m_query = &query;
    if (!preparada) {
        // Without a profile there is no statement to run, so the load fails with that message.
        if (!m_perfil) return qx::Falha(QStringLiteral("Perfil de pesquisa não aplicado."));
        // Earlier results are released and forward-only is set before exec, since it cannot change
        // on an active query.
        query.finish();
        query.setForwardOnly(true);
        if (!query.exec(qx::comandoPerfil(*m_perfil, filtro))) return qx::Falha(query.lastError().text());
    } else if (!query.isForwardOnly() && query.at() != QSql::BeforeFirstRow) {
        query.seek(QSql::BeforeFirstRow);
    }
    m_modelo->carregaConsulta(
        query, m_ui->chkFiltro->isChecked() ? ModeloLista::Carga::Completa : ModeloLista::Carga::Paginada);
    m_ui->grd1->aplicaLarguras();
    return {};
}

// {"001","A"} becomes "001-A".
QString TfrmPesquisaGeral::compoeResultado(const QStringList& valores) { return valores.join(u'-'); }

QString TfrmPesquisaGeral::resultado() const {
    // A window without key fields also yields "".
    if (!m_confirmado || m_chaves.isEmpty()) return {};
    const int linha = linhaEscolhida();
    QStringList valores;
    // Key fields are split on ";". With chaves "COD;LOJA" and row values 12 and 3, the result is
    // "12-3".
    for (const QString& campo : m_chaves.split(u';')) valores << m_modelo->valor(linha, campo);
    return compoeResultado(valores);
}

qx::LinhaEscolhida TfrmPesquisaGeral::linhaAtual() const {
    qx::LinhaEscolhida out;
    const int linha = linhaEscolhida();
    // Every source field of the row is returned, not only the visible columns.
    for (const QString& campo : m_modelo->camposFonte()) out.append({campo, m_modelo->valor(linha, campo)});
    return out;
}

void TfrmPesquisaGeral::posicionaConsulta() {
    // The source row, not the sorted view row, is the index sought. Inactive or forward-only
    // queries are left alone.
    const int fonte = m_modelo->linhaFonte(linhaEscolhida());
    if (m_query && fonte >= 0 && m_query->isActive() && !m_query->isForwardOnly()) m_query->seek(fonte);
}

int TfrmPesquisaGeral::linhaEscolhida() const {
    return m_confirmado ? m_linhaConfirmada : m_ui->grd1->linhaAtual();
}

void TfrmPesquisaGeral::confirma() {
    m_confirmado = true;
    // Confirmed before the window has put the cursor on a row: the first row, the one it would show.
    const int atual = m_ui->grd1->linhaAtual();
    // If the cursor was never placed and the list has 10 rows, row 0 is confirmed. An empty list
    // gives -1.
    m_linhaConfirmada = atual >= 0 ? atual : (m_modelo->rowCount() > 0 ? 0 : -1);
    accept();
}

void TfrmPesquisaGeral::inverteOpcaoFiltro() { m_ui->chkFiltro->setChecked(!m_ui->chkFiltro->isChecked()); }

void TfrmPesquisaGeral::opcaoMudou(bool marcada) {
    // Unchecking switches to paged loading and hides the sort arrow, since header clicks stop
    // sorting then.
    m_modelo->setCarga(marcada ? ModeloLista::Carga::Completa : ModeloLista::Carga::Paginada);
    if (!marcada) m_ui->grd1->horizontalHeader()->setSortIndicatorShown(false);
}

void TfrmPesquisaGeral::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // This runs on every show. qMax puts the cursor on row 0 when no row is current, and qMin
    // clamps the column: a focus column 5 with three columns lands on column 2.
    QTimer::singleShot(0, this, [this] {
        m_ui->grd1->setFocus(Qt::OtherFocusReason);
        // The focused column on the first row, or on the row the operator has already gone to.
        if (m_modelo->rowCount() > 0)
            m_ui->grd1->setCurrentIndex(m_modelo->index(qMax(m_ui->grd1->linhaAtual(), 0),
                                                        qMin(m_colunaFoco, m_modelo->columnCount() - 1)));
        m_ui->grd1->focaFiltro(m_colunaFoco);
    });
}

// Numeric-keypad + and − move through the rows, from the list and from its filter row.
bool TfrmPesquisaGeral::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->modifiers() & Qt::KeypadModifier) &&
            (k->key() == Qt::Key_Plus || k->key() == Qt::Key_Minus)) {
            const int atual = m_ui->grd1->linhaAtual();
            // − stops at row 0, while + passes atual + 1 on to vaiParaLinha. Returning true keeps
            // the key from the grid and the filter cell.
            m_ui->grd1->vaiParaLinha(k->key() == Qt::Key_Plus ? atual + 1 : qMax(atual - 1, 0));
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}
