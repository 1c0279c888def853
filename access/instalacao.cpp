/*
 * Sets up the access-control database for the installer: opens or creates the file, creates
 * missing tables, and on request adds the support account plus ADMIN and OPERADOR. The work uses a
 * uniquely named temporary connection that is removed before returning. Each step runs only when
 * the one before it succeeded, and the first failure becomes the result. Existing users are left
 * untouched, so a rerun only fills in what is missing.
 */
#include "access/instalacao.h"

#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include "access/comandosprincipal.h"
#include "access/conexaoacesso.h"
#include "access/esquema.h"
#include "access/usercontrol.h"

namespace qx {

QStringList comandosOperadorDemo() {
    return {
        QStringLiteral("actVeiculos"),  QStringLiteral("actEspecie"),      QStringLiteral("actTicketPesagem"),
        QStringLiteral("actCheckList"), QStringLiteral("actSair"),         QStringLiteral("actMovGeral"),
        QStringLiteral("actMovData"),   QStringLiteral("actMovDiarias"),   QStringLiteral("actRelTicket"),
        QStringLiteral("actSobre"),     QStringLiteral("actAlterarSenha"), QStringLiteral("actLogoff"),
        QStringLiteral("actSilver"),    QStringLiteral("actObisidian"),    QStringLiteral("actLuna")};
}

namespace {

// A login that already exists is reported and kept, with neither its password nor its rights
// changed. Otherwise the user is created and its rights set; if either step fails, the login is
// returned with the error.
Sucesso garanteUsuario(UserControl& uc, const QString& login, const QString& nome, const QString& senha,
                       bool admin, const QSet<QString>& direitos, QStringList* relato) {
    if (auto existente = uc.usuarioPorLogin(login)) {
        if (relato) *relato << QStringLiteral("Usuário %1 já existe.").arg(login);
        return {};
    }
    Usuario u;
    u.login = login;
    u.nome = nome;
    u.privilegiado = admin;
    const auto id = uc.criaUsuario(u, senha);
    const Sucesso criado = id ? uc.defineDireitos(*id, direitos) : Sucesso(id.falha());
    if (!criado) return Falha::em(login, criado.erro());
    if (relato)
        *relato << QStringLiteral("Usuário %1 criado com %2 comandos.").arg(login).arg(direitos.size());
    return {};
}

}  // namespace

Sucesso instalaAcesso(const ConfiguracaoAcesso& cfg, const OpcoesInstalacao& op, const Clock& clock,
                      QStringList* relato) {
    // Only a local file can be checked on disk. For a server, the file counts as absent and an
    // open is tried before creating one.
    const bool existe = !cfg.embarcado() ? false : QFileInfo::exists(caminhoBancoAcesso(cfg));
    // A fresh UUID keeps this connection name from clashing with any other registered connection.
    const QString nome = QStringLiteral("qx_access_setup_") + QUuid::createUuid().toString(QUuid::Id128);
    Sucesso ok = Falha(QString());
    {
        FalhaConexao falha;
        QSqlDatabase db;
        if (existe) {
            db = abreConexaoAcesso(cfg, nome, &falha);
        } else {
            // On a server the file may already be there: try it before creating one.
            if (!cfg.embarcado()) db = abreConexaoAcesso(cfg, nome, &falha);
            if (!db.isOpen()) {
                if (auto criado = criaBancoAcesso(cfg); !criado) {
                    // The handle is released before removeDatabase, so no live copy of the
                    // connection remains when it is removed.
                    db = QSqlDatabase();
                    QSqlDatabase::removeDatabase(nome);
                    return criado;
                }
                if (relato) *relato << QStringLiteral("Banco criado: ") + textoConexaoAcesso(cfg);
                db = abreConexaoAcesso(cfg, nome, &falha);
            }
        }
        if (!db.isOpen()) {
            ok = Falha(falha.texto);
        } else if (ok = criaTabelasAcesso(db); ok) {
            if (relato)
                *relato << QStringLiteral("Tabelas prontas: ") + tabelasAcesso().join(QStringLiteral(", "));
            if (op.demo) {
                UserControl uc(db, cfg, clock);
                // The support account is prepared first; if that fails, no demo user is created.
                if (auto suporte = uc.preparaSuporte(); !suporte) {
                    ok = suporte.falha();
                } else {
                    QSet<QString> todos;
                    for (const ComandoPrincipal& c : comandosControleAcesso()) todos.insert(c.nome);
                    const QStringList opLista = comandosOperadorDemo();
                    // ADMIN is privileged and gets every main-window command name. OPERADOR gets
                    // only the demo subset, without privilege.
                    const QSet<QString> operador(opLista.begin(), opLista.end());
                    ok = garanteUsuario(uc, QStringLiteral("ADMIN"), QStringLiteral("Administrador"),
                                        op.senhaAdmin, true, todos, relato);
                    // OPERADOR is tried only after ADMIN succeeds.
                    if (ok)
                        ok = garanteUsuario(uc, QStringLiteral("OPERADOR"),
                                            QStringLiteral("Operador da Balança"), op.senhaOperador, false,
                                            operador, relato);
                }
            }
        }
        db.close();
    }
    // db went out of scope at the closing brace above, so no copy of the connection is alive when
    // it is removed here.
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

}  // namespace qx
