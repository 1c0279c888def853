#pragma once
// The four tables of the access control, created by the installer when the
// database is new. Unquoted names: Firebird keeps them upper-cased, so
// UCTabUsers and UCTABUSERS are the same table.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "data/resultado.h"

namespace qx {

QStringList tabelasAcesso();  // "UCTABUSERS", "UCTABRIGHTS", "UCTABUSERSLOGGED", "UCLOG"
bool tabelasAcessoExistem(const QSqlDatabase& db);
// Creates every missing table; a failure carries the engine's text.
Sucesso criaTabelasAcesso(QSqlDatabase& db);
// The signed-in list's process id column, added to a database made before it existed.
Sucesso garanteColunaPid(QSqlDatabase& db);
// The table of one-time passwords (UCTabSenhaTemp: user, hash, valid until), created on first use.
Sucesso garanteTabelaSenhaTemporaria(QSqlDatabase& db);

}  // namespace qx
