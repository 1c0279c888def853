/*
 * Links the main window to UserControl. It runs the start-up login, keeps the signed-in Sessao in
 * m_sessao, applies that session's rights to the main window's actions, and opens the password and
 * user dialogs from those actions. executaLogin first runs preparaSuporte, then tries the
 * command-line pair and falls back to TfrmLogin. Each successful login passes through confirma,
 * which stores the session and applies the rights. setAcoes must come before the login so
 * aplicaDireitos has actions to show or hide. The destructor and logoff both end the open session
 * through UserControl::sai.
 */
#include "access/ui/usercontroljanelas.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

#include "access/ui/tfrmalterarsenha.h"
#include "access/ui/tfrmlogin.h"
#include "access/ui/tfrmusuarios.h"
#include "data/seams/operatordialogs.h"

namespace qx {

namespace {

QString semAtalho(QString s) { return s.remove(QLatin1Char('&')).trimmed(); }

}  // namespace

UserControlJanelas::UserControlJanelas(UserControl& uc, OperatorDialogs& dialogs, QWidget* principal)
    : QObject(principal), m_uc(uc), m_dialogs(dialogs), m_principal(principal) {}

UserControlJanelas::~UserControlJanelas() {
    // A session still open at destruction is ended, which deletes its signed-in row.
    if (m_sessao) m_uc.sai(*m_sessao);
}

void UserControlJanelas::setAcoes(const QList<QAction*>& acoes) {
    // Cleared so that a second call replaces the list instead of adding to it;
    // Qt::UniqueConnection keeps a repeated action from being connected twice.
    m_acoes.clear();
    for (QAction* a : acoes) {
        if (!a) continue;
        m_acoes << a;
        const QString legenda = semAtalho(a->text());
        // Captions are compared without '&', so a menu caption and its mnemonic both match the
        // pack's caption.
        if (legenda == legendaAlterarSenha())
            connect(a, &QAction::triggered, this, &UserControlJanelas::alterarSenha, Qt::UniqueConnection);
        else if (legenda == legendaConfigurarUsuarios())
            connect(a, &QAction::triggered, this, &UserControlJanelas::configurarUsuarios,
                    Qt::UniqueConnection);
        else if (legenda == legendaLogoff())
            connect(a, &QAction::triggered, this, &UserControlJanelas::logoff, Qt::UniqueConnection);
    }
}

void UserControlJanelas::setEmpresa(const QString& atual, const QStringList& outras) {
    m_empresa = atual;
    m_empresas = outras;
    // The current company goes first when outras lacks it: atual "B" with outras ["A"] gives ["B",
    // "A"].
    if (!atual.isEmpty() && !m_empresas.contains(atual)) m_empresas.prepend(atual);
}

bool UserControlJanelas::executaLoginArgumentos(const QStringList& argumentosSemPrograma) {
    // value() returns an empty string past the end of the list, so missing arguments yield empty
    // texts and no command-line pair.
    return executaLogin(argumentosSemPrograma.value(0), argumentosSemPrograma.value(1));
}

bool UserControlJanelas::executaLogin(const QString& loginCmd, const QString& senhaCmd) {
    // UserControl1Login: the support account before the login window.
    const auto suporte = m_uc.preparaSuporte();
    // A failure, or a support account created just now, ends start-up: the creation notice or the
    // error is shown and encerrar is emitted.
    if (!suporte || *suporte == UserControl::Suporte::Criado) {
        m_dialogs.informacao(suporte ? UserControl::mensagemSuporteCriado() : suporte.erro());
        emit encerrar();
        return false;
    }
    // Login is automatic only when parLinhaComando yields a pair that confirma accepts; a refused
    // pair falls through to the window.
    if (const auto par = m_uc.parLinhaComando({loginCmd, senhaCmd}); par && confirma(par->login, par->senha))
        return true;
    return janelaLogin();
}

bool UserControlJanelas::confirma(const QString& login, const QString& senha) {
    auto sessao = m_uc.entra(login, senha);
    if (!sessao) {
        m_dialogs.atencao(sessao.erro());
        return false;
    }
    // A session flagged for a password change is ended unless the operator sets the new password
    // now.
    if (sessao->trocaSenha && !escolheNovaSenha(*sessao)) {
        m_uc.sai(*sessao);
        return false;
    }
    // The session is stored before the rights are applied, because aplicaDireitos does nothing
    // without m_sessao.
    m_sessao = std::move(sessao).valor();
    UserControl1LoginSucess();
    UserControl1AfterLogin();
    emit loginRealizado(m_sessao->login);
    return true;
}

bool UserControlJanelas::janelaLogin() {
    TfrmLogin frm(m_principal);
    frm.setEmpresas(m_empresas, m_empresa);
    // The company chosen in the window is not passed to confirma.
    frm.confirmar = [this](const QString& login, const QString& senha, const QString&) {
        return confirma(login, senha);
    };
    frm.esqueciSenha = [this](const QString& login) { esqueciSenha(login); };
    if (aoAbrirLogin) aoAbrirLogin(frm);
    // Accepted alone is not enough; a session must also be stored.
    if (frm.exec() == QDialog::Accepted && m_sessao) return true;
    emit encerrar();
    return false;
}

bool UserControlJanelas::escolheNovaSenha(Sessao& sessao) {
    TfrmAlterarSenha frm(m_principal);
    frm.pedeSoNovaSenha();
    // sessao is captured by reference; defineNovaSenha clears its trocaSenha on success, which is
    // the flag the return line checks.
    frm.confirmar = [this, &sessao](const QString&, const QString& nova, const QString& confirma) {
        const auto definida = m_uc.defineNovaSenha(sessao, nova, confirma);
        if (!definida) m_dialogs.atencao(definida.erro());
        return bool(definida);
    };
    return frm.exec() == QDialog::Accepted && !sessao.trocaSenha;
}

QString UserControlJanelas::mensagemSemRecuperacao() {
    return QStringLiteral(
        "As senhas são guardadas de forma protegida e não podem ser recuperadas.\r\n"
        "Solicite ao administrador do sistema uma nova senha.");
}

void UserControlJanelas::esqueciSenha(const QString& login) {
    // A blank login gets only the generic message, and nothing is logged.
    if (login.trimmed().isEmpty()) return m_dialogs.informacao(mensagemSemRecuperacao());
    const auto u = m_uc.usuarioPorLogin(login);
    // The request is logged even for an unknown login, with user id 0.
    m_uc.registraLog(u ? u->id : 0, QStringLiteral("Recuperação de senha solicitada"), 1);
    // Without enviaEmail, or when no temporary password can be made, the operator gets the same
    // generic message.
    if (!enviaEmail) return m_dialogs.informacao(mensagemSemRecuperacao());
    const auto t = m_uc.criaSenhaTemporaria(login);
    if (!t) return m_dialogs.informacao(mensagemSemRecuperacao());
    const QString validade = t->validade.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    const QString corpo =
        QStringLiteral(
            "Usuário: %1\r\nSenha temporária: %2\r\n\r\n"
            "Ela vale para um único acesso, até %3. Ao entrar com ela, o sistema pede uma nova senha.\r\n"
            "\r\nSe você não pediu esta senha, avise o administrador do sistema.")
            .arg(t->login, t->senha, validade);
    const Sucesso r = enviaEmail(t->email, QStringLiteral("Senha temporária de acesso"), corpo);
    if (!r) {
        // The temporary password is deleted when the mail fails, so a password nobody received
        // cannot be used.
        m_uc.descartaSenhaTemporaria(t->idUsuario);
        return m_dialogs.atencao(QStringLiteral("Não foi possível enviar a senha temporária por e-mail: ") +
                                 r.erro());
    }
    // Where it went, without the whole address.
    const QString usuario = t->email.section(QLatin1Char('@'), 0, 0);
    const QString oculto = usuario.left(1) + QStringLiteral("***@") + t->email.section(QLatin1Char('@'), 1);
    m_dialogs.informacao(
        QStringLiteral("Uma senha temporária foi enviada para %1.\r\n"
                       "Ela vale para um único acesso, até %2, e ao entrar o sistema pede uma "
                       "nova senha.")
            .arg(oculto, validade));
}

void UserControlJanelas::UserControl1LoginSucess() { aplicaDireitos(); }
void UserControlJanelas::UserControl1AfterLogin() { aplicaDireitos(); }

void UserControlJanelas::aplicaDireitos() {
    if (!m_sessao) return;
    QStringList nomes;
    // Null entries keep their place with an empty name, so index i in the callback points to the
    // same entry of m_acoes.
    for (const auto& a : m_acoes) nomes << (a ? a->objectName() : QString());
    UserControl::aplicaDireitos(
        nomes, *m_sessao,
        [this](int i, bool visivel) {
            if (QAction* a = m_acoes[i]) {
                a->setEnabled(visivel);
                // A command without the right is hidden as well as disabled.
                a->setVisible(visivel);
            }
        },
        [this] {
            // Counts each time events are serviced, which filaServicada exposes.
            ++m_filaServicada;
            QCoreApplication::processEvents();
        });
}

void UserControlJanelas::alterarSenha() {
    if (!m_sessao) return;
    TfrmAlterarSenha frm(m_principal);
    frm.confirmar = [this](const QString& atual, const QString& nova, const QString& confirma) {
        const auto alterada = m_uc.alteraSenha(*m_sessao, atual, nova, confirma);
        if (!alterada) {
            m_dialogs.atencao(alterada.erro());
            return false;
        }
        m_dialogs.informacao(QStringLiteral("Senha alterada com sucesso!"));
        return true;
    };
    frm.exec();
}

void UserControlJanelas::configurarUsuarios() {
    QList<ComandoPrincipal> comandos;
    for (const auto& a : m_acoes)
        if (a) comandos << ComandoPrincipal{a->objectName(), a->text()};
    // With no actions set, the list of commands comes from comandosControleAcesso.
    if (comandos.isEmpty()) comandos = comandosControleAcesso();
    TfrmUsuarios frm(m_uc, m_dialogs, comandos, m_principal);
    frm.exec();
    // A change of the signed-in user's own rights shows at once.
    if (m_sessao) {
        // Rights are read again after the dialog closes, including those inherited from the
        // profile, so edits to the signed-in user show at once.
        m_sessao->direitos = m_uc.direitosEfetivos(m_sessao->idUsuario);
        aplicaDireitos();
    }
}

bool UserControlJanelas::logoff() {
    if (m_sessao) m_uc.sai(*m_sessao);
    m_sessao.reset();
    // The main window is hidden during the new login and shown again only when it succeeds.
    const bool visivel = m_principal && m_principal->isVisible();
    if (visivel) m_principal->hide();
    const bool ok = janelaLogin();
    if (ok && visivel) m_principal->show();
    return ok;
}

}  // namespace qx
