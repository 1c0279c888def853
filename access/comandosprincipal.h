#pragma once
// The main window's commands as the access control names them: the object
// name of each QAction (the key of its rights) and its caption. The main
// window may use these names for its actions; rights are kept by name.

#include <QList>
#include <QString>

namespace qx {

struct ComandoPrincipal {
    QString nome;     // QAction::objectName, UCTabRights.UCCompName
    QString legenda;  // caption
};

QList<ComandoPrincipal> comandosPrincipal();
// The captions of the pack's own three commands.
inline QString legendaAlterarSenha() { return QStringLiteral("Alterar Senha"); }
inline QString legendaConfigurarUsuarios() { return QStringLiteral("Configurar Usuários"); }
inline QString legendaLogoff() { return QStringLiteral("Logoff"); }

}  // namespace qx
