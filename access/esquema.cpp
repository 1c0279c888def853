/*
 * Holds the DDL of the four access-control tables and their two indexes, and creates or upgrades
 * them on an open connection. Table names are compared with db.tables() without regard to case, so
 * existing tables are skipped. criaTabelasAcesso records which tables it created, so each index is
 * made only along with its table. garanteColunaPid and garanteTabelaSenhaTemporaria add later
 * schema pieces to a database that lacks them. Each failure returns the table name together with
 * the driver's error text.
 */
#include "access/esquema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qx {

namespace {

// nome is the upper-case name the engine reports for an unquoted identifier. It is used for
// existence checks and in failure messages.
struct Tabela {
    const char* nome;
    const char* ddl;
};

// Tables are created in this order, and tabelasAcesso lists them in the same order.
constexpr Tabela kTabelas[] = {
    {"UCTABUSERS",
     "CREATE TABLE UCTabUsers ("
     " UCIdUser INTEGER NOT NULL PRIMARY KEY,"
     " UCUserName VARCHAR(60) NOT NULL,"
     " UCLogin VARCHAR(60),"
     " UCPassword VARCHAR(250),"
     " UCEmail VARCHAR(150),"
     " UCPrivileged SMALLINT DEFAULT 0,"
     " UCTypeRec CHAR(1) DEFAULT 'U' NOT NULL,"
     " UCProfile INTEGER DEFAULT 0,"
     " UCKey VARCHAR(250),"
     " UCPASSEXPIRED SMALLINT DEFAULT 0,"
     " UCUserExpired SMALLINT DEFAULT 0,"
     " UCUserDaysSun INTEGER DEFAULT 0,"
     " UCInative SMALLINT DEFAULT 0)"},
    {"UCTABRIGHTS",
     "CREATE TABLE UCTabRights ("
     " UCIdUser INTEGER NOT NULL,"
     " UCModule VARCHAR(50) NOT NULL,"
     " UCCompName VARCHAR(100) NOT NULL,"
     " UCFormName VARCHAR(100) NOT NULL,"
     " UCKey VARCHAR(250))"},
    {"UCTABUSERSLOGGED",
     "CREATE TABLE UCTabUsersLogged ("
     " UCIdLogon VARCHAR(38) NOT NULL PRIMARY KEY,"
     " UCIdUser INTEGER NOT NULL,"
     " UCApplicationId VARCHAR(50),"
     " UCMachineName VARCHAR(100),"
     " UCData TIMESTAMP,"
     " UCPid INTEGER)"},
    {"UCLOG",
     "CREATE TABLE UCLog ("
     " UCIdUser INTEGER,"
     " UCApplicationId VARCHAR(50),"
     " UCMsg VARCHAR(250),"
     " UCData TIMESTAMP,"
     " UCNivel SMALLINT)"},
};

// Index 0 belongs to UCTabRights and index 1 to UCLog. criaTabelasAcesso refers to them by
// position, so a new entry needs matching code there.
constexpr const char* kIndices[] = {
    "CREATE INDEX UCTabRights_User ON UCTabRights (UCIdUser, UCModule)",
    "CREATE INDEX UCLog_Data ON UCLog (UCData)",
};

}  // namespace

QStringList tabelasAcesso() {
    QStringList out;
    for (const Tabela& t : kTabelas) out << QLatin1String(t.nome);
    return out;
}

bool tabelasAcessoExistem(const QSqlDatabase& db) {
    const QStringList existentes = db.tables();
    for (const Tabela& t : kTabelas)
        if (!existentes.contains(QLatin1String(t.nome), Qt::CaseInsensitive)) return false;
    return true;
}

Sucesso garanteColunaPid(QSqlDatabase& db) {
    // db.record lists the table's columns; when UCPID is already there the call does nothing, so
    // it can be repeated.
    if (db.record(QStringLiteral("UCTABUSERSLOGGED")).contains(QStringLiteral("UCPID"))) return {};
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("ALTER TABLE UCTabUsersLogged ADD UCPid INTEGER"))) return {};
    return Falha::em(QStringLiteral("UCTABUSERSLOGGED"), q.lastError().text());
}

Sucesso garanteTabelaSenhaTemporaria(QSqlDatabase& db) {
    // The table is created only when missing, so repeated calls do nothing after the first.
    if (db.tables().contains(QStringLiteral("UCTABSENHATEMP"), Qt::CaseInsensitive)) return {};
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("CREATE TABLE UCTabSenhaTemp ("
                              " UCIdUser INTEGER NOT NULL PRIMARY KEY,"
                              " UCHash VARCHAR(250) NOT NULL,"
                              " UCValidade TIMESTAMP NOT NULL)")))
        return {};
    return Falha::em(QStringLiteral("UCTABSENHATEMP"), q.lastError().text());
}

Sucesso criaTabelasAcesso(QSqlDatabase& db) {
    const QStringList existentes = db.tables();
    bool criouDireitos = false, criouLog = false;
    for (const Tabela& t : kTabelas) {
        // Existing tables are left as they are, even if their columns differ from the DDL here.
        if (existentes.contains(QLatin1String(t.nome), Qt::CaseInsensitive)) continue;
        QSqlQuery q(db);
        // Stops at the first CREATE TABLE that fails; tables made before it remain.
        if (!q.exec(QLatin1String(t.ddl))) return Falha::em(QLatin1String(t.nome), q.lastError().text());
        // An index is made only in the run that created its table, so a rerun on a complete
        // database issues no CREATE INDEX.
        criouDireitos |= qstrcmp(t.nome, "UCTABRIGHTS") == 0;
        criouLog |= qstrcmp(t.nome, "UCLOG") == 0;
    }
    QSqlQuery q(db);
    if (criouDireitos && !q.exec(QLatin1String(kIndices[0])))
        return Falha::em(QStringLiteral("UCTABRIGHTS"), q.lastError().text());
    if (criouLog && !q.exec(QLatin1String(kIndices[1])))
        return Falha::em(QStringLiteral("UCLOG"), q.lastError().text());
    return {};
}

}  // namespace qx
