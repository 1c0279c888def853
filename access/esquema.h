#pragma once
// The four tables of the access control, created by the installer when the
// database is new. Unquoted names: Firebird keeps them upper-cased, so
// UCTabUsers and UCTABUSERS are the same table.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qx {

QStringList tabelasAcesso();  // "UCTABUSERS", "UCTABRIGHTS", "UCTABUSERSLOGGED", "UCLOG"
bool tabelasAcessoExistem(const QSqlDatabase& db);
// Creates every missing table; false with the engine's text on a failure.
bool criaTabelasAcesso(QSqlDatabase& db, QString* erro = nullptr);
// The signed-in list's process id column, added to a database made before it existed.
bool garanteColunaPid(QSqlDatabase& db, QString* erro = nullptr);
// The table of one-time passwords (UCTabSenhaTemp: user, hash, valid until), created on first use.
bool garanteTabelaSenhaTemporaria(QSqlDatabase& db, QString* erro = nullptr);

}  // namespace qx
