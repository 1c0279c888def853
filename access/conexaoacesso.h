#pragma once
// The connection to the access-control database (QXZUNQUC.FDB) through Qt's
// QIBASE driver, and its creation by the installer.
//
// Embedded or server: UserControl.IP "local" (or empty) opens the file
// directly with Firebird's embedded engine (libfbclient loads the Engine12
// provider, the default of Debian's firebird.conf, from firebird3.0-server-core);
// any other value names the server, optionally with its port as "host/port".
//
// Lock directory: the embedded engine keeps its lock files in FIREBIRD_LOCK,
// by default /tmp/firebird, which Debian's server package makes writable only
// by the firebird group. When FIREBIRD_LOCK is not set and that directory is
// not writable, preparaMotorEmbarcado points it at a private directory under
// the system's temporary folder. Every process that opens the same file must
// use the same lock directory.
//
// Client library: UserControl.dll names a Windows library ("fbclient.dll");
// Qt's driver is linked to the system's libfbclient.so.2, so the setting is
// only used by the installer's database creation, and a name ending in ".dll"
// maps to that library.

#include <QSqlDatabase>
#include <QString>

#include "access/configuracaoacesso.h"
#include "data/resultado.h"

namespace qx {

class OperatorDialogs;

inline constexpr const char* kArquivoBancoAcesso = "QXZUNQUC.FDB";

// <diretorio>\SENHA\QXZUNQUC.FDB, with "/" instead when the directory is
// written with "/" (a path on this machine or on a Unix server).
QString caminhoBancoAcesso(const ConfiguracaoAcesso& cfg);
// The connection text as Firebird's client takes it: the path, or host[/port]:path.
QString textoConexaoAcesso(const ConfiguracaoAcesso& cfg);

// Sets FIREBIRD_LOCK when needed (see above). Call before the first connection.
void preparaMotorEmbarcado();

struct FalhaConexao {
    bool erroBanco = false;  // the driver was there and the database refused or was not found
    QString texto;
};

// Opens a QIBASE connection named nomeConexao; on failure the connection is
// left closed (and registered) and falha says why.
QSqlDatabase abreConexaoAcesso(const ConfiguracaoAcesso& cfg, const QString& nomeConexao,
                               FalhaConexao* falha = nullptr);

// The start-up step: closes and opens the connection; on failure shows one of
// the two information boxes and returns false. Start-up goes on either way.
bool conectaControleUsuarios(QSqlDatabase& db, const ConfiguracaoAcesso& cfg, OperatorDialogs& dialogs);
QString mensagemFalhaConexao(const FalhaConexao& falha);

// Creates the database file (installer). The SENHA folder is created for a
// local file. A failure carries the engine's error text.
Sucesso criaBancoAcesso(const ConfiguracaoAcesso& cfg);

}  // namespace qx
