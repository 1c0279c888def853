/*
 * Provides the vehicle window on the shared frame: plate and UF, type, searched transport, client
 * and supplier codes, weights and two extra plates. Hooks on the bar keep the tare from before an
 * edit, validate the plates and write them before a save, and check for a duplicate plate. After a
 * save, they log a changed tare and reload the list. Modo decides what happens at the first show.
 * In the two non-normal modes, a save accepts the dialog and a cancel rejects it. When the dialog
 * has hidden, done() closes the four tables.
 */
#include "registry/tfrmcadveiculo.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "data/dbftable.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "search/configurapesquisas.h"
#include "workflow/auditoria.h"
#include "workflow/regrasveiculo.h"

namespace {

const QList<qx::ColunaLista> kColunas = {{"Código", "CODIGO", 60},
                                         {"Placa", "PLACA", 80},
                                         {"Cliente", "COD_CLI", 60},
                                         {"Fornecedor", "COD_FOR", 70},
                                         {"Nome", "NOME", 200},
                                         {"Motorista", "NOME_MOT", 200},
                                         {"Ano", "ANO", 50},
                                         {"Marca", "MARCA", 120},
                                         {"Tara", "TARA", 60},
                                         {"Transportadora", "TRANSP", 90},
                                         {"Carga Máxima", "CARGAMAX", 90},
                                         {"Tipo", "TIPO", 40},
                                         {"Carga Estimada", "CARGA_EST", 90},
                                         {"Placa UF", "PLACA_UF", 60}};

// The line edit accepts only digits, at most maximo of them; the validator is parented to the
// editor.
QLineEdit* digitos(int maximo, const QString& nome) {
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    e->setMaxLength(maximo);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

QLineEdit* texto(int maximo, const QString& nome) {
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    e->setMaxLength(maximo);
    return e;
}

// Three letters, a hyphen and four digits; letters upper-cased as typed.
QLineEdit* placa(const QString& nome) {
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    // '_' is the blank shown in unfilled positions, which textoPlaca later removes.
    e->setInputMask(QStringLiteral(">AAA-9999;_"));
    return e;
}

QComboBox* ufs(const QString& nome) {
    auto* c = new QComboBox;
    c->setObjectName(nome);
    // The item text and the data are the same UF, so the value can be found and read through
    // either one.
    for (const QString& uf : qx::ufsPlaca()) c->addItem(uf, uf);
    return c;
}

QLineEdit* descricao(const QString& nome) {
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    return e;
}

// The plate as kept in the table: the mask's blanks dropped ("-" alone when nothing was typed).
QString textoPlaca(const QLineEdit* e) { return QString(e->text()).remove(QLatin1Char('_')).trimmed(); }

}  // namespace

TfrmCadVeiculo::TfrmCadVeiculo(qx::TDM& dm, QWidget* parent, Modo modo, const QString& placaInicial)
    : JanelaCadastro(dm, dm.tbVeiculo, "veiculo.lista", kColunas, parent),
      m_modo(modo),
      m_placa(placaInicial) {
    setObjectName(QStringLiteral("frmCadVeiculo"));
    setWindowTitle(QStringLiteral("Cadastro de Veículos"));
    resize(900, 560);
    // The editors must exist before ligaNavegador hands edtCodigo and edtPlaca to the bar.
    criaEditores();
    ligaNavegador();
    grid()->setTextoFiltro(QStringLiteral("Clique aqui para definir um filtro"));
    grid()->setTextoVazio(QStringLiteral("Nenhurm Registro Encontrado"));
    grid()->setCorLinhasPares(QColor(166, 202, 240));
    paginas()->setTabText(0, QStringLiteral("&Cadastro"));
    paginas()->setTabText(1, QStringLiteral("Con&sulta"));
}

TfrmCadVeiculo::~TfrmCadVeiculo() = default;

void TfrmCadVeiculo::criaEditores() {
    QGridLayout* g = gradeCadastro();
    // Five characters, the width to which proximoCodigo pads a new code.
    edtCodigo = texto(5, QStringLiteral("edtCodigo"));
    edtPlaca = placa(QStringLiteral("edtPlaca"));
    cbbUF = ufs(QStringLiteral("cbbUF"));
    cbbTipo = new QComboBox;
    cbbTipo->setObjectName(QStringLiteral("cbbTipo"));
    // The legend is shown, and the type value is kept as item data; that data is what TIPO stores
    // and what aplicaTipo looks up.
    for (const auto& [valor, legenda] : qx::tiposVeiculo()) cbbTipo->addItem(legenda, valor);
    edtTransp = new TDBEditPesquisa;
    edtTransp->setObjectName(QStringLiteral("edtTransp"));
    edtCliente = new TDBEditPesquisa;
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtFornecedor = new TDBEditPesquisa;
    edtFornecedor->setObjectName(QStringLiteral("edtFornecedor"));
    edtNomeTransp = descricao(QStringLiteral("edtNomeTransp"));
    edtNomeCliente = descricao(QStringLiteral("edtNomeCliente"));
    edtNomeFornecedor = descricao(QStringLiteral("edtNomeFornecedor"));
    edtNome = texto(30, QStringLiteral("edtNome"));
    edtAno = digitos(4, QStringLiteral("edtAno"));
    edtMarca = texto(30, QStringLiteral("edtMarca"));
    edtCargaEst = digitos(6, QStringLiteral("edtCargaEst"));
    edtCargaMax = digitos(6, QStringLiteral("edtCargaMax"));
    edtTara = digitos(6, QStringLiteral("edtTara"));
    // This replaces the digits-only validator, so the tare also accepts blanks.
    edtTara->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), edtTara));
    edtMotorista = texto(40, QStringLiteral("edtMotorista"));
    edtPlaca2 = placa(QStringLiteral("edtPlaca2"));
    cbbUF2 = ufs(QStringLiteral("cbbUF2"));
    edtPlaca3 = placa(QStringLiteral("edtPlaca3"));
    cbbUF3 = ufs(QStringLiteral("cbbUF3"));

    rotulo(g, 0, 0, QStringLiteral("Código:"), edtCodigo);
    rotulo(g, 0, 2, QStringLiteral("Placa:"), edtPlaca);
    rotulo(g, 0, 4, QStringLiteral("UF Placa:"), cbbUF);
    rotulo(g, 1, 0, QStringLiteral("Tipo:"), cbbTipo, 5);
    rotulo(g, 2, 0, QStringLiteral("Transportadora (F8):"), edtTransp);
    g->addWidget(edtNomeTransp, 2, 2, 1, 4);
    rotulo(g, 3, 0, QStringLiteral("Cliente/Destino (F8):"), edtCliente);
    g->addWidget(edtNomeCliente, 3, 2, 1, 4);
    rotulo(g, 4, 0, QStringLiteral("Fornecedor/Origem (F8):"), edtFornecedor);
    g->addWidget(edtNomeFornecedor, 4, 2, 1, 4);
    rotulo(g, 5, 0, QStringLiteral("Descrição:"), edtNome, 5);
    rotulo(g, 6, 0, QStringLiteral("Ano:"), edtAno);
    rotulo(g, 6, 2, QStringLiteral("Marca:"), edtMarca, 3);
    rotulo(g, 7, 0, QStringLiteral("Peso Líquido Est. (Kg):"), edtCargaEst);
    rotulo(g, 7, 2, QStringLiteral("Peso Bruto (Kg):"), edtCargaMax);
    lblTara = rotulo(g, 7, 4, QStringLiteral("Tara Fixa:"), edtTara);
    rotulo(g, 8, 0, QStringLiteral("Motorista:"), edtMotorista, 5);
    rotulo(g, 9, 0, QStringLiteral("Placa 2:"), edtPlaca2);
    rotulo(g, 9, 2, QStringLiteral("UF Placa 2:"), cbbUF2);
    rotulo(g, 10, 0, QStringLiteral("Placa 3:"), edtPlaca3);
    rotulo(g, 10, 2, QStringLiteral("UF Placa 3:"), cbbUF3);

    liga(edtCodigo, QStringLiteral("CODIGO"));
    liga(edtPlaca, QStringLiteral("PLACA"));
    liga(cbbUF, QStringLiteral("PLACA_UF"));
    liga(cbbTipo, QStringLiteral("TIPO"));
    liga(edtNome, QStringLiteral("NOME"));
    liga(edtAno, QStringLiteral("ANO"));
    liga(edtMarca, QStringLiteral("MARCA"));
    liga(edtCargaEst, QStringLiteral("CARGA_EST"));
    liga(edtCargaMax, QStringLiteral("CARGAMAX"));
    liga(edtTara, QStringLiteral("TARA"));
    liga(edtMotorista, QStringLiteral("NOME_MOT"));
    liga(edtPlaca2, QStringLiteral("PLACA2"));
    liga(cbbUF2, QStringLiteral("UF2_PLACA"));
    liga(edtPlaca3, QStringLiteral("PLACA3"));
    liga(cbbUF3, QStringLiteral("UF3_PLACA"));

    // These editors are bound straight to the table's fields, not through liga, so gravaEditores
    // leaves them alone and mostraRegistro refreshes them with atualiza.
    edtTransp->setCampo(&tabela(), QStringLiteral("TRANSP"));
    edtCliente->setCampo(&tabela(), QStringLiteral("COD_CLI"));
    edtFornecedor->setCampo(&tabela(), QStringLiteral("COD_FOR"));
    const qx::ContextoPesquisa ctx = qx::contextoDe(dm(), this);
    // Each search fills the description editor beside its code, using the shared auxiliary query.
    TconfiguraPesquisasDB::transportadores(ctx, edtTransp, edtNomeTransp, &dm().ibqAux());
    TconfiguraPesquisasDB::clientes(ctx, edtCliente, edtNomeCliente, &dm().ibqAux());
    TconfiguraPesquisasDB::fornecedores(ctx, edtFornecedor, edtNomeFornecedor, &dm().ibqAux());

    // activated fires only on a user's choice, not when mostraRegistro sets the index, so merely
    // showing a record never clears codes.
    connect(cbbTipo, QOverload<int>::of(&QComboBox::activated), this, [this] { cbbTipoExit(); });
    // While editing, finishing the tare moves focus to the save button.
    connect(edtTara, &QLineEdit::editingFinished, this, [this] {
        if (navegador()->editando()) navegador()->botao(TeDBNavegadorCX::bGravar)->setFocus();
    });
}

void TfrmCadVeiculo::ligaNavegador() {
    TeDBNavegadorCX* nav = navegador();
    nav->setNDbEditCodigo(edtCodigo, QStringLiteral("CODIGO"));
    nav->setNDbEditNome(edtPlaca, QStringLiteral("PLACA"));
    nav->setNDbCodigoTipo(qx::TeDBTipoCampo::nDbStrzero);
    nav->setNDbCodigoEdita(false);
    nav->setDireitos({true, true, true, true});
    nav->botao(TeDBNavegadorCX::bNome)->setText(QStringLiteral("Placa"));
    nav->afterInsert = [this](QWidget*) {
        // A new record starts with a previous tare of 0, so any tare saved is logged. m_placaNova
        // is true only when the insert entered editing, which makes placaEditada take all three
        // plate editors even when they were not touched.
        m_taraAntes = 0;
        m_placaNova = navegador()->editando();
        if (!navegador()->editando()) return;
        (void)tabela().setText(QStringLiteral("PLACA_UF"), QStringLiteral("MG"));
        (void)tabela().setText(QStringLiteral("TIPO"), QStringLiteral("A"));
    };
    nav->BeforeEdit = [this](QWidget*) {
        // Keeps the stored tare for registraTara and marks the plates as not new, so untouched
        // plate editors keep their stored values.
        m_taraAntes = tabela().number(QStringLiteral("TARA"));
        m_placaNova = false;
        return true;
    };
    nav->beforePost = [this](QWidget*) { return validaGravacao(); };
    // placaDuplicada compares m_placaGravada, which only validaGravacao sets.
    nav->verificaGravacao = [this] { return !placaDuplicada(); };
    // The frame's afterPost, which reloads the list, is kept and called after the tare is logged.
    auto recarrega = nav->afterPost;
    nav->afterPost = [this, recarrega](QWidget* s) {
        m_gravou = true;
        registraTara();
        if (recarrega) recarrega(s);
        // The zero-delay timer lets the bar finish its save handling before the dialog closes.
        if (m_modo != Modo::Normal) QTimer::singleShot(0, this, &QDialog::accept);
    };
    nav->AfterCancel = [this](QWidget*) {
        if (m_modo != Modo::Normal) QTimer::singleShot(0, this, &QDialog::reject);
    };
}

// A changed fixed tare goes to the audit trail with the plate.
void TfrmCadVeiculo::registraTara() {
    const double tara = tabela().number(QStringLiteral("TARA"));
    // Tares are compared exactly as doubles and logged without decimals, so 12500.0 appears as
    // "TARA=12500".
    if (tara == m_taraAntes) return;
    const auto numero = [](double v) { return QStringLiteral("TARA=") + QString::number(v, 'f', 0); };
    qx::registraAuditoria(dm(), qx::EventoAuditoria::TaraVeiculo, {},
                          tabela().text(QStringLiteral("PLACA")).trimmed(), numero(m_taraAntes),
                          numero(tara));
    // Updating the previous tare means a second save with no change logs nothing.
    m_taraAntes = tara;
}

void TfrmCadVeiculo::mostraRegistro() {
    JanelaCadastro::mostraRegistro();
    // The search editors reread their codes. aplicaTipo(false) only enables editors by type and
    // never clears codes while a record is merely shown.
    for (TDBEditPesquisa* e : {edtTransp, edtCliente, edtFornecedor}) e->atualiza();
    cbbTipo->setEnabled(navegador()->editando());
    aplicaTipo(false);
}

void TfrmCadVeiculo::showEvent(QShowEvent* e) {
    JanelaCadastro::showEvent(e);
    // Only the first show starts the bar and applies the mode; later shows only run the base
    // handler.
    if (m_ativado) return;
    m_ativado = true;
    navegador()->inicia();
    // The tare label and editor are shown only when TaraFixa is set.
    lblTara->setVisible(dm().TaraFixa);
    edtTara->setVisible(dm().TaraFixa);
    aplicaModo();
}

void TfrmCadVeiculo::aplicaModo() {
    TeDBNavegadorCX* nav = navegador();
    switch (m_modo) {
        case Modo::Normal:
            if (nav->botao(TeDBNavegadorCX::bIncluir)->isEnabled())
                nav->botao(TeDBNavegadorCX::bIncluir)->setFocus();
            else
                edtPlaca->setFocus();
            break;
        case Modo::AlteraPlaca: {
            QSqlQuery& q = dm().ibqAux();
            // Looks up the record of m_placa. When the statement fails or finds nothing, the table
            // stays on its current record, and alterar acts on that record.
            if (dm().preparaComando(q, "veiculo.registroPlaca")) {
                q.bindValue(QStringLiteral(":PLACA"), m_placa);
                if (q.exec() && q.next()) nav->navegador().vaiPara(q.value(0).toUInt());
            }
            // finish releases the result of the shared auxiliary query before the query is used
            // again.
            q.finish();
            nav->alterar();
            activateWindow();
            raise();
            break;
        }
        case Modo::IncluiPlaca: {
            // The code is read before incluir. When incluir does not enter editing, neither the
            // code nor the plate is written.
            const QString codigo = proximoCodigo();
            nav->incluir();
            if (!nav->editando()) break;
            (void)tabela().setText(QStringLiteral("CODIGO"), codigo);
            (void)tabela().setText(QStringLiteral("PLACA"), m_placa);
            // Puts the written code and plate into the editors.
            mostraRegistro();
            cbbTipo->setEnabled(true);
            break;
        }
    }
}

QString TfrmCadVeiculo::proximoCodigo() {
    QSqlQuery& q = dm().ibqAux();
    double valor = 0;
    // A failed or empty query gives 0. The value is truncated and left-padded to five digits, so
    // 42.0 becomes "00042"; a longer number is not cut.
    if (dm().preparaComando(q, "veiculo.proximoCodigo") && q.exec() && q.next())
        valor = q.value(0).toDouble();
    q.finish();
    return QString::number(qlonglong(valor)).rightJustified(5, QLatin1Char('0'));
}

void TfrmCadVeiculo::cbbTipoExit() {
    // The chosen type goes to TIPO only while editing, and is then applied with clearing.
    if (navegador()->editando())
        (void)tabela().setText(QStringLiteral("TIPO"), cbbTipo->currentData().toString());
    aplicaTipo(true);
}

// The client and supplier editors by the type; the codes are emptied only while editing.
void TfrmCadVeiculo::aplicaTipo(bool limpa) {
    // editoresDoTipo tells which of the client and supplier editors this type uses.
    const qx::EditoresTipo t = qx::editoresDoTipo(cbbTipo->currentData().toString());
    const bool editando = navegador()->editando();
    if (limpa && editando) {
        // An editor the type does not use gets an empty value.
        if (!t.cliente) edtCliente->gravaValor(QString());
        if (!t.fornecedor) edtFornecedor->gravaValor(QString());
    }
    edtCliente->setEnabled(t.cliente);
    edtFornecedor->setEnabled(t.fornecedor);
}

// The plate typed now, or the stored one when the editor was not touched: a stored plate that the mask
// cannot show (another format written by the ERP) is kept as it is.
QString TfrmCadVeiculo::placaEditada(QLineEdit* editor, const char* campo) {
    // On an existing record, an untouched editor returns the stored text; on a new record the
    // editor's text is always used.
    if (!editor->isModified() && !m_placaNova) return tabela().text(QLatin1String(campo));
    const QString t = textoPlaca(editor);
    // A mask with nothing typed leaves just "-", which counts as no plate.
    return t == QLatin1String("-") ? QString() : t;
}

bool TfrmCadVeiculo::validaGravacao() {
    const std::pair<QLineEdit*, const char*> placas[] = {
        {edtPlaca, "PLACA"}, {edtPlaca2, "PLACA2"}, {edtPlaca3, "PLACA3"}};
    QStringList valores;
    // The plates are read before gravaEditores runs: for an untouched editor, placaEditada returns
    // the stored field, which gravaEditores then overwrites with the editor's masked text. The
    // following line puts the plate values back.
    for (const auto& [editor, campo] : placas) valores << placaEditada(editor, campo);
    gravaEditores();  // the search editors write their fields as they are typed
    for (int i = 0; i < 3; ++i) (void)tabela().setText(QLatin1String(placas[i].second), valores[i]);
    qx::VeiculoEditado v;
    v.placa = valores[0];
    // The UF is taken as the shown text, or empty when nothing is selected.
    v.placaUf = cbbUF->currentIndex() < 0 ? QString() : cbbUF->currentText();
    v.tipo = cbbTipo->currentData().toString();
    // An estimate that is not a number reads as 0.
    v.cargaEstimada = edtCargaEst->text().toDouble();
    // pendenciasVeiculo reports missing data; its message is shown and the save stops.
    if (const qx::Sucesso completo = qx::pendenciasVeiculo(v); !completo) {
        dm().dialogs().informacao(completo.erro());
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        QLineEdit* e = placas[i].first;
        // The format is checked only for plates typed now or on a new record, so stored plates in
        // another format still pass. The first invalid plate gets the focus.
        if ((e->isModified() || m_placaNova) && !valores[i].isEmpty() && !qx::placaValida(valores[i])) {
            dm().dialogs().informacao(
                QStringLiteral("Placa inválida: use três letras, um hífen e quatro números."));
            e->setFocus();
            return false;
        }
    }
    m_placaGravada = valores[0];
    return true;
}

// Runs under the vehicle table's append lock, so that two stations cannot both find the plate free.
bool TfrmCadVeiculo::placaDuplicada() {
    // On insert, any record with the plate counts as a duplicate; on edit, the statement also
    // receives this record's CODIGO.
    const bool novo = navegador()->navegador().estado() == qx::NavegadorTabela::Estado::Incluindo;
    QSqlQuery& q = dm().ibqAux();
    bool achou = false;
    if (dm().preparaComando(q, novo ? "veiculo.placaDuplicada" : "veiculo.placaDuplicadaOutro")) {
        q.bindValue(QStringLiteral(":PLACA"), m_placaGravada);
        if (!novo) q.bindValue(QStringLiteral(":CODIGO"), tabela().text(QStringLiteral("CODIGO")));
        // A failed prepare or exec counts as no duplicate.
        achou = q.exec() && q.next();
    }
    q.finish();
    if (achou) {
        dm().dialogs().informacao(QStringLiteral("Veículo já cadastrado!"));
        // Brings the record tab forward and focuses the plate so it can be corrected.
        paginas()->setCurrentWidget(abaCadastro());
        edtPlaca->setFocus();
    }
    // Returning true makes verificaGravacao return false.
    return achou;
}

void TfrmCadVeiculo::done(int r) {
    JanelaCadastro::done(r);
    // Cleanup runs only once the dialog has actually hidden: the four tables are closed and the
    // starting plate is cleared.
    if (isVisible()) return;
    for (qx::DbfTable* t : {&dm().tbVeiculo, &dm().tbCliente, &dm().tbFornecedor, &dm().tbTransportadora})
        t->close();
    m_placa.clear();
}
