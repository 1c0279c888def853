/*
 * Builds the record navigation bar: sixteen picture buttons laid out from kDefs, each of which
 * records itself in m_remetente and calls one member that forwards to the table navigator m_nav.
 * After each action, atualizaBotoes() reads the navigator's state to enable the buttons, tabs,
 * grid and code editor, and registroMudou is emitted. The window's before and after hooks are
 * wrapped into m_nav's hooks. Setup runs once, on the first show, and a filter on the window asks
 * the navigator before letting it close.
 */
#include "ui/tedbnavegadorcx.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QUrl>

#include "data/dbftable.h"
#include "data/seams/operatordialogs.h"

namespace {

using K = TeBitBtn2;

struct DefBotao {
    K::TKindPersonalizado kind;
    const char* legenda;  // nullptr: the kind's caption
    // Applied after the kind, so it replaces the kind's hint and turns every button into eCustom
    // while keeping its picture.
    const char* dica;
    const char* nome;
};

// Left to right, as the bar shows them.
const DefBotao kDefs[TeDBNavegadorCX::kBotoes] = {
    {K::eIncluir, nullptr, "Inclui um novo registro", "btnIncluir"},
    {K::eAlterar, nullptr, "Altera o registro", "btnAlterar"},
    {K::eGravar, nullptr, "Grava o registro ", "btnGravar"},
    {K::eExcluir, nullptr, "Exclui o registro ", "btnExcluir"},
    {K::eCancelar, nullptr, "Cancela a Inclusão ou Alteração do registro ", "btnCancelar"},
    {K::ePrimeiro, nullptr, "Retorna para o primeiro registro", "btnPrimeiro"},
    {K::eAnterior, nullptr, "Retorna para o registro anterior", "btnAnterior"},
    {K::eProximo, nullptr, "Avança para o próximo registro", "btnProximo"},
    {K::eUltimo, nullptr, "Avança para o último registro", "btnUltimo"},
    {K::eAtualizar, nullptr, "Atualiza os registros", "btnAtualizar"},
    {K::ePesquisar, "Código", "Permite fazer uma pesquisa por código", "btnCodigo"},
    {K::ePesquisar, "Nome", "Permite fazer uma pesquisa por nome", "btnNome"},
    {K::eGrafico, "Exportar", "Exporta os dados do Grid", "btnExportar"},
    {K::ePesquisar, "Genérica", "Permite fazer uma pesquisa genérica", "btnGenerica"},
    {K::eNovo, "Avançado", "Habilita/Desabilita Modo Avançado Grid", "btnGridMode"},
    {K::eFechar, nullptr, "Fecha o formulário", "btnFechar"},
};

// Pixels added to the common base width: for a 1700 pixel bar the base is 100, so Incluir is 112
// wide and each search button 96.
int ajusteLargura(K::TKindPersonalizado kind) {
    switch (kind) {
        case K::eIncluir:
        case K::eAlterar:
        case K::eGravar:
        case K::eExcluir:
        case K::eFechar:
        case K::eConfirmar:
            return 12;
        case K::ePesquisar:
            return -4;
        default:
            return 0;
    }
}

// Shown while gridEmModoGrade() is true; the next string is shown while it is false.
const QString kDicaModoGrade = QStringLiteral("Habilita Modo Avançado do Grid");
const QString kDicaModoAvancado = QStringLiteral("Desabilita Modo Avançado do Grid");

}  // namespace

TeDBNavegadorCX::TeDBNavegadorCX(qx::OperatorDialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_nav(dialogs) {
    setObjectName(QStringLiteral("TeDBNavegadorCX"));
    setFixedHeight(50);
    criaBotoes();
    ligaGanchos();
    // The default opens the exported file with the desktop's handler for its type; the member can
    // be replaced after construction.
    abreArquivo = [](const QString& arquivo) { QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)); };
}

void TeDBNavegadorCX::criaBotoes() {
    using Op = void (TeDBNavegadorCX::*)();
    // One member per row of kDefs, in the same order.
    static const Op ops[kBotoes] = {
        &TeDBNavegadorCX::incluir,   &TeDBNavegadorCX::alterar,          &TeDBNavegadorCX::gravar,
        &TeDBNavegadorCX::excluir,   &TeDBNavegadorCX::cancelar,         &TeDBNavegadorCX::primeiro,
        &TeDBNavegadorCX::anterior,  &TeDBNavegadorCX::proximo,          &TeDBNavegadorCX::ultimo,
        &TeDBNavegadorCX::atualizar, &TeDBNavegadorCX::pesquisaCodigo,   &TeDBNavegadorCX::pesquisaNome,
        &TeDBNavegadorCX::exportar,  &TeDBNavegadorCX::pesquisaGenerica, &TeDBNavegadorCX::modoGrade,
        &TeDBNavegadorCX::fechar};
    QWidget* anterior = nullptr;
    for (int i = 0; i < kBotoes; ++i) {
        auto* b = new TeBitBtn2(this);
        b->setObjectName(QLatin1String(kDefs[i].nome));
        b->setKindPersonalizado(kDefs[i].kind);
        if (kDefs[i].legenda) b->setText(QString::fromUtf8(kDefs[i].legenda));
        b->setToolTip(QString::fromUtf8(kDefs[i].dica));
        b->setAutoDefault(false);
        const Op op = ops[i];
        connect(b, &QAbstractButton::clicked, this, [this, b, op] {
            // The sender is stored before the action, so the window's hooks and search handlers
            // receive the button that was clicked.
            m_remetente = b;
            (this->*op)();
        });
        // Tab moves through the buttons from left to right.
        if (anterior) setTabOrder(anterior, b);
        anterior = b;
        m_botoes[size_t(i)] = b;
    }
    posicionaBotoes();
}

void TeDBNavegadorCX::posicionaBotoes() {
    // The width is split into 17 shares; for an 850 pixel bar the base is 50 and, with the
    // adjustments and the 3 pixel margin, the buttons fill 851 pixels.
    const int base = width() / 17;
    int x = 3;
    for (int i = 0; i < kBotoes; ++i) {
        // At least 8 pixels, so every button keeps some width on a very narrow bar.
        const int w = std::max(8, base + ajusteLargura(kDefs[i].kind));
        m_botoes[size_t(i)]->setGeometry(x, 0, w, height());
        x += w;
    }
}

void TeDBNavegadorCX::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    posicionaBotoes();
}

void TeDBNavegadorCX::ligaGanchos() {
    // An unset before-hook lets the action go on, while a set one decides with the clicked button.
    // The window's hooks are captured by reference, so a hook assigned after construction is still
    // used.
    auto antes = [this](TeventoAntes& f) { return [this, &f] { return !f || f(m_remetente); }; };
    auto depois = [this](TeventoPadrao& f) {
        return [this, &f] {
            if (f) f(m_remetente);
        };
    };
    auto& g = m_nav.ganchos;
    g.beforeInsert = antes(beforeInsert);
    g.beforeEdit = antes(BeforeEdit);
    g.beforePost = antes(beforePost);
    g.beforeDelete = antes(beforeDelete);
    g.afterInsert = depois(afterInsert);
    g.afterEdit = depois(afterEdit);
    g.afterPost = depois(afterPost);
    g.afterDelete = depois(afterDelete);
    g.afterCancel = depois(AfterCancel);
    g.afterChange = depois(AfterChange);
    // An unset check means the record may be written.
    g.verificaGravacao = [this] { return !verificaGravacao || verificaGravacao(); };
}

void TeDBNavegadorCX::setDireitos(const qx::DireitosNavegador& d) { m_nav.config.direitos = d; }

void TeDBNavegadorCX::setNDbEditNome(QWidget* editor, const QString& campo) {
    m_editNome = editor;
    m_nav.config.campoNome = campo;
}

void TeDBNavegadorCX::setNDbEditCodigo(QWidget* editor, const QString& campo) {
    m_editCodigo = editor;
    m_nav.config.campoCodigo = campo;
}

void TeDBNavegadorCX::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The first show runs the one-time setup; later shows only reset the two captions below.
    if (!m_iniciado) inicia();
    m_botoes[bGenerica]->setText(QStringLiteral("Genérica"));
    m_botoes[bGridMode]->setText(QStringLiteral("Avançado"));
}

void TeDBNavegadorCX::inicia() {
    if (m_iniciado) return;
    m_iniciado = true;
    // Tabs are renamed and the register tab chosen only when both the page control and the
    // register tab are set.
    if (m_abaCadastro && m_paginas) {
        m_paginas->setTabText(m_paginas->indexOf(m_abaCadastro), QStringLiteral("Ca&dastro"));
        if (m_abaConsulta)
            m_paginas->setTabText(m_paginas->indexOf(m_abaConsulta), QStringLiteral("Consu&lta"));
        m_paginas->setCurrentWidget(m_abaCadastro);
    }
    m_botoes[bExportar]->setEnabled(m_grid != nullptr);
    // When the code may not be edited, the code editor is greyed and never takes focus for the
    // life of the bar.
    if (m_editCodigo && !m_nav.config.codigoEdita) {
        QPalette p = m_editCodigo->palette();
        p.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        m_editCodigo->setPalette(p);
        m_editCodigo->setFocusPolicy(Qt::NoFocus);
    }
    // The filter on the top-level window lets eventFilter() refuse its close; it is not installed
    // when the bar is its own window.
    if (QWidget* janela = window(); janela && janela != this) janela->installEventFilter(this);
    m_botoes[bGenerica]->setEnabled(bool(OnePesquisaGenerica));
    if (gridEmModoGrade)
        m_botoes[bGridMode]->setToolTip(gridEmModoGrade() ? kDicaModoGrade : kDicaModoAvancado);
    // A failed open is reported with the table's file name and the error. Setup still goes on, so
    // the buttons reflect the navigator's state.
    if (qx::DbfTable* t = m_nav.tabela())
        if (const qx::Sucesso aberta = m_nav.abre(); !aberta)
            m_dialogs.atencao(
                QStringLiteral("Não foi possível abrir a tabela %1.\r%2").arg(t->fileName(), aberta.erro()));
    atualizaBotoes();
    emit registroMudou();
    m_botoes[bIncluir]->setFocus();
}

void TeDBNavegadorCX::atualizaBotoes() {
    const qx::BotoesNavegador b = m_nav.botoes();
    // One flag per button from the left, in kDefs order; the loop covers the buttons up to bNome.
    const bool ligados[] = {b.incluir,  b.alterar, b.gravar, b.excluir,   b.cancelar, b.primeiro,
                            b.anterior, b.proximo, b.ultimo, b.atualizar, b.codigo,   b.nome};
    for (int i = 0; i <= bNome; ++i) m_botoes[size_t(i)]->setEnabled(ligados[i]);
    if (m_paginas && m_abaConsulta)
        m_paginas->setTabEnabled(m_paginas->indexOf(m_abaConsulta), b.abaConsulta);
    if (m_paginas && m_abaCadastro) m_paginas->setTabEnabled(m_paginas->indexOf(m_abaCadastro), true);
    if (m_grid) {
        // The grid is visible only with the consulta right, and it takes focus only when the
        // consulta tab is current.
        m_grid->setVisible(m_nav.config.direitos.consulta);
        if (m_paginas && m_abaConsulta && m_paginas->currentWidget() == m_abaConsulta && m_grid->isVisible())
            m_grid->setFocus();
    }
    if (m_editCodigo)
        m_editCodigo->setEnabled(m_nav.config.codigoEdita &&
                                 m_nav.estado() == qx::NavegadorTabela::Estado::Incluindo);
}

void TeDBNavegadorCX::mostraCadastro() {
    if (m_paginas && m_abaCadastro) m_paginas->setCurrentWidget(m_abaCadastro);
}

void TeDBNavegadorCX::habilitaGrid(bool on) {
    if (m_grid) m_grid->setEnabled(on);
}

void TeDBNavegadorCX::focaSeHabilitado(QWidget* w) {
    if (w && w->isEnabled() && w->isVisible()) w->setFocus();
}

void TeDBNavegadorCX::incluir() {
    // The grid is disabled before the navigator is asked and enabled again only if incluir fails.
    habilitaGrid(false);
    mostraCadastro();
    const bool ok = m_nav.incluir();
    if (!ok) habilitaGrid(true);
    atualizaBotoes();
    emit registroMudou();
    if (!ok) return;
    // The focus goes to the first field the operator fills: the code when it may be edited, else
    // the name.
    if (m_nav.config.codigoEdita)
        focaSeHabilitado(m_editCodigo);
    else
        focaSeHabilitado(m_editNome);
}

void TeDBNavegadorCX::alterar() {
    habilitaGrid(false);
    mostraCadastro();
    // The code is not changed by an edit; the editor is disabled first, and atualizaBotoes keeps
    // it off unless the state is Incluindo.
    if (m_editCodigo) m_editCodigo->setEnabled(false);
    const bool ok = m_nav.alterar();
    if (!ok) habilitaGrid(true);
    atualizaBotoes();
    emit registroMudou();
    if (ok && m_editNome && m_editCodigo) focaSeHabilitado(m_editNome);
}

void TeDBNavegadorCX::gravar() {
    const bool ok = m_nav.gravar();
    atualizaBotoes();
    // On a failed write the grid stays disabled and no registroMudou is sent, so the operator
    // stays on the record being edited.
    if (!ok) return;
    emit registroMudou();
    if (m_nav.config.direitos.incluir && !m_nav.editando()) focaSeHabilitado(m_botoes[bIncluir]);
    habilitaGrid(true);
}

void TeDBNavegadorCX::cancelar() {
    habilitaGrid(true);
    m_nav.cancelar();
    atualizaBotoes();
    emit registroMudou();
}

void TeDBNavegadorCX::excluir() {
    // Without the delete right or a table, the click does nothing, not even a refresh.
    if (!m_nav.config.direitos.excluir || !m_nav.tabela()) return;
    mostraCadastro();
    m_nav.excluir();
    atualizaBotoes();
    emit registroMudou();
}

void TeDBNavegadorCX::primeiro() {
    m_nav.primeiro();
    atualizaBotoes();
    emit registroMudou();
    focaSeHabilitado(m_botoes[bProximo]);
}

void TeDBNavegadorCX::anterior() {
    m_nav.anterior();
    atualizaBotoes();
    emit registroMudou();
    // At the start of the table the focus moves to Próximo, the direction that is still open.
    if (m_nav.situacao().inicio) focaSeHabilitado(m_botoes[bProximo]);
}

void TeDBNavegadorCX::proximo() {
    m_nav.proximo();
    atualizaBotoes();
    emit registroMudou();
    if (m_nav.situacao().fim) focaSeHabilitado(m_botoes[bAnterior]);
}

void TeDBNavegadorCX::ultimo() {
    m_nav.ultimo();
    atualizaBotoes();
    emit registroMudou();
}

void TeDBNavegadorCX::atualizar() {
    m_nav.atualizar();
    atualizaBotoes();
    emit registroMudou();
}

void TeDBNavegadorCX::pesquisaCodigo() {
    // A window's own handler replaces the navigator's built-in code prompt.
    if (OnePesquisaCodigo)
        OnePesquisaCodigo(m_remetente);
    else
        m_nav.perguntaCodigo();
    atualizaBotoes();
    emit registroMudou();
}

void TeDBNavegadorCX::pesquisaNome() {
    if (OnePesquisaNome)
        OnePesquisaNome(m_remetente);
    else
        m_nav.perguntaNome();
    atualizaBotoes();
    emit registroMudou();
}

void TeDBNavegadorCX::pesquisaGenerica() {
    if (OnePesquisaGenerica) OnePesquisaGenerica(m_remetente);
    atualizaBotoes();
    emit registroMudou();
}

void TeDBNavegadorCX::modoGrade() {
    // A window handler replaces the whole toggle, including the notice and the tooltip.
    if (OneGridMode) {
        OneGridMode(m_remetente);
        return;
    }
    // Both the query and the setter are needed; without either, the button does nothing.
    if (!gridEmModoGrade || !defineModoGrade) return;
    const bool saindo = gridEmModoGrade();
    defineModoGrade(!saindo);
    // saindo is true when grid mode was on; it is now off, and the notice says the filter is
    // enabled.
    m_dialogs.informacao(saindo ? QStringLiteral("Filtro do Grid Habilitado.")
                                : QStringLiteral("Filtro do Grid desabilitado."));
    m_botoes[bGridMode]->setToolTip(saindo ? kDicaModoAvancado : kDicaModoGrade);
}

QString TeDBNavegadorCX::arquivoExportacao() {
    QFileDialog d(window(), QString(), QCoreApplication::applicationDirPath());
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("xls"));
    d.setNameFilters({QStringLiteral("Microsoft Excel (*.xls)"), QStringLiteral("Html (*.html)"),
                      QStringLiteral("Xml (*.xml)"), QStringLiteral("Texto (*.txt)")});
    d.selectFile(QStringLiteral("DadosGrid"));
    // Cancel, or no file chosen, gives an empty name, which exportar() treats as no export.
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                         : QString();
}

void TeDBNavegadorCX::exportar() {
    if (!m_grid || !exportador) return;
    QString arquivo = escolheArquivo ? escolheArquivo() : arquivoExportacao();
    if (arquivo.isEmpty()) return;
    // The spreadsheet is written in the current format, under the name its programs expect of it.
    if (arquivo.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) arquivo += QLatin1Char('x');
    if (const qx::Sucesso exportado = exportador(arquivo); !exportado) {
        m_dialogs.atencao(QStringLiteral("Erro ao exportar: ") + exportado.erro());
        return;
    }
    // The file is opened only after a successful export.
    if (abreArquivo) abreArquivo(arquivo);
}

void TeDBNavegadorCX::fechar() {
    // The window is closed only when a table is bound, and the close still passes through
    // eventFilter().
    if (m_nav.tabela() && window() != this) window()->close();
}

bool TeDBNavegadorCX::podeFechar() {
    const bool ok = m_nav.podeFechar();
    // While m_fechando is set, a successful check skips the refresh.
    if (ok && !m_fechando) {
        atualizaBotoes();
        emit registroMudou();
    }
    return ok;
}

bool TeDBNavegadorCX::eventFilter(QObject* obj, QEvent* e) {
    // To refuse the close, ignore() keeps the window open and returning true keeps the event from
    // reaching it.
    if (e->type() == QEvent::Close && obj == window() && !podeFechar()) {
        e->ignore();
        return true;
    }
    return QWidget::eventFilter(obj, e);
}
