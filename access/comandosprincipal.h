#pragma once
// The main window's commands as the access control names them: the object
// name of each QAction (the key of its rights, the same ids as the main
// window's command table) and its caption. The installer grants them to the
// demo users; the administration window lists the actions it was given.

#include <QList>
#include <QString>

namespace qx {

struct ComandoPrincipal {
    QString nome;     // QAction::objectName, UCTabRights.UCCompName
    QString legenda;  // caption
};

QList<ComandoPrincipal> comandosControleAcesso();
// The captions of the pack's own three commands.
inline QString legendaAlterarSenha() { return QStringLiteral("Alterar Senha"); }
inline QString legendaConfigurarUsuarios() { return QStringLiteral("Configurar Usuários"); }
inline QString legendaLogoff() { return QStringLiteral("Logoff"); }

}  // namespace qx
