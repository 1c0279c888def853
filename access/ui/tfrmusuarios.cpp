/*
 * User and profile administration dialog over UserControl. carrega fills the user grid, the
 * profile combo, the signed-in grid and the log, then reselects the previous m_id or else the
 * first row. Selecting a row sets m_id, and mostraSelecionado copies that record and its own
 * rights into the editors. m_id is the shared state: 0 means Novo is editing a new record, and any
 * other value is the record that Gravar, Ativar and Redefinir senha act on. Successful Gravar and
 * Ativar call carrega again to refresh. The rights list comes from the ComandoPrincipal list given
 * to the constructor, with each item keyed by command name in UserRole.
 */
#include "access/ui/tfrmusuarios.h"

#include <QHeaderView>
#include <QSet>

#include "access/usercontrol.h"
#include "data/seams/operatordialogs.h"
#include "ui_tfrmusuarios.h"

namespace qx {

namespace {

QTableWidgetItem* item(const QString& texto, int id = 0) {
    auto* i = new QTableWidgetItem(texto);
    // Only the id column gets a UserRole value; rows are found by it, and a missing value reads
    // back as 0.
    if (id) i->setData(Qt::UserRole, id);
    return i;
}

void preparaGrade(QTableWidget* g, const QStringList& titulos) {
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
}

// Drops the '&' mnemonic markers, so "&Logoff " becomes "Logoff".
QString semAtalho(QString s) { return s.remove(QLatin1Char('&')).trimmed(); }

}  // namespace

TfrmUsuarios::TfrmUsuarios(UserControl& uc, OperatorDialogs& dialogs, QList<ComandoPrincipal> comandos,
                           QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::TfrmUsuarios>()),
      m_uc(uc),
      m_dialogs(dialogs),
      m_comandos(std::move(comandos)) {
    m_ui->setupUi(this);
    preparaGrade(m_ui->grdUsuarios,
                 {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Login"),
                  QStringLiteral("Tipo"), QStringLiteral("Situação")});
    preparaGrade(m_ui->grdConectados, {QStringLiteral("Login"), QStringLiteral("Máquina"),
                                       QStringLiteral("Aplicação"), QStringLiteral("Desde")});
    preparaGrade(m_ui->grdLog,
                 {QStringLiteral("Data"), QStringLiteral("Usuário"), QStringLiteral("Mensagem")});
    for (const ComandoPrincipal& c : m_comandos) {
        auto* i = new QListWidgetItem(semAtalho(c.legenda), m_ui->lstDireitos);
        i->setData(Qt::UserRole, c.nome);
        // Items start unchecked; mostraSelecionado sets them from the stored rights.
        i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
        i->setCheckState(Qt::Unchecked);
    }
    connect(m_ui->grdUsuarios, &QTableWidget::itemSelectionChanged, this, [this] {
        // Only the first selected row counts; its id is read from column 0's UserRole.
        const auto linhas = m_ui->grdUsuarios->selectionModel()->selectedRows();
        if (linhas.isEmpty()) return;
        m_id = m_ui->grdUsuarios->item(linhas.first().row(), 0)->data(Qt::UserRole).toInt();
        mostraSelecionado();
    });
    connect(m_ui->chkEhPerfil, &QCheckBox::toggled, this, [this](bool perfil) {
        // A profile is stored without login or password and never points to another profile, so
        // these editors are disabled for it.
        m_ui->edtLogin->setEnabled(!perfil);
        m_ui->edtSenha->setEnabled(!perfil);
        m_ui->cbbPerfil->setEnabled(!perfil);
    });
    connect(m_ui->btnNovo, &QPushButton::clicked, this, &TfrmUsuarios::btnNovoClick);
    connect(m_ui->btnGravar, &QPushButton::clicked, this, &TfrmUsuarios::btnGravarClick);
    connect(m_ui->btnAtivar, &QPushButton::clicked, this, &TfrmUsuarios::btnAtivarClick);
    connect(m_ui->btnRedefinirSenha, &QPushButton::clicked, this, &TfrmUsuarios::btnRedefinirSenhaClick);
    connect(m_ui->btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    carrega();
}

TfrmUsuarios::~TfrmUsuarios() = default;

void TfrmUsuarios::carrega() {
    // Kept before the reload so the same record can be selected again afterwards.
    const int manter = m_id;
    const QList<Usuario> lista = m_uc.usuarios(true);
    // Signals are blocked while rows are replaced, so itemSelectionChanged cannot run on
    // half-filled rows; the selection is set explicitly at the end.
    QSignalBlocker bloqueio(m_ui->grdUsuarios);
    m_ui->grdUsuarios->setRowCount(int(lista.size()));
    m_ui->cbbPerfil->clear();
    // Entry 0 with data 0 means no profile; mostraSelecionado falls back to it when idPerfil is
    // not listed.
    m_ui->cbbPerfil->addItem(QStringLiteral("(nenhum)"), 0);
    for (int r = 0; r < lista.size(); ++r) {
        const Usuario& u = lista[r];
        m_ui->grdUsuarios->setItem(r, 0, item(QString::number(u.id), u.id));
        m_ui->grdUsuarios->setItem(r, 1, item(u.nome));
        m_ui->grdUsuarios->setItem(r, 2, item(u.login));
        m_ui->grdUsuarios->setItem(r, 3,
                                   item(u.perfil ? QStringLiteral("Perfil") : QStringLiteral("Usuário")));
        m_ui->grdUsuarios->setItem(r, 4,
                                   item(u.inativo ? QStringLiteral("Inativo") : QStringLiteral("Ativo")));
        // Only profiles feed the combo, so a user can be attached to a profile only.
        if (u.perfil) m_ui->cbbPerfil->addItem(u.nome, u.id);
    }
    bloqueio.unblock();
    carregaConectados();
    carregaLog();
    // If the kept id is gone, or is 0 after Novo, the first row is selected instead; an empty list
    // leaves the editors as they were.
    if (manter && seleciona(manter)) return;
    if (!lista.isEmpty()) seleciona(lista.first().id);
}

bool TfrmUsuarios::seleciona(int idUsuario) {
    for (int r = 0; r < m_ui->grdUsuarios->rowCount(); ++r) {
        if (m_ui->grdUsuarios->item(r, 0)->data(Qt::UserRole).toInt() != idUsuario) continue;
        m_ui->grdUsuarios->selectRow(r);
        m_id = idUsuario;
        mostraSelecionado();
        return true;
    }
    return false;
}

void TfrmUsuarios::mostraSelecionado() {
    const auto u = m_uc.usuario(m_id);
    if (!u) return;
    m_ui->edtNome->setText(u->nome);
    m_ui->edtLogin->setText(u->login);
    m_ui->edtEmail->setText(u->email);
    m_ui->edtSenha->clear();
    m_ui->chkPrivilegiado->setChecked(u->privilegiado);
    m_ui->chkEhPerfil->setChecked(u->perfil);
    // The user/profile kind cannot be changed on an existing record; only btnNovoClick enables the
    // box.
    m_ui->chkEhPerfil->setEnabled(false);
    // findData gives -1 for an idPerfil that is not listed, and qMax turns that into "(nenhum)".
    m_ui->cbbPerfil->setCurrentIndex(qMax(0, m_ui->cbbPerfil->findData(u->idPerfil)));
    m_ui->btnAtivar->setText(u->inativo ? QStringLiteral("&Ativar") : QStringLiteral("&Desativar"));
    // Only the record's own rights are shown, not those it inherits from its profile, so saving
    // does not copy profile rights into the user.
    const QSet<QString> direitos = m_uc.direitosProprios(m_id);
    for (int i = 0; i < m_ui->lstDireitos->count(); ++i) {
        QListWidgetItem* it = m_ui->lstDireitos->item(i);
        it->setCheckState(direitos.contains(it->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmUsuarios::btnNovoClick() {
    // m_id 0 makes btnGravarClick create a record instead of updating one.
    m_id = 0;
    m_ui->grdUsuarios->clearSelection();
    m_ui->edtNome->clear();
    m_ui->edtLogin->clear();
    m_ui->edtEmail->clear();
    m_ui->edtSenha->clear();
    m_ui->chkPrivilegiado->setChecked(false);
    m_ui->chkEhPerfil->setChecked(false);
    m_ui->chkEhPerfil->setEnabled(true);
    m_ui->cbbPerfil->setCurrentIndex(0);
    for (int i = 0; i < m_ui->lstDireitos->count(); ++i)
        m_ui->lstDireitos->item(i)->setCheckState(Qt::Unchecked);
    m_ui->edtNome->setFocus();
}

void TfrmUsuarios::btnGravarClick() {
    Usuario u;
    // An existing record starts from its stored copy, so fields without an editor, such as inativo
    // and diasSenha, keep their values.
    if (m_id) {
        const auto atual = m_uc.usuario(m_id);
        if (!atual) return;
        u = *atual;
    }
    u.nome = m_ui->edtNome->text();
    u.login = m_ui->edtLogin->text();
    u.email = m_ui->edtEmail->text();
    u.privilegiado = m_ui->chkPrivilegiado->isChecked();
    u.perfil = m_ui->chkEhPerfil->isChecked();
    // A profile's idPerfil is always written as 0.
    u.idPerfil = u.perfil ? 0 : m_ui->cbbPerfil->currentData().toInt();
    QSet<QString> direitos;
    for (int i = 0; i < m_ui->lstDireitos->count(); ++i)
        if (m_ui->lstDireitos->item(i)->checkState() == Qt::Checked)
            direitos.insert(m_ui->lstDireitos->item(i)->data(Qt::UserRole).toString());
    Sucesso ok;
    // The password field is used only on creation; an existing user's password changes only
    // through btnRedefinirSenhaClick.
    if (m_id == 0) {
        const auto id = m_uc.criaUsuario(u, m_ui->edtSenha->text());
        ok = Sucesso::de(id);
        // m_id takes the new id, so the rights and the log refer to it and carrega reselects it.
        if (id) m_id = *id;
    } else {
        ok = m_uc.alteraUsuario(u);
    }
    // Cleared whether or not saving worked, so the typed password is not left on screen.
    m_ui->edtSenha->clear();
    // Rights are written only after the record itself saved. A failure in either step shows the
    // error and skips the log entry and the reload.
    if (ok) ok = m_uc.defineDireitos(m_id, direitos);
    if (!ok) {
        m_dialogs.atencao(ok.erro());
        return;
    }
    m_uc.registraLog(m_id, QStringLiteral("Cadastro de usuário gravado: ") + u.nome, 1);
    carrega();
}

void TfrmUsuarios::btnAtivarClick() {
    const auto u = m_uc.usuario(m_id);
    if (!u) return;
    // The second argument is the new active state; passing inativo flips it, so an inactive user
    // becomes active and an active one inactive.
    if (const auto feito = m_uc.ativa(m_id, u->inativo); !feito) {
        m_dialogs.atencao(feito.erro());
        return;
    }
    m_uc.registraLog(
        m_id,
        (u->inativo ? QStringLiteral("Usuário ativado: ") : QStringLiteral("Usuário desativado: ")) + u->nome,
        1);
    carrega();
}

void TfrmUsuarios::btnRedefinirSenhaClick() {
    const auto u = m_uc.usuario(m_id);
    // Profiles have no password, so nothing happens when one is selected.
    if (!u || u->perfil) return;
    const QString senha = m_ui->edtSenha->text();
    // Cleared before the call so the text does not stay on screen when setting the password fails.
    m_ui->edtSenha->clear();
    if (const auto definida = m_uc.defineSenha(m_id, senha); !definida) {
        m_dialogs.atencao(definida.erro());
        return;
    }
    m_uc.registraLog(m_id, QStringLiteral("Senha redefinida: ") + u->nome, 1);
    m_dialogs.informacao(QStringLiteral("Senha redefinida."));
}

void TfrmUsuarios::carregaConectados() {
    const auto lista = m_uc.conectados();
    m_ui->grdConectados->setRowCount(int(lista.size()));
    for (int r = 0; r < lista.size(); ++r) {
        m_ui->grdConectados->setItem(r, 0, item(lista[r].login));
        m_ui->grdConectados->setItem(r, 1, item(lista[r].maquina));
        m_ui->grdConectados->setItem(r, 2, item(lista[r].aplicacao));
        // Timestamps are shown as day/month/year with seconds.
        m_ui->grdConectados->setItem(r, 3,
                                     item(lista[r].data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
    }
}

void TfrmUsuarios::carregaLog() {
    const auto lista = m_uc.log();
    m_ui->grdLog->setRowCount(int(lista.size()));
    for (int r = 0; r < lista.size(); ++r) {
        m_ui->grdLog->setItem(r, 0, item(lista[r].data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
        // The log shows the user by numeric id; 0 appears for entries not tied to a user.
        m_ui->grdLog->setItem(r, 1, item(QString::number(lista[r].idUsuario)));
        m_ui->grdLog->setItem(r, 2, item(lista[r].msg));
    }
}

}  // namespace qx
