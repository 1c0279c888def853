/*
 * Builds the checklist window: each line edit and combo box is bound to a field of the checklist
 * table through liga, and the navigator hooks fill defaults on insert, check the record before it
 * is posted and check the ticket again when the record is written. Leaving the ticket editor of a
 * new record runs the "checklist.ticket" query and copies the plate, product, carrier, driver and
 * species of that ticket into the table; mostraRegistro then redraws the editors from the table.
 * When the window is opened with a ticket, its first show starts the navigator and either alters
 * the checklist found for that ticket or inserts a new one and links it. Four selectors have an
 * "other" answer, and each has a free-text editor that is only usable while that answer is chosen.
 * The print button sends the saved checklist to m_saida.
 */
#include "registry/tfrmchecklist.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "data/dbftable.h"
#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "reports/checklistimpressa.h"
#include "reports/ui/saidajanelas.h"
#include "search/configurapesquisas.h"

namespace {

// Columns of the record list, each given as caption, table field and width.
const QList<qx::ColunaLista> kColunas = {{"Código", "CODIGO", 60},
                                         {"Ticket", "NO_TICKET", 70},
                                         {"Data", "DATA", 90},
                                         {"Hora", "HORA", 60},
                                         {"Transportador", "COD_TRANS", 90},
                                         {"Placa", "PLACA", 80},
                                         {"Motorista", "MOTORISTA", 200},
                                         {"Código Produto", "COD_PRO", 90},
                                         {"Obs. Veículo", "OBSVEIC", 200},
                                         {"Obs. Produto", "OBSPRO", 200}};

// Each item stores its position as text, so the first answer is saved as "0" and "Outro" of a
// four-item list as "3". The afterInsert defaults and the ESP_PRO copy from a ticket rely on this
// numbering.
QComboBox* seletor(const QString& nome, const QStringList& legendas) {
    auto* c = new QComboBox;
    c->setObjectName(nome);
    for (int i = 0; i < legendas.size(); ++i) c->addItem(legendas[i], QString::number(i));
    return c;
}

// Stores "S" or "N", so the "S" defaults that afterInsert writes show as "Sim".
QComboBox* simNao(const QString& nome) {
    auto* c = new QComboBox;
    c->setObjectName(nome);
    c->addItem(QStringLiteral("Sim"), QStringLiteral("S"));
    c->addItem(QStringLiteral("Não"), QStringLiteral("N"));
    return c;
}

// A maximo of zero or less keeps Qt's default maximum length.
QLineEdit* texto(const QString& nome, int maximo = 0) {
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    if (maximo > 0) e->setMaxLength(maximo);
    return e;
}

// Zero-fills a ticket to six digits, so " 123 " becomes "000123". A blank ticket stays empty so
// the emptiness checks still catch it, and rightJustified without truncation leaves a longer value
// as it is.
QString ticketPreenchido(const QString& t) {
    const QString s = t.trimmed();
    return s.isEmpty() ? s : s.rightJustified(6, QLatin1Char('0'));
}

}  // namespace

// The base class gets the checklist table, the "checklist.lista" command and the list columns.
// m_saida starts as the preview window output, and setSaida can replace it.
TfrmCheckList::TfrmCheckList(qx::TDM& dm, QWidget* parent, const QString& ticket)
    : JanelaCadastro(dm, dm.ibdCheckList, "checklist.lista", kColunas, parent),
      m_ticket(ticket),
      m_saida(std::make_unique<qx::rel::SaidaJanelas>(this)) {
    setObjectName(QStringLiteral("frmCheckListCarregamento"));
    setWindowTitle(QStringLiteral("Check-List de Carregamento"));
    resize(960, 620);
    // criaEditores must run before ligaNavegador, because ligaNavegador hands edtCodigo and
    // edtMotorista to the navigator.
    criaEditores();
    ligaNavegador();
    grid()->setTextoVazio(QStringLiteral("<Nenhum Registro>"));
}

void TfrmCheckList::criaEditores() {
    QGridLayout* g = gradeCadastro();
    edtCodigo = texto(QStringLiteral("edtCodigo"));
    edtTicket = texto(QStringLiteral("edtTicket"), 6);
    // Only digits are accepted, at most six of them (the limit is set by texto). The zero-filling
    // happens later, in ticketPreenchido.
    edtTicket->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtTicket));
    edtData = texto(QStringLiteral("edtData"));
    edtData->setInputMask(QStringLiteral("99/99/9999"));
    edtHora = texto(QStringLiteral("edtHora"));
    // Accepts a 24-hour time: "23:59" passes, but "24:00" and "7:30" do not.
    edtHora->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("([01][0-9]|2[0-3]):[0-5][0-9]")), edtHora));
    edtTransp = new TDBEditPesquisa;
    edtTransp->setObjectName(QStringLiteral("edtTransp"));
    edtNomeTransp = texto(QStringLiteral("edtNomeTransp"));
    edtPlaca = texto(QStringLiteral("edtPlaca"));
    // Three letters, shown in upper case, then four digits. Empty positions show '_', which
    // beforePost strips when it decides whether a plate was typed.
    edtPlaca->setInputMask(QStringLiteral(">AAA-9999;_"));
    edtMotorista = texto(QStringLiteral("edtMotorista"), 150);
    // The last item of this selector and of the other three "other" selectors sits at the index
    // listed in the outros table below.
    cbbTipoVei = seletor(QStringLiteral("cbbTipoVei"), {"Caçamba", "Carroceria", "Silo (Pote)", "Outro"});
    edtTpVeiOu = texto(QStringLiteral("edtTpVeiOu"), 50);
    cbbEstCar = seletor(QStringLiteral("cbbEstCar"),
                        {"Ótima", "Boa", "Ruim", "Limpa", "Suja", "Suja de Insumos (Cama Frango)", "Outro"});
    edtEstCarOu = texto(QStringLiteral("edtEstCarOu"), 50);
    cbbCarForr = simNao(QStringLiteral("cbbCarForr"));
    cbbVeiAprov = simNao(QStringLiteral("cbbVeiAprov"));
    edtObsVeic = texto(QStringLiteral("edtObsVeic"), 100);
    edtProduto = new TDBEditPesquisa;
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    edtDescProduto = texto(QStringLiteral("edtDescProduto"));
    cbbEspPro =
        seletor(QStringLiteral("cbbEspPro"),
                {"GRANEL", "BIG BAGS T", "BIG BAGS BVC", "PALLETS", "CONTAINERS", "SACO", "1,5 MM", "2,0 MM",
                 "3,0 MM", "4,0 MM", "FILLER", "RAFIA NOVA 25 KG", "RAFIA NOVA 50 KG", "BIG BAG", "Outra"});
    edtEspProOu = texto(QStringLiteral("edtEspProOu"), 50);
    cbbColCalcar = seletor(QStringLiteral("cbbColCalcar"), {"Branco", "Cinza", "Outra"});
    edtColCalOu = texto(QStringLiteral("edtColCalOu"), 50);
    cbbEstadoCol = seletor(QStringLiteral("cbbEstadoCol"), {"Conforme", "Não Conforme"});
    cbbGranulomet = seletor(QStringLiteral("cbbGranulomet"), {"Conforme", "Não Conforme"});
    cbbSituacBal = seletor(QStringLiteral("cbbSituacBal"), {"Boas Condições", "Más Condições"});
    cbbMatConfer = simNao(QStringLiteral("cbbMatConfer"));
    cbbSemUmid = simNao(QStringLiteral("cbbSemUmid"));
    cbbPesConfer = simNao(QStringLiteral("cbbPesConfer"));
    edtObsPro = texto(QStringLiteral("edtObsPro"), 100);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir Check-List"));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    // Stays disabled until mostraRegistro finds a saved record being browsed.
    btnImprimir->setEnabled(false);
    // Prints the checklist of the ticket number currently in the editor, through whichever output
    // m_saida holds.
    connect(btnImprimir, &QPushButton::clicked, this,
            [this] { qx::rel::imprimeChecklist(dm(), *m_saida, edtTicket->text()); });

    rotulo(g, 0, 0, QStringLiteral("Código:"), edtCodigo);
    rotulo(g, 0, 2, QStringLiteral("Ticket:"), edtTicket);
    rotulo(g, 0, 4, QStringLiteral("Data:"), edtData);
    rotulo(g, 0, 6, QStringLiteral("Hora Chegada:"), edtHora);
    rotulo(g, 1, 0, QStringLiteral("Transportador (F8):"), edtTransp);
    g->addWidget(edtNomeTransp, 1, 2, 1, 6);
    rotulo(g, 2, 0, QStringLiteral("Placa:"), edtPlaca);
    rotulo(g, 2, 2, QStringLiteral("Motorista:"), edtMotorista, 5);
    rotulo(g, 3, 0, QStringLiteral("Tipo:"), cbbTipoVei);
    g->addWidget(edtTpVeiOu, 3, 2, 1, 2);
    rotulo(g, 3, 4, QStringLiteral("Estado da Carroceria:"), cbbEstCar);
    g->addWidget(edtEstCarOu, 3, 6, 1, 2);
    rotulo(g, 4, 0, QStringLiteral("Carroceria foi forrada:"), cbbCarForr);
    rotulo(g, 4, 2, QStringLiteral("Veículo Aprovado:"), cbbVeiAprov);
    rotulo(g, 5, 0, QStringLiteral("Observação:"), edtObsVeic, 7);
    rotulo(g, 6, 0, QStringLiteral("Produto (F8):"), edtProduto);
    g->addWidget(edtDescProduto, 6, 2, 1, 6);
    rotulo(g, 7, 0, QStringLiteral("Espécie:"), cbbEspPro);
    g->addWidget(edtEspProOu, 7, 2, 1, 2);
    rotulo(g, 7, 4, QStringLiteral("Coloração Calcário:"), cbbColCalcar);
    g->addWidget(edtColCalOu, 7, 6, 1, 2);
    rotulo(g, 8, 0, QStringLiteral("Estado Coloração Produto:"), cbbEstadoCol);
    rotulo(g, 8, 2, QStringLiteral("Granulometria:"), cbbGranulomet);
    rotulo(g, 8, 4, QStringLiteral("Situação da Embalagem:"), cbbSituacBal);
    rotulo(g, 9, 0, QStringLiteral("Produto e Material Conferidos e Aprovados?:"), cbbMatConfer);
    rotulo(g, 9, 2, QStringLiteral("Sem Umidade:"), cbbSemUmid);
    rotulo(g, 9, 4, QStringLiteral("Peso Conferido:"), cbbPesConfer);
    rotulo(g, 10, 0, QStringLiteral("Observação:"), edtObsPro, 7);
    g->addWidget(btnImprimir, 11, 0, 1, 2);

    // Each editor is paired with its table field. The qobject_cast below sends line edits and
    // combo boxes to their own liga overload.
    const std::pair<QWidget*, const char*> campos[] = {{edtCodigo, "CODIGO"},
                                                       {edtTicket, "NO_TICKET"},
                                                       {edtData, "DATA"},
                                                       {edtHora, "HORA"},
                                                       {edtPlaca, "PLACA"},
                                                       {edtMotorista, "MOTORISTA"},
                                                       {cbbTipoVei, "TIPO_VEI"},
                                                       {edtTpVeiOu, "TPVEIOU"},
                                                       {cbbEstCar, "EST_CAR"},
                                                       {edtEstCarOu, "ESTCAROU"},
                                                       {cbbCarForr, "CARFORR"},
                                                       {cbbVeiAprov, "VEIAPROV"},
                                                       {edtObsVeic, "OBSVEIC"},
                                                       {cbbEspPro, "ESP_PRO"},
                                                       {edtEspProOu, "ESPPROOU"},
                                                       {cbbColCalcar, "COLCALCAR"},
                                                       {edtColCalOu, "COLCALOU"},
                                                       {cbbEstadoCol, "ESTADOCOL"},
                                                       {cbbGranulomet, "GRANULOMET"},
                                                       {cbbSituacBal, "SITUACBAL"},
                                                       {cbbMatConfer, "MATCONFER"},
                                                       {cbbSemUmid, "SEMUMID"},
                                                       {cbbPesConfer, "PESCONFER"},
                                                       {edtObsPro, "OBSPRO"}};
    for (const auto& [editor, campo] : campos) {
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            liga(e, QLatin1String(campo));
        else
            liga(qobject_cast<QComboBox*>(editor), QLatin1String(campo));
    }
    // The two search editors are bound to their code fields here and not through liga. Their name
    // editors are filled by the search setup, which uses the shared ibqAux query.
    edtTransp->setCampo(&tabela(), QStringLiteral("COD_TRANS"));
    edtProduto->setCampo(&tabela(), QStringLiteral("COD_PRO"));
    const qx::ContextoPesquisa ctx = qx::contextoDe(dm(), this);
    TconfiguraPesquisasDB::transportadores(ctx, edtTransp, edtNomeTransp, &dm().ibqAux());
    TconfiguraPesquisasDB::produtos(ctx, edtProduto, edtDescProduto, &dm().ibqAux(), dm().TamItem);

    // The index of the "other" answer of each selector, paired with its text editor. The same
    // table is repeated in mostraRegistro, and the two must stay in step.
    const std::tuple<QComboBox*, int, QLineEdit*> outros[] = {{cbbTipoVei, 3, edtTpVeiOu},
                                                              {cbbEstCar, 6, edtEstCarOu},
                                                              {cbbEspPro, 14, edtEspProOu},
                                                              {cbbColCalcar, 2, edtColCalOu}};
    // activated is emitted only when the operator picks an item, so redrawing a record does not
    // clear the text editors.
    for (const auto& [c, outro, t] : outros)
        connect(c, QOverload<int>::of(&QComboBox::activated), this,
                [this, c = c, outro = outro, t = t] { outraResposta(c, outro, t); });
    // Leaving the ticket editor links the ticket. preencheInformacoesTicket itself ignores this
    // unless a record is being inserted.
    connect(edtTicket, &QLineEdit::editingFinished, this, &TfrmCheckList::preencheInformacoesTicket);
}

void TfrmCheckList::ligaNavegador() {
    TeDBNavegadorCX* nav = navegador();
    // The record code comes from CODIGO as an integer and cannot be edited. The driver's name
    // serves as the navigator's name field.
    nav->setNDbEditCodigo(edtCodigo, QStringLiteral("CODIGO"));
    nav->setNDbEditNome(edtMotorista, QStringLiteral("MOTORISTA"));
    nav->setNDbCodigoTipo(qx::TeDBTipoCampo::nDbInteger);
    nav->setNDbCodigoEdita(false);
    nav->setDireitos({true, true, true, true});
    // Runs after an insert is requested. If the navigator did not enter editing, nothing is
    // written.
    nav->afterInsert = [this](QWidget*) {
        if (!navegador()->editando()) return;
        qx::DbfTable& t = tabela();
        // Date and time come from the dm clock, so tests can fix "now".
        const QDateTime agora = this->dm().clock().now();
        (void)t.setDate(QStringLiteral("DATA"), agora.date());
        (void)t.setText(QStringLiteral("HORA"), agora.toString(QStringLiteral("HH:mm")));
        // The five quality selectors start at their first answer, "0", and the four yes/no
        // selectors start at "S".
        for (const char* campo : {"EST_CAR", "COLCALCAR", "ESTADOCOL", "GRANULOMET", "SITUACBAL"})
            (void)t.setText(QLatin1String(campo), QStringLiteral("0"));
        for (const char* campo : {"VEIAPROV", "SEMUMID", "MATCONFER", "PESCONFER"})
            (void)t.setText(QLatin1String(campo), QStringLiteral("S"));
        // Redraws, so the editors show the defaults just written to the table before the operator
        // starts typing.
        mostraRegistro();
        edtTicket->setFocus();
    };
    nav->afterEdit = [this](QWidget*) { edtTransp->setFocus(); };
    // Copies the editors into the table first, so the checks below see what was typed. Returning
    // false keeps the record in editing.
    nav->beforePost = [this](QWidget*) {
        gravaEditoresGuardandoPlaca();
        (void)tabela().setText(QStringLiteral("NO_TICKET"), ticketPreenchido(edtTicket->text()));
        const QString placa = tabela().text(QStringLiteral("PLACA"));
        // Mask leftovers such as "___-____" count as no plate. They are reduced to an empty string
        // so the check below refuses the record.
        if (QString(placa).remove(QLatin1Char('_')).remove(QLatin1Char('-')).trimmed().isEmpty())
            (void)tabela().setText(QStringLiteral("PLACA"), QString());
        if (tabela().text(QStringLiteral("NO_TICKET")).isEmpty()) {
            this->dm().dialogs().informacao(QStringLiteral("Preencha o Número do Ticket!"));
            return false;
        }
        if (tabela().text(QStringLiteral("PLACA")).isEmpty()) {
            this->dm().dialogs().informacao(QStringLiteral("Preencha a Placa!"));
            return false;
        }
        return true;
    };
    // Under the append lock: another station may have linked the same ticket since.
    nav->verificaGravacao = [this] {
        // Returns true when no other checklist holds this ticket, so the write goes ahead.
        if (!ticketJaTemCheckList()) return true;
        this->dm().dialogs().informacao(QStringLiteral("Já foi feito um Check-List deste Ticket!"));
        return false;
    };
}

// A plate the mask cannot show (copied from a ticket in another format) is kept unless the operator typed.
void TfrmCheckList::gravaEditoresGuardandoPlaca() {
    // gravaEditores overwrites PLACA with the masked text of the editor, so the table value is
    // read first. isModified is set only by the operator's typing, so the old value is put back
    // when the editor was not typed into.
    const QString placa = tabela().text(QStringLiteral("PLACA"));
    gravaEditores();
    if (!edtPlaca->isModified()) (void)tabela().setText(QStringLiteral("PLACA"), placa);
}

// A ticket is taken when its row from "checklist.ticket" has 0 in column 5 and, in column 6, a
// trimmed value different from this record's CODIGO. The record that already owns the ticket
// therefore passes. A missing ticket or a query that fails to prepare or run gives false.
bool TfrmCheckList::ticketJaTemCheckList() {
    QSqlQuery& q = dm().ibqAux();
    bool outro = false;
    if (dm().preparaComando(q, "checklist.ticket")) {
        q.bindValue(QStringLiteral(":TICKET"), ticketPreenchido(tabela().text(QStringLiteral("NO_TICKET"))));
        if (q.exec() && q.next())
            outro = q.value(5).toInt() == 0 &&
                    q.value(6).toString().trimmed() != tabela().text(QStringLiteral("CODIGO")).trimmed();
    }
    // finish releases the shared ibqAux for its other users.
    q.finish();
    return outro;
}

void TfrmCheckList::preencheInformacoesTicket() {
    // Only a new checklist takes data from a ticket. An altered one keeps its own data.
    if (navegador()->navegador().estado() != qx::NavegadorTabela::Estado::Incluindo) return;
    const QString ticket = ticketPreenchido(edtTicket->text());
    if (ticket.isEmpty()) return;
    qx::DbfTable& t = tabela();
    gravaEditoresGuardandoPlaca();  // what was typed so far stays when the editors are shown again
    (void)t.setText(QStringLiteral("NO_TICKET"), ticket);
    QSqlQuery& q = dm().ibqAux();
    QString erro;
    if (dm().preparaComando(q, "checklist.ticket")) {
        q.bindValue(QStringLiteral(":TICKET"), ticket);
        // When the ticket is unknown or already linked, the data is not copied and NO_TICKET is
        // cleared below, which forces the operator to type the ticket again.
        if (!q.exec() || !q.next()) {
            erro = QStringLiteral("Ticket não encontrado!");
        } else if (q.value(5).toInt() == 0 &&
                   q.value(6).toString().trimmed() != t.text(QStringLiteral("CODIGO")).trimmed()) {
            erro = QStringLiteral("Já foi feito um Check-List deste Ticket!");
        } else {
            (void)t.setText(QStringLiteral("PLACA"), q.value(0).toString().trimmed());
            (void)t.setText(QStringLiteral("COD_PRO"), q.value(1).toString());
            (void)t.setText(QStringLiteral("COD_TRANS"), q.value(2).toString());
            (void)t.setText(QStringLiteral("MOTORISTA"), q.value(3).toString().trimmed());
            (void)t.setText(QStringLiteral("ESP_PRO"),
                            QString::number(q.value(4).toString().trimmed().toInt()));
        }
    }
    q.finish();
    if (!erro.isEmpty()) (void)t.setText(QStringLiteral("NO_TICKET"), QString());
    // The record is redrawn before the message box, so the cleared ticket is already shown while
    // the message is up.
    mostraRegistro();
    if (!erro.isEmpty()) dm().dialogs().informacao(erro);
}

// Has no effect while browsing. Choosing the "other" answer unlocks its text editor and moves the
// focus there; choosing any other answer clears that text.
void TfrmCheckList::outraResposta(QComboBox* c, int outro, QLineEdit* t) {
    if (!navegador()->editando()) return;
    const bool ligado = c->currentIndex() == outro;
    t->setEnabled(ligado);
    if (ligado) {
        t->setReadOnly(false);
        t->setFocus();
    } else {
        t->clear();
    }
}

void TfrmCheckList::mostraRegistro() {
    JanelaCadastro::mostraRegistro();
    // The search editors refresh their code and name from the newly shown record.
    for (TDBEditPesquisa* e : {edtTransp, edtProduto}) e->atualiza();
    const auto estado = navegador()->navegador().estado();
    const bool editando = estado != qx::NavegadorTabela::Estado::Navegando;
    const std::tuple<QComboBox*, int, QLineEdit*> outros[] = {{cbbTipoVei, 3, edtTpVeiOu},
                                                              {cbbEstCar, 6, edtEstCarOu},
                                                              {cbbEspPro, 14, edtEspProOu},
                                                              {cbbColCalcar, 2, edtColCalOu}};
    // While browsing, every "other" editor is enabled. While editing, an "other" editor is enabled
    // only when its selector sits on the "other" index.
    for (const auto& [c, outro, t] : outros) t->setEnabled(!editando || c->currentIndex() == outro);
    const bool alterando = estado == qx::NavegadorTabela::Estado::Alterando;
    // Ticket and plate are locked while altering, but stay open while inserting and browsing.
    edtTicket->setEnabled(!alterando);
    edtPlaca->setEnabled(!alterando);
    // The printed form is of a saved checklist: not while one is being written, not on an empty table.
    btnImprimir->setEnabled(!editando && tabela().isOpen() && tabela().recordCount() > 0);
}

void TfrmCheckList::showEvent(QShowEvent* e) {
    JanelaCadastro::showEvent(e);
    // m_ativado makes the start run once. Later shows, such as restoring a minimised window, do
    // not restart the navigator or reopen the ticket.
    if (m_ativado) return;
    m_ativado = true;
    navegador()->inicia();
    if (!m_ticket.trimmed().isEmpty()) abrePeloTicket();
}

void TfrmCheckList::abrePeloTicket() {
    // The zero-filled ticket is looked up in "checklist.registroTicket" for the record number of
    // its checklist. A value of 0 means there is none.
    const QString ticket = ticketPreenchido(m_ticket);
    QSqlQuery& q = dm().ibqAux();
    uint32_t registro = 0;
    if (dm().preparaComando(q, "checklist.registroTicket")) {
        q.bindValue(QStringLiteral(":TICKET"), ticket);
        if (q.exec() && q.next()) registro = q.value(0).toUInt();
    }
    q.finish();
    TeDBNavegadorCX* nav = navegador();
    // When the record exists and can be reached it is altered; otherwise a new checklist is
    // inserted, which also covers a record number that vaiPara cannot reach.
    if (registro && nav->navegador().vaiPara(registro))
        nav->alterar();
    else
        nav->incluir();
    // If the navigator refused to alter or insert, the window is left browsing and the ticket is
    // not written.
    if (!nav->editando()) return;
    edtTicket->setText(ticket);
    (void)tabela().setText(QStringLiteral("NO_TICKET"), ticket);
    // The ticket is put in both the editor and the table before linking. When an existing
    // checklist is being altered, the link does nothing, so its data is kept.
    preencheInformacoesTicket();
}
