// TfrmPesagem: the form (clear, show, switches), the command bar and its commands.
#include <QComboBox>

#include "data/dbftable.h"
#include "data/seams/clock.h"
#include "data/tdm.h"
#include "registry/tfrmchecklist.h"
#include "ticket/tfrmpesagem.h"
#include "ui_tfrmpesagem.h"
#include "workflow/janelapesagemdados.h"

using namespace qx;

namespace {
// Today's date comes from the TDM clock, not the system clock, and is written as dd/MM/yyyy, the
// same format EnabledReceber parses back from "Data:".
QString hojeTexto(const TDM& dm) { return dm.clock().now().date().toString(QStringLiteral("dd/MM/yyyy")); }
}  // namespace

// ---- Widgets by field and button ------------------------------------------------------------------------

QWidget* TfrmPesagem::widgetDe(Campo c) const {
    Ui::TfrmPesagem& u = *m_ui;
    // The lookup is by int(c), so the order of this array must follow the Campo enumerators one
    // for one. A new field needs its widget inserted at the matching position, or every later
    // field resolves to the wrong widget.
    QWidget* const widgets[kQuantosCampos] = {u.edtData,
                                              u.edtHora,
                                              u.edtNumeroTicket,
                                              u.cboStatusPesagem,
                                              u.cbbComboBTPCarga,
                                              u.edtPlaca,
                                              u.edtUfPlaca,
                                              u.edtPlaca2,
                                              u.cbbUfPlaca2,
                                              u.edtPlaca3,
                                              u.cbbUfPlaca3,
                                              u.edtMotorista,
                                              u.edtCliente,
                                              u.edtNomeCliente,
                                              u.edtFornecedor,
                                              u.edtNomeFornecedor,
                                              u.edtTransportadora,
                                              u.edtNomeTransportadora,
                                              u.edtPesoMaximo,
                                              u.edtProduto,
                                              u.edtDescricaoProduto,
                                              u.cbbComboBEspecie,
                                              u.edtQuantidade,
                                              u.edtSilo,
                                              u.edtDescricaoSilo,
                                              u.EvNumEdTara,
                                              u.EvNumEdPBruto,
                                              u.EvNumEdPLiq,
                                              u.edtTipoDocumento,
                                              u.edtVencimento,
                                              u.edtValorUnitario,
                                              u.edtValorTitulo,
                                              u.edtObs,
                                              u.chkHabilitaPesquisa};
    return widgets[int(c)];
}

// Each adjustment carries two optional parts, and an unset part leaves the widget untouched.
// Read-only means setReadOnly on a line edit and disabling on a combo box. For any other widget,
// such as chkHabilitaPesquisa, the read-only part has no effect.
void TfrmPesagem::aplicaAjustes(const AjustesCampos& ajustes) {
    for (const AjusteCampo& a : ajustes) {
        QWidget* w = widgetDe(a.campo);
        if (a.habilitado) w->setEnabled(*a.habilitado);
        if (!a.somenteLeitura) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(*a.somenteLeitura);
        else if (qobject_cast<QComboBox*>(w))
            w->setEnabled(!*a.somenteLeitura);  // a selector has no read-only state
    }
}

// Same rule as widgetDe: the order must match the Botao enumerators. barraAtual reads the bar
// through it and aplicaBarra writes it back.
QPushButton* botaoDe(Ui::TfrmPesagem& u, Botao b) {
    QPushButton* const botoes[kQuantosBotoes] = {
        u.btnIncluir,   u.btnGravar,   u.btnAlterar,  u.BtnCancelar,   u.BtnExcluir,
        u.btnPrimeiro,  u.btnAnterior, u.btnProximo,  u.btnUltimo,     u.btnVisualizar,
        u.btnCheckList, u.btnImprimir, u.btnGeraNota, u.btnEnvioEmail, u.btnFechar};
    return botoes[int(b)];
}

// Takes a snapshot of the bar for the workflow functions to adjust. aplicaBarra always sets both
// trailer plates together, so edtPlaca2 alone stands for both. edtCliente stands for the four code
// editors.
BarraPesagem TfrmPesagem::barraAtual() const {
    BarraPesagem b;
    for (int i = 0; i < kQuantosBotoes; ++i) b.habilitado[size_t(i)] = botaoDe(*m_ui, Botao(i))->isEnabled();
    b.placasEditaveis = !m_ui->edtPlaca2->isReadOnly();
    b.codigosHabilitados = m_ui->edtCliente->isEnabled();
    return b;
}

void TfrmPesagem::aplicaBarra(const BarraPesagem& barra) {
    BarraPesagem b = barra;
    // A command without its action yet stays disabled rather than doing nothing.
    const std::pair<Botao, bool> acoes[] = {{Botao::Visualizar, bool(visualiza)},
                                            {Botao::Imprimir, bool(imprime)},
                                            {Botao::GeraNota, bool(geraNota)},
                                            {Botao::EnvioEmail, bool(enviaEmail)}};
    // For example, if the workflow asks for Imprimir enabled but imprime is empty, the button
    // stays disabled, so clicking it can never reach an unset std::function.
    for (const auto& [botao, existe] : acoes) b[botao] = b[botao] && existe;
    for (int i = 0; i < kQuantosBotoes; ++i) botaoDe(*m_ui, Botao(i))->setEnabled(b.habilitado[size_t(i)]);
    for (QLineEdit* e : {m_ui->edtPlaca2, m_ui->edtPlaca3}) e->setReadOnly(!b.placasEditaveis);
    for (QComboBox* c : {m_ui->cbbUfPlaca2, m_ui->cbbUfPlaca3}) c->setEnabled(b.placasEditaveis);
    // This flag only ever enables. When it is false, the code editors keep whatever state
    // aplicaAjustes last gave them.
    if (b.codigosHabilitados)
        for (QWidget* w : {m_ui->edtCliente, m_ui->edtFornecedor, m_ui->edtProduto, m_ui->edtTransportadora})
            w->setEnabled(true);
}

// The states used in this file are 1 after Incluir, 2 after a save or at the end of the view, 3
// for Alterar, 4 after Cancelar or with no row, and 5 after Excluir. The workflow decides the new
// bar from the state, the current bar, the view position and m_semLote.
void TfrmPesagem::ConfiguraBotoes(int estado) {
    const PosicaoVista pos = m_vista->posicao();
    aplicaBarra(configuraBotoes(estado, barraAtual(), pos, pos.temLinha, m_semLote));
}

void TfrmPesagem::HabilitaIdentificacao(bool on) { aplicaAjustes(habilitaIdentificacao(on)); }
void TfrmPesagem::HabilitaEdicao(bool on) { aplicaAjustes(habilitaEdicao(on)); }

// Only the queue and query tabs are switched. Incluir and Alterar pass false and Cancelar passes
// true, so no other ticket can be picked while one is being edited. The orders and terminal tabs
// are left alone.
void TfrmPesagem::HabilitaAbas(bool on) {
    for (QWidget* aba : {m_ui->tsFila, m_ui->tsConsulta})
        m_ui->pgcPesagem->setTabEnabled(m_ui->pgcPesagem->indexOf(aba), on);
}

// ---- The form
// ----------------------------------------------------------------------------------------------

void TfrmPesagem::selecionaItem(QComboBox* cbb, int valor) { cbb->setCurrentIndex(cbb->findData(valor)); }

FormularioPesagem TfrmPesagem::formulario() const {
    const Ui::TfrmPesagem& u = *m_ui;
    FormularioPesagem f;
    f.numeroTicket = u.edtNumeroTicket->text();
    f.data = u.edtData->text();
    // A time editor holding only its separators "::" counts as no time.
    f.hora = u.edtHora->text() == QLatin1String("::") ? QString() : u.edtHora->text();
    static const QStringList status{QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("C")};
    // Indexes 0, 1 and 2 map to "A", "P" and "C". With no selection the index is -1 and the status
    // falls back to "A".
    f.status = status.value(u.cboStatusPesagem->currentIndex(), QStringLiteral("A"));
    // The type is read from the "valorTipo" property, not currentData. A type the combo does not
    // offer in the current mode still round-trips through aplicaFormulario.
    f.tipo = u.cbbComboBTPCarga->property("valorTipo").toInt();
    f.placa = u.edtPlaca->text();
    f.ufPlaca = u.edtUfPlaca->text();
    f.placa2 = u.edtPlaca2->text();
    f.ufPlaca2 = u.cbbUfPlaca2->currentText();
    f.placa3 = u.edtPlaca3->text();
    f.ufPlaca3 = u.cbbUfPlaca3->currentText();
    f.motorista = u.edtMotorista->text();
    f.cliente = u.edtCliente->text();
    f.nomeCliente = u.edtNomeCliente->text();
    f.fornecedor = u.edtFornecedor->text();
    f.nomeFornecedor = u.edtNomeFornecedor->text();
    f.transportadora = u.edtTransportadora->text();
    f.nomeTransportadora = u.edtNomeTransportadora->text();
    f.pesoMaximo = u.edtPesoMaximo->text();
    f.produto = u.edtProduto->text();
    f.descricaoProduto = u.edtDescricaoProduto->text();
    f.especie = u.cbbComboBEspecie->currentData().toInt();
    f.quantidade = u.edtQuantidade->text();
    f.silo = u.edtSilo->text();
    f.descricaoSilo = u.edtDescricaoSilo->text();
    f.tara = u.EvNumEdTara->text();
    f.bruto = u.EvNumEdPBruto->text();
    f.liquido = u.EvNumEdPLiq->text();
    f.tipoDocumento = u.edtTipoDocumento->text();
    f.vencimento = u.edtVencimento->text();
    f.valorUnitario = u.edtValorUnitario->text();
    f.valorTitulo = u.edtValorTitulo->text();
    f.obs = u.edtObs->text();
    // isHidden reflects only the editor's own flag. The value therefore stays correct even while
    // the window itself is not shown, where isVisible would report false.
    f.siloVisivel = !u.edtSilo->isHidden();
    return f;
}

void TfrmPesagem::aplicaFormulario(const FormularioPesagem& f) {
    Ui::TfrmPesagem& u = *m_ui;
    u.edtNumeroTicket->setText(f.numeroTicket);
    u.edtData->setText(f.data);
    u.edtHora->setText(f.hora);
    // Any status other than "P" or "C", including an empty one, shows index 0 ("A").
    u.cboStatusPesagem->setCurrentIndex(f.status == QLatin1String("P")   ? 1
                                        : f.status == QLatin1String("C") ? 2
                                                                         : 0);
    // A value the mode does not offer shows no caption but is kept.
    u.cbbComboBTPCarga->setProperty("valorTipo", f.tipo);
    selecionaItem(u.cbbComboBTPCarga, f.tipo);
    u.edtPlaca->setText(f.placa);
    u.edtUfPlaca->setText(f.ufPlaca);
    u.edtPlaca2->setText(f.placa2);
    // An unknown state gives -1 from findText, which clears the selection. formulario then reads
    // back an empty state.
    u.cbbUfPlaca2->setCurrentIndex(u.cbbUfPlaca2->findText(f.ufPlaca2));
    u.edtPlaca3->setText(f.placa3);
    u.cbbUfPlaca3->setCurrentIndex(u.cbbUfPlaca3->findText(f.ufPlaca3));
    u.edtMotorista->setText(f.motorista);
    u.edtCliente->setText(f.cliente);
    u.edtNomeCliente->setText(f.nomeCliente);
    u.edtFornecedor->setText(f.fornecedor);
    u.edtNomeFornecedor->setText(f.nomeFornecedor);
    u.edtTransportadora->setText(f.transportadora);
    u.edtNomeTransportadora->setText(f.nomeTransportadora);
    u.edtPesoMaximo->setText(f.pesoMaximo);
    u.edtProduto->setText(f.produto);
    u.edtDescricaoProduto->setText(f.descricaoProduto);
    selecionaItem(u.cbbComboBEspecie, f.especie);
    u.edtQuantidade->setText(f.quantidade);
    u.edtSilo->setText(f.silo);
    u.edtDescricaoSilo->setText(f.descricaoSilo);
    u.EvNumEdTara->setText(f.tara);
    u.EvNumEdPBruto->setText(f.bruto);
    u.EvNumEdPLiq->setText(f.liquido);
    u.edtTipoDocumento->setText(f.tipoDocumento);
    u.edtVencimento->setText(f.vencimento);
    u.edtValorUnitario->setText(f.valorUnitario);
    u.edtValorTitulo->setText(f.valorTitulo);
    u.edtObs->setText(f.obs);
    // With ControleSilo off, the silo widgets are hidden whatever the form says, so formulario
    // later reports siloVisivel false.
    const bool silo = m_dm.ControleSilo && f.siloVisivel;
    for (QWidget* w : {static_cast<QWidget*>(u.edtSilo), static_cast<QWidget*>(u.lblSilo),
                       static_cast<QWidget*>(u.edtDescricaoSilo)})
        w->setVisible(silo);
}

void TfrmPesagem::LimpaCampos() {
    // The workflow receives the current form and returns the cleared one; what survives a clear is
    // its decision. The species then goes back to its first entry.
    aplicaFormulario(limpaCampos(formulario(), m_dm.ControleSilo));
    if (m_ui->cbbComboBEspecie->count() > 0) m_ui->cbbComboBEspecie->setCurrentIndex(0);
    // The live weight is zeroed only when the scale profile asks for it on clear.
    if (m_balanca->perfil().zeraAoLimpar) escrevePesoAtual(QStringLiteral("0"));
}

void TfrmPesagem::MostraPesagem() {
    // Clearing first means a view with no row leaves an empty form with Alterar and Excluir off.
    LimpaCampos();
    if (!m_vista->temLinha()) {
        m_ui->btnAlterar->setEnabled(false);
        m_ui->BtnExcluir->setEnabled(false);
        return;
    }
    const Pesagem p = m_vista->atual();
    FormularioPesagem f = mostraPesagem(p, *m_nomes, m_dm.ControleSilo);
    // A stored ticket with species 0 and no species quantity shows the first species entry instead
    // of no selection.
    if (p.especie == 0 && p.qtdEspecie.isEmpty()) f.especie = m_ui->cbbComboBEspecie->itemData(0).toInt();
    // NumeroTicket follows the shown row. Alterar and Excluir check for an invoice by this number.
    NumeroTicket = f.numeroTicket;
    aplicaFormulario(f);
    const FormaPesagem forma = m_balanca->FormaPesagem;
    // The weighing-mode selector mirrors the scale's current FormaPesagem.
    setSeletor(forma == FormaPesagem::Automatica ? SelAutomatica
               : forma == FormaPesagem::Socket   ? SelSocket
                                                 : SelManual);
    // While editing, the scale's weighing-mode handler is run again so it reacts to the newly
    // shown ticket.
    if (EmEdicao) m_balanca->cbbComboBPesagemClick();
    // Alterar stays off whenever m_semLote is set.
    m_ui->btnAlterar->setEnabled(!m_semLote);
    m_ui->BtnExcluir->setEnabled(true);
    // The receivable group is off while browsing. Only EnabledReceber, called from Incluir and
    // Alterar, can turn it back on.
    m_ui->grpReceber->setEnabled(false);
}

bool TfrmPesagem::ProximoTicket() {
    // On failure only the message is shown; NumeroTicket and "Nº do Ticket:" keep their previous
    // values.
    const Resultado<QString> n = proximoTicket(m_dm);
    if (!n) {
        m_dialogs.atencao(n.erro());
        return false;
    }
    NumeroTicket = *n;
    m_ui->edtNumeroTicket->setText(NumeroTicket);
    return true;
}

void TfrmPesagem::EnabledReceber() {
    // The price lookup and the receivable rules both key on the selected weighing type.
    const auto tipo = TipoPesagem(m_ui->cbbComboBTPCarga->currentData().toInt());
    Receber atual;
    atual.valorUnitario = m_ui->edtValorUnitario->text();
    atual.valorTitulo = m_ui->edtValorTitulo->text();
    std::optional<double> preco;
    const QString produto = m_ui->edtProduto->text().trimmed();
    // Only a Ticket-type weighing with a product code looks up a price. Otherwise preco stays
    // empty and the workflow decides without it.
    if (tipo == TipoPesagem::Ticket && !produto.isEmpty()) {
        DbfTable& item = m_dm.tbProduto;
        // The shared product table is opened only if it was closed, and its index order is
        // restored afterwards. It is closed again only if this method opened it, so other users of
        // tbProduto find it as they left it.
        const bool aberta = item.isOpen();
        if (aberta || item.open()) {
            const QString ordem = item.order();
            if (item.setOrder(QStringLiteral("CODITEM")))
                if (auto achou = item.seek(codigoItem(produto, m_dm.TamItem)); achou && *achou)
                    preco = item.number(QStringLiteral("VENDANORM"));
            (void)item.setOrder(ordem);
            if (!aberta) item.close();
        }
    }
    // Unparsable date text gives a null QDate, which is passed on unchanged.
    const QDate data = QDate::fromString(m_ui->edtData->text(), QStringLiteral("dd/MM/yyyy"));
    const Receber r = enabledReceber(tipo, data, produto, m_dm.BalancaNF, preco, atual);
    m_ui->grpReceber->setEnabled(r.grupoHabilitado);
    // The document type is always disabled; only its text follows the workflow.
    m_ui->edtTipoDocumento->setEnabled(false);
    m_ui->edtTipoDocumento->setText(r.tipoDocumento);
    m_ui->edtVencimento->setEnabled(r.vencimentoHabilitado);
    m_ui->edtVencimento->setText(r.vencimento);
    m_ui->edtValorUnitario->setEnabled(r.valorUnitarioHabilitado);
    m_ui->edtValorUnitario->setText(r.valorUnitario);
    m_ui->edtValorTitulo->setText(r.valorTitulo);
    // "Preço Fixo" is only ever shown here. BtnCancelarClick hides and unchecks it.
    if (r.precoFixoVisivel) m_ui->chkPrecoFixo->setVisible(true);
    if (tipo == TipoPesagem::Ticket) recalculaTitulo();
}

// When valorTitulo yields no value, "Valor do Título:" keeps its current text.
void TfrmPesagem::recalculaTitulo() {
    if (const auto v = valorTitulo(m_ui->EvNumEdPLiq->text(), m_ui->edtValorUnitario->text(),
                                   m_ui->chkPrecoFixo->isChecked()))
        m_ui->edtValorTitulo->setText(*v);
}

void TfrmPesagem::recalculaLiquido() {
    // The net weight is recomputed from the tare and gross texts.
    m_ui->EvNumEdPLiq->setText(liquidoDe(m_ui->EvNumEdTara->text(), m_ui->EvNumEdPBruto->text()));
}

// ---- Commands
// ------------------------------------------------------------------------------------------------

void TfrmPesagem::btnIncluirClick() {
    // Each command re-checks its own button, so reaching it by a key or another path while the
    // button is disabled does nothing.
    if (!m_ui->btnIncluir->isEnabled()) return;
    // The number is allocated before anything else changes. A failure leaves the form, the mode
    // and the bar as they were.
    if (!ProximoTicket()) return;
    m_balanca->GaranteConexaoBalanca();
    LimpaCampos();
    m_modo = ModoPesagem::Incluindo;
    ConfiguraBotoes(1);
    HabilitaEdicao(true);
    HabilitaIdentificacao(true);
    // The date is set after the clear, so it always shows today.
    m_ui->edtData->setText(hojeTexto(m_dm));
    m_ui->edtPlaca->clear();
    CodigoFilaAtual.clear();
    m_ui->chkBitCheckBTaraFixa->setChecked(false);
    // From here the navigation commands are ignored until a save or cancel.
    EmEdicao = true;
    m_ui->edtPlaca->setFocus();
    escrevePesoAtual(QStringLiteral("0"));
    m_ui->cboStatusPesagem->setCurrentIndex(0);
    m_balanca->novoTicket();
    m_ui->edtDescricaoProduto->setEnabled(false);
    HabilitaAbas(false);
    // This runs last because it reads the date and type set above.
    EnabledReceber();
}

void TfrmPesagem::btnAlterarClick() {
    // An empty view has no record to edit.
    if (!m_ui->btnAlterar->isEnabled() || !m_vista->temLinha()) return;
    const Resultado<bool> nota = temNotaFiscal(m_dm, NumeroTicket);
    if (!nota) {
        m_dialogs.atencao(nota.erro());
        return;
    }
    // A ticket that already has an invoice cannot be changed.
    if (*nota) {
        m_dialogs.informacao(kMsgAlterarComNota);
        return;
    }
    DbfTable& t = m_dm.tbPesagem;
    const Resultado<bool> editado = t.editaRegistro();
    // A failed lock attempt shows its own error. A lock refused because another station holds the
    // record shows the in-use message.
    if (!editado || !*editado) {
        m_dialogs.atencao(editado ? QStringLiteral("Registro em uso por outra estação.") : editado.erro());
        return;
    }
    CodigoFilaAtual.clear();
    EmEdicao = true;
    m_modo = ModoPesagem::Alterando;
    // While altering, the scale is disconnected and both weights become hand-typed.
    m_balanca->DesconectaBalanca();
    setSeletor(SelManual);
    HabilitaEdicao(true);
    setTaraEditavel(true);
    setBrutoEditavel(true);
    m_ui->edtMotorista->setReadOnly(false);
    // The plate can still be changed only while the net weight is zero.
    m_ui->edtPlaca->setReadOnly(pesoDeTexto(m_ui->EvNumEdPLiq->text()) != 0);
    m_ui->edtData->setEnabled(false);
    ConfiguraBotoes(3);
    // The receivable fields apply only to Ticket-type weighings.
    if (m_ui->cbbComboBTPCarga->currentData().toInt() == int(TipoPesagem::Ticket)) EnabledReceber();
    m_ui->edtDescricaoProduto->setEnabled(false);
    HabilitaAbas(false);
    m_ui->cbbComboBPesagem->setEnabled(false);
}

void TfrmPesagem::BtnCancelarClick() {
    if (!m_ui->BtnCancelar->isEnabled()) return;
    // A refused queue entry cancels without asking, once, and the flag is reset.
    if (FilaRecusada) {
        FilaRecusada = false;
    } else if (!m_dialogs.confirma(kMsgConfirmaCancelar)) {
        return;
    }
    EmEdicao = false;
    m_modo = ModoPesagem::Navegando;
    CodigoFilaAtual.clear();
    // Drops any pending edit and releases the lock taken by editaRegistro in Alterar.
    if (m_dm.tbPesagem.editando()) (void)m_dm.tbPesagem.cancel();
    m_dm.tbPesagem.unlockAll();
    HabilitaEdicao(false);
    setTaraEditavel(false);
    setBrutoEditavel(false);
    m_ui->cbbComboBPesagem->setEnabled(true);
    m_ui->edtData->setEnabled(true);
    // The current row is shown again, with EmEdicao already false so the scale handler in
    // MostraPesagem is skipped.
    MostraPesagem();
    ConfiguraBotoes(4);
    m_ui->lblCargaEstimada->setVisible(false);
    // Puts the weighing form back to the configured one after any change made during the edit.
    m_balanca->FormaPesagem = m_balanca->formaConfigurada();
    if (m_ui->btnIncluir->isEnabled() && m_ui->btnIncluir->isVisible()) m_ui->btnIncluir->setFocus();
    // The orders tab is hidden again on every cancel.
    m_ui->pgcPesagem->setTabVisible(m_ui->pgcPesagem->indexOf(m_ui->tsPedidos), false);
    m_ui->chkPrecoFixo->setVisible(false);
    m_ui->chkPrecoFixo->setChecked(false);
    HabilitaAbas(true);
    VindoDaFila = false;
}

void TfrmPesagem::BtnExcluirClick() {
    if (!m_ui->BtnExcluir->isEnabled() || !m_vista->temLinha()) return;
    const Resultado<bool> nota = temNotaFiscal(m_dm, NumeroTicket);
    if (!nota) {
        m_dialogs.atencao(nota.erro());
        return;
    }
    if (*nota) {
        m_dialogs.informacao(kMsgExcluirComNota);
        return;
    }
    // The actual removal of the ticket and its receivable happens in excluiTicket, after this
    // confirmation.
    if (!m_dialogs.confirma(kMsgConfirmaExcluir)) return;
    excluiTicket();
    // A row kept cancelled leaves the view at once (the view skips status "C").
    m_vista->proximo();
    // If the removed row was the last, moving forward falls off the end, so the view goes back to
    // the new last row.
    if (!m_vista->temLinha()) m_vista->ultimo();
    ConfiguraBotoes(5);
    MostraPesagem();
    // Fixes the navigation buttons after the state-5 bar, following where the view ended up.
    atualizaVistaAposMover();
}

void TfrmPesagem::atualizaVistaAposMover() {
    const PosicaoVista pos = m_vista->posicao();
    BarraPesagem b = barraAtual();
    // With no row, the bar falls back to state 4. While editing, the current bar is re-applied as
    // it is; aplicaBarra still masks the action buttons.
    if (!pos.temLinha)
        b = configuraBotoes(4, b, pos, false, m_semLote);
    else if (!EmEdicao)
        b = barraAposNavegar(b, pos);
    aplicaBarra(b);
}

void TfrmPesagem::posicionaAposGravar() {
    (void)m_vista->abre(m_dm.clock().now().date());
    MostraPesagem();
    ConfiguraBotoes(2);
}

void TfrmPesagem::btnPrimeiroClick() {
    // Navigation is a no-op while a ticket is being added or altered.
    if (EmEdicao) return;
    m_vista->primeiro();
    MostraPesagem();
    aplicaBarra(barraAposNavegar(barraAtual(), m_vista->posicao()));
}

void TfrmPesagem::btnUltimoClick() {
    if (EmEdicao) return;
    m_vista->ultimo();
    MostraPesagem();
    aplicaBarra(barraAposNavegar(barraAtual(), m_vista->posicao()));
}

void TfrmPesagem::btnAnteriorClick() {
    if (EmEdicao) return;
    m_vista->anterior();
    MostraPesagem();
    aplicaBarra(barraAposNavegar(barraAtual(), m_vista->posicao()));
}

void TfrmPesagem::btnProximoClick() {
    if (EmEdicao) return;
    // At the end of the view, Proximo does not move or repaint; it only re-applies the state-2
    // bar.
    if (m_vista->posicao().fim) {
        ConfiguraBotoes(2);
        return;
    }
    m_vista->proximo();
    MostraPesagem();
    aplicaBarra(barraAposNavegar(barraAtual(), m_vista->posicao()));
}

void TfrmPesagem::btnCheckListClick() {
    if (!m_ui->btnCheckList->isEnabled()) return;
    // The checklist is opened modally for the number shown in "Nº do Ticket:", which during
    // Incluir is the newly allocated one.
    TfrmCheckList frm(m_dm, this, m_ui->edtNumeroTicket->text());
    frm.exec();
}
