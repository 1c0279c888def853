// TfrmPesagem: plate entry (the plate, the registry editors and their pickers, trailers, silo, fixed tare).
// Every decision comes from workflow/entradaplaca; this file reads the widgets, asks, and applies the answer.
#include <QApplication>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTimer>
#include <QValidator>

#include "data/dbftable.h"
#include "data/seams/clock.h"
#include "data/tdm.h"
#include "registry/tfrmcadveiculo.h"
#include "search/perfispesquisa.h"
#include "search/tfrmconsultasilo.h"
#include "ticket/tfrmpesagem.h"
#include "ui_tfrmpesagem.h"

using namespace qx;

namespace {

// The plate mask: three letters (upper-cased), "-", four digits; the hyphen is put in when a digit follows
// the letters.
class ValidadorPlaca : public QValidator {
public:
    using QValidator::QValidator;
    // Handles plate entry in the weighing window: a plate mask validator, a key filter that sends
    // F8 and Enter to plate entry before the editors see them, and handlers for field exit, text
    // change, pickers, load type, fixed tare and silo. Each handler gathers the widget state, asks
    // m_entrada for a decision, and applies the returned AlteracoesForm through aplicaAlteracoes.
    // The flag m_aplicandoPlaca is raised while answers are applied or focus is moved by code, so
    // saidaEditor does not react to those focus changes. iniciaPlaca creates m_entrada and the
    // editor list and must run before the rest.
    State validate(QString& texto, int& pos) const override {
        QString t = texto.toUpper();
        // Inserts the hyphen only when the fourth character is a digit: "abc1" becomes "ABC-1",
        // while "ABC-1" (fourth char '-') is left alone.
        if (t.size() >= 4 && t.at(3).isDigit()) {
            t.insert(3, u'-');
            // The cursor moves one place only if it was past the insertion point, e.g. 4 becomes 5
            // after "ABC1".
            if (pos > 3) ++pos;
        }
        texto = t;
        // Prefixes pass as Intermediate: "AB" and "ABC-12" may still grow, but "AB1" matches
        // neither pattern and is Invalid.
        static const QRegularExpression parcial(QStringLiteral("^[A-Z]{0,3}(-[0-9]{0,4})?$"));
        static const QRegularExpression completa(QStringLiteral("^[A-Z]{3}-[0-9]{4}$"));
        // Only the full form "ABC-1234" is Acceptable; it is eight characters, which matches the
        // editors' maximum length.
        if (completa.match(t).hasMatch()) return Acceptable;
        return parcial.match(t).hasMatch() ? Intermediate : Invalid;
    }
};

// The keys of the plate-entry editors (F8, Enter on the plate) before the editors see them.
class FiltroTeclas : public QObject {
public:
    FiltroTeclas(QObject* pai, std::function<bool(QWidget*, int)> tecla)
        : QObject(pai), m_tecla(std::move(tecla)) {}

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(obj);
        // Non-widget objects and non-key events pass through; a key is eaten only when the
        // callback returns true.
        return w && e->type() == QEvent::KeyPress && m_tecla(w, static_cast<QKeyEvent*>(e)->key());
    }

private:
    std::function<bool(QWidget*, int)> m_tecla;
};

// Each half of ValorCampo is optional; an absent half leaves that side of the editor as it was.
void aplica(QLineEdit* e, const ValorCampo& c) {
    if (c.valor) e->setText(*c.valor);
    if (c.habilitado) e->setEnabled(*c.habilitado);
}

void aplicaUf(QComboBox* c, const ValorCampo& v) {
    // An unknown state gives -1 from findText and falls back to index 0.
    if (v.valor) c->setCurrentIndex(std::max(0, c->findText(*v.valor)));
    if (v.habilitado) c->setEnabled(*v.habilitado);
}

}  // namespace

void TfrmPesagem::iniciaPlaca() {
    m_entrada = std::make_unique<EntradaPlaca>(m_dm);
    Ui::TfrmPesagem& u = *m_ui;
    for (QLineEdit* e : {u.edtPlaca, u.edtPlaca2, u.edtPlaca3}) {
        e->setValidator(new ValidadorPlaca(e));
        e->setMaxLength(8);
    }
    u.edtSilo->setMaxLength(5);
    u.chkBitCheckBTaraFixa->setToolTip(QStringLiteral("Tara Fixa do Cadastro de Veículo"));
    // Parented to the window, so it lives as long as the window does.
    auto* filtro = new FiltroTeclas(this, [this](QWidget* w, int tecla) { return teclaEditor(w, tecla); });
    m_editoresPlaca = {u.edtPlaca,          u.edtPlaca2,  u.edtPlaca3, u.edtCliente,      u.edtFornecedor,
                       u.edtTransportadora, u.edtProduto, u.edtSilo,   u.cbbComboBTPCarga};
    // Installed once the window is built, after the window's own key filter, so that these keys reach plate
    // entry first (the filter installed last runs first).
    QTimer::singleShot(0, this, [this, filtro] {
        for (QWidget* w : m_editoresPlaca) w->installEventFilter(filtro);
    });
    // An editor is left when the focus goes to another field of this window (not to a popup or another
    // window, and not while plate entry itself moves the focus).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        // Focus moves within this window out of a listed editor trigger its exit; popups, other
        // windows and code-driven moves (m_aplicandoPlaca) do not.
        if (antes && agora && agora->window() == this && m_editoresPlaca.contains(antes)) saidaEditor(antes);
    });
    // Enter taken by the plate list's popup still goes on to the driver.
    connect(u.edtPlaca, &QLineEdit::returnPressed, this, [this] {
        if (gravarHabilitado())
            QTimer::singleShot(0, m_ui->edtMotorista, [this] { m_ui->edtMotorista->setFocus(); });
    });
    for (QLineEdit* e : {u.edtCliente, u.edtFornecedor, u.edtTransportadora, u.edtProduto})
        connect(e, &QLineEdit::textChanged, this, [this, e] { mudancaEditor(e); });
    connect(u.cbbComboBTPCarga, &QComboBox::activated, this, [this] { cbbComboBTPCargaClick(); });
    connect(u.chkBitCheckBTaraFixa, &QCheckBox::clicked, this, [this] { chkBitCheckBTaraFixaClick(); });
}

TipoPesagem TfrmPesagem::tipoAtual() const {
    // Bounds the type to 0..4: missing data reads as 0, and data 7 becomes 4.
    return TipoPesagem(qBound(0, m_ui->cbbComboBTPCarga->currentData().toInt(), 4));
}

// ---- The form from plate entry's answers
// --------------------------------------------------------------------

void TfrmPesagem::aplicaAlteracoes(const AlteracoesForm& f) {
    Ui::TfrmPesagem& u = *m_ui;
    // While raised, saidaEditor returns at once, so focus moves caused by applying the answer
    // don't start field exits.
    m_aplicandoPlaca = true;
    if (f.limpaCampos) LimpaCampos();
    {
        // The names and the product come with the answer: the editors' own change look-ups stay quiet.
        const QSignalBlocker b1(u.edtCliente), b2(u.edtFornecedor), b3(u.edtTransportadora), b4(u.edtProduto),
            b5(u.cbbComboBTPCarga);
        const std::pair<QLineEdit*, const ValorCampo*> campos[] = {
            {u.edtPlaca, &f.placa},
            {u.edtMotorista, &f.motorista},
            {u.edtUfPlaca, &f.ufPlaca},
            {u.edtData, &f.data},
            {u.edtCliente, &f.cliente},
            {u.edtNomeCliente, &f.nomeCliente},
            {u.edtFornecedor, &f.fornecedor},
            {u.edtNomeFornecedor, &f.nomeFornecedor},
            {u.edtTransportadora, &f.transportador},
            {u.edtNomeTransportadora, &f.nomeTransportador},
            {u.edtPesoMaximo, &f.pesoBrutoTransportador},
            {u.edtProduto, &f.produto},
            {u.edtDescricaoProduto, &f.descricaoProduto},
            {u.edtPlaca2, &f.placa2},
            {u.edtPlaca3, &f.placa3},
            {u.EvNumEdTara, &f.tara}};
        for (const auto& [editor, campo] : campos) aplica(editor, *campo);
        aplicaUf(u.cbbUfPlaca2, f.ufPlaca2);
        aplicaUf(u.cbbUfPlaca3, f.ufPlaca3);
        if (f.tipo) {
            u.cbbComboBTPCarga->setProperty("valorTipo", int(*f.tipo));
            selecionaItem(u.cbbComboBTPCarga, int(*f.tipo));
        }
    }
    // A product that arrives without its description runs the change look-up now that the blockers
    // have been released.
    if (f.produto.valor && !f.descricaoProduto.valor) mudancaEditor(u.edtProduto);
    if (f.tipoHabilitado) u.cbbComboBTPCarga->setEnabled(*f.tipoHabilitado);
    if (f.taraFixa) u.chkBitCheckBTaraFixa->setChecked(*f.taraFixa);
    if (f.taraSomenteLeitura) u.EvNumEdTara->setReadOnly(*f.taraSomenteLeitura);
    if (f.brutoEditavel) setBrutoEditavel(*f.brutoEditavel);
    if (f.placaSomenteLeitura) u.edtPlaca->setReadOnly(*f.placaSomenteLeitura);
    if (f.motoristaEditavel) u.edtMotorista->setReadOnly(!*f.motoristaEditavel);
    if (f.seletorFormaHabilitado) u.cbbComboBPesagem->setEnabled(*f.seletorFormaHabilitado);
    if (f.visualizaImprimir) {
        // A button turns on only if the answer allows it and the matching callback is set.
        u.btnVisualizar->setEnabled(*f.visualizaImprimir && bool(visualiza));
        u.btnImprimir->setEnabled(*f.visualizaImprimir && bool(imprime));
    }
    if (f.siloVisivel)
        for (QWidget* w : std::initializer_list<QWidget*>{u.edtSilo, u.lblSilo, u.edtDescricaoSilo})
            w->setVisible(*f.siloVisivel);
    if (f.rotuloCargaEstimada) {
        u.lblCargaEstimada->setText(*f.rotuloCargaEstimada);
        u.lblCargaEstimada->setVisible(true);
    }
    if (f.taraFixaPermitida) TaraFixaPermitida = *f.taraFixaPermitida;
    if (f.codigoFila) CodigoFilaAtual = *f.codigoFila;
    // Today's date comes from the data module's clock, not the system clock directly.
    if (f.dataAgora) u.edtData->setText(m_dm.clock().now().date().toString(QStringLiteral("dd/MM/yyyy")));
    // A new tare changes the net weight, so it is recalculated.
    if (f.tara.valor) recalculaLiquido();
    if (f.saidaForma) m_balanca->cbbComboBPesagemExit();
    if (f.receberHabilitado) u.grpReceber->setEnabled(true);
    // Set when the answer asks for it or when the load type was changed.
    if (f.configuraReceber || f.tipo) EnabledReceber();
    m_aplicandoPlaca = false;
}

// ---- Plate
// -------------------------------------------------------------------------------------------------

void TfrmPesagem::cbbPlacaVeicExit() {
    Ui::TfrmPesagem& u = *m_ui;
    ContextoPlaca ctx;
    ctx.placa = u.edtPlaca->text();
    ctx.gravarHabilitado = gravarHabilitado();
    ctx.alterando = m_modo == ModoPesagem::Alterando;
    ctx.tipo = tipoAtual();
    ctx.formaManual = seletor() == SelManual;
    ctx.vindoDaFila = VindoDaFila;
    ctx.taraFixaPermitida = TaraFixaPermitida;
    // The plate exit decision gets the plate and the window's mode, type, selector and queue
    // flags.
    const ResultadoPlaca r = m_entrada->saidaPlaca(ctx);
    switch (r.acao) {
        // No action and an error leave the form untouched; the error handling is inside
        // saidaPlaca.
        case AcaoPlaca::Nenhuma:
        case AcaoPlaca::Erro:
            return;
        case AcaoPlaca::EditaVeiculo:
            editaVeiculo(ctx.placa.trimmed());
            // The focus returns to the plate without running its exit again, which would otherwise
            // reopen the same decision.
            focaSemSaida(u.edtPlaca);
            return;
        case AcaoPlaca::NaoCadastra:
            aplicaAlteracoes(r.form);
            focaSemSaida(u.edtPlaca);
            return;
        case AcaoPlaca::CadastraVeiculo:
            // The form is cleared before the register dialog, and the scale is made ready again
            // afterwards.
            LimpaCampos();
            CadastraVeiculo();
            m_balanca->GaranteConexaoBalanca();
            focaSemSaida(u.edtPlaca);
            return;
        case AcaoPlaca::FilaRecusada:
            // The flag is set before the cancel so the cancel can tell this case apart.
            FilaRecusada = true;
            BtnCancelarClick();
            return;
        case AcaoPlaca::Preenche:
            aplicaAlteracoes(r.form);
            return;
    }
}

void TfrmPesagem::editaVeiculo(const QString& placa) {
    TfrmCadVeiculo frm(m_dm, this, TfrmCadVeiculo::Modo::AlteraPlaca, placa);
    frm.exec();
    // Closes the vehicle table that the dialog opened.
    m_dm.tbVeiculo.close();
}

void TfrmPesagem::CadastraVeiculo() {
    const QString placa = m_ui->edtPlaca->text().trimmed();
    TfrmCadVeiculo frm(m_dm, this, TfrmCadVeiculo::Modo::IncluiPlaca, placa);
    frm.exec();
    m_dm.tbVeiculo.close();
    // The new plate joins the plate list, and stays typed in the plate editor.
    if (frm.gravou())
        if (auto* c = m_ui->edtPlaca->completer())
            if (auto* m = qobject_cast<QStringListModel*>(c->model())) {
                QStringList placas = m->stringList();
                if (!placas.contains(placa)) placas << placa;
                m->setStringList(placas);
            }
    // The typed plate is put back in case the dialog changed the editor.
    m_ui->edtPlaca->setText(placa);
    m_dm.tbFila.close();
}

void TfrmPesagem::edtPlacaF8() {
    if (m_entrada->editaVeiculoF8(m_ui->edtPlaca->text())) editaVeiculo(m_ui->edtPlaca->text());
}

// ---- Editors: exit, change, F8 ----------------------------------------------------------------------------

// The focus goes back to the editor without the field it was leaving for running its own exit.
void TfrmPesagem::focaSemSaida(QWidget* editor) {
    // Saves and restores the previous flag, so a call made while answers are being applied keeps
    // the flag raised.
    const bool antes = m_aplicandoPlaca;
    m_aplicandoPlaca = true;
    editor->setFocus();
    m_aplicandoPlaca = antes;
}

void TfrmPesagem::recusaSaida(QLineEdit* editor, const QString& texto) {
    editor->setText(texto);
    focaSemSaida(editor);
}

// Returns false when the exit is refused and the focus is sent back; everything not refused
// returns true.
bool TfrmPesagem::saidaEditor(QWidget* w) {
    Ui::TfrmPesagem& u = *m_ui;
    if (m_aplicandoPlaca) return true;
    const bool gravar = gravarHabilitado();
    if (w == u.edtPlaca) {
        cbbPlacaVeicExit();
        return true;
    }
    if (w == u.cbbComboBTPCarga) {
        cbbComboBTPCargaExit();
        return true;
    }
    auto* e = qobject_cast<QLineEdit*>(w);
    if (!e) return true;
    if (e == u.edtPlaca2 || e == u.edtPlaca3) {
        // Read-only trailer plates always pass; a refused one is cleared and refocused.
        if (e->isReadOnly() || m_entrada->saidaAcoplado(e->text())) return true;
        recusaSaida(e, QString());
        return false;
    }
    if (e == u.edtSilo) {
        // Silo is checked only while saving is possible; otherwise any text passes.
        if (!gravar) return true;
        const SaidaSilo s = m_entrada->saidaSilo(e->text(), m_entrada->naFila());
        if (s.aceito) u.edtDescricaoSilo->setText(s.descricao);
        if (!s.aceito) focaSemSaida(e);
        return s.aceito;
    }
    SaidaEditor s;
    if (e == u.edtCliente) s = m_entrada->saidaCliente(e->text(), gravar);
    if (e == u.edtFornecedor) s = m_entrada->saidaFornecedor(e->text(), gravar);
    if (e == u.edtTransportadora) s = m_entrada->saidaTransportador(e->text(), gravar);
    if (e == u.edtProduto) s = m_entrada->saidaProduto(e->text(), u.edtCliente->text(), tipoAtual(), gravar);
    if (!s.aceito) {
        recusaSaida(e, s.codigo);
        return false;
    }
    // The code is written back only when it differs, so an unchanged value does not fire
    // textChanged and a second look-up.
    if (e->text() != s.codigo) e->setText(s.codigo);
    return true;
}

void TfrmPesagem::mudancaEditor(QLineEdit* e) {
    Ui::TfrmPesagem& u = *m_ui;
    const bool gravar = gravarHabilitado();
    // Client look-ups run only while editing; they fill the name and may supply a product and
    // carrier.
    if (e == u.edtCliente && EmEdicao) {
        const MudancaCliente m =
            m_entrada->mudancaCliente(e->text(), u.edtTransportadora->text(), u.edtProduto->text(),
                                      m_modo == ModoPesagem::Alterando, m_entrada->naFila());
        u.edtNomeCliente->setText(m.nome);
        if (m.produto) u.edtProduto->setText(*m.produto);
        // A client change reveals the orders tab so that client's orders can be picked.
        u.pgcPesagem->setTabVisible(u.pgcPesagem->indexOf(u.tsPedidos), true);
        if (m.transportador) {
            // Blocks the carrier editor so setting its code does not repeat the carrier look-up.
            const QSignalBlocker b(u.edtTransportadora);
            u.edtTransportadora->setText(m.transportador->codigo);
            u.edtNomeTransportadora->setText(m.transportador->nome);
            u.edtPesoMaximo->setText(m.transportador->pesoBruto);
        }
    } else if (e == u.edtFornecedor && EmEdicao) {
        u.edtNomeFornecedor->setText(m_entrada->nomeFornecedor(e->text()));
    } else if (e == u.edtTransportadora && gravar) {
        const Transportador t = m_entrada->transportador(e->text());
        if (EmEdicao) u.edtNomeTransportadora->setText(t.nome);
        u.edtPesoMaximo->setText(t.pesoBruto);
    } else if (e == u.edtProduto && EmEdicao) {
        // An unreadable unit value counts as 0 for the product decision.
        const double unitario = valorDeTexto(u.edtValorUnitario->text()).value_or(0);
        const MudancaProduto m =
            m_entrada->mudancaProduto(e->text(), u.edtCliente->text(), tipoAtual(), gravar, unitario);
        u.edtDescricaoProduto->setText(m.descricao);
        if (m.valorUnitario) {
            // The receivable total depends on the unit value, so it is recalculated after the new
            // value is set.
            u.edtValorUnitario->setText(textoValor(*m.valorUnitario));
            recalculaTitulo();
        }
    }
}

bool TfrmPesagem::teclaEditor(QWidget* w, int tecla) {
    if (tecla == Qt::Key_F8) {
        pesquisaEditor(w);
        return true;
    }
    // Enter on the plate goes to the driver (leaving the plate runs its exit) and applies the form's exit.
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && w == m_ui->edtPlaca && gravarHabilitado()) {
        m_ui->edtMotorista->setFocus();
        m_balanca->cbbComboBPesagemExit();
        return true;
    }
    return false;
}

void TfrmPesagem::pesquisaEditor(QWidget* w) {
    Ui::TfrmPesagem& u = *m_ui;
    if (w == u.edtPlaca) return edtPlacaF8();
    if (w == u.edtSilo) return edtSiloF8();
    auto* e = qobject_cast<QLineEdit*>(w);
    // Pickers open only for enabled editors while saving is possible.
    if (!e || !gravarHabilitado() || !e->isEnabled()) return;
    abrePesquisa(e);
}

void TfrmPesagem::abrePesquisa(QLineEdit* e) {
    Ui::TfrmPesagem& u = *m_ui;
    const ContextoPesquisa ctx = contextoDe(m_dm, this);
    QSqlQuery q(m_dm.AdsConnection1());
    QString codigo;
    // The price-table mode is on when Tabela reads "S" in either case.
    const bool tabela = m_dm.Tabela.trimmed().compare(u"s", Qt::CaseInsensitive) == 0;
    auto prepara = [&](const char* nome) { return m_dm.preparaComando(q, nome); };
    if (e == u.edtCliente) {
        if (prepara("pesquisa.clientesAtivos") && q.exec()) codigo = pesquisaClientes(ctx, true, q, {});
    } else if (e == u.edtFornecedor) {
        if (prepara("pesquisa.fornecedoresAtivos") && q.exec())
            codigo = pesquisaFornecedores(ctx, true, q, {});
    } else if (e == u.edtTransportadora) {
        codigo = pesquisaTransportadores(ctx, false, q, {});
    } else if (e == u.edtProduto) {
        const QString cliente = u.edtCliente->text().trimmed();
        const bool doCliente = !cliente.isEmpty() && u.edtCliente->isEnabled();
        // Unloads, or no price table, use the general product list; otherwise the client's table
        // is used when a client is typed and its editor enabled.
        const char* nome = !tabela || tipoAtual() == TipoPesagem::Descarga ? "pesagem.pesquisaProdutos"
                           : doCliente ? "pesagem.pesquisaProdutosTabelaCliente"
                                       : "pesagem.pesquisaProdutosTabela";
        if (prepara(nome)) {
            if (doCliente) q.bindValue(QStringLiteral(":CLIENTE"), EntradaPlaca::normalizaCliente(cliente));
            // The picked code is cut to TamItem characters.
            if (q.exec()) codigo = pesquisaProdutos(ctx, true, q, {}).left(m_dm.TamItem);
        }
    }
    // A cancelled picker or a failed query leaves the editor unchanged.
    if (codigo.isEmpty()) return;
    e->setText(codigo);
    e->setFocus();
}

// ---- Weighing type, fixed tare, silo ----------------------------------------------------------------------

void TfrmPesagem::cbbComboBTPCargaClick() {
    // Records the current type on the combo even when saving is off.
    m_ui->cbbComboBTPCarga->setProperty("valorTipo", int(tipoAtual()));
    if (!gravarHabilitado()) return;
    auto v = m_entrada->veiculo(m_ui->edtPlaca->text());
    // A vehicle look-up that failed counts as no vehicle.
    aplicaAlteracoes(m_entrada->cliqueTipo(tipoAtual(), v ? *v : std::nullopt, true));
}

void TfrmPesagem::cbbComboBTPCargaExit() {
    if (!gravarHabilitado()) return;
    aplicaAlteracoes(m_entrada->saidaTipo(tipoAtual(), m_ui->edtPlaca->text(), true));
}

void TfrmPesagem::chkBitCheckBTaraFixaClick() {
    aplicaAlteracoes(m_entrada->cliqueTaraFixa(m_ui->chkBitCheckBTaraFixa->isChecked(),
                                               seletor() == SelManual, gravarHabilitado()));
}

void TfrmPesagem::edtSiloF8() {
    if (!gravarHabilitado() || !m_ui->edtSilo->isEnabled()) return;
    TfrmConsultaSilo frm(m_dm, this);
    frm.exec();
    // Code 0 means the picker closed without a choice.
    if (frm.codSilo() == 0) return;
    m_ui->edtSilo->setText(QString::number(frm.codSilo()));
    m_ui->edtSilo->setFocus();
    // Runs the silo exit directly to check the pick and fill its description.
    saidaEditor(m_ui->edtSilo);
}
