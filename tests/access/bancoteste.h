#pragma once
// A real access-control database on the embedded engine in a temporary folder.

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

#include "access/conexaoacesso.h"
#include "access/configuracaoacesso.h"
#include "access/instalacao.h"
#include "access/usercontrol.h"
#include "data/seams/clock.h"

// What preparing the support account gave: "SenhaDoDia", "Criado", or the failure's message.
inline QString suporte(qx::UserControl& uc) {
    const auto r = uc.preparaSuporte();
    if (!r) return r.erro();
    return *r == qx::UserControl::Suporte::Criado ? QStringLiteral("Criado") : QStringLiteral("SenhaDoDia");
}

struct BancoTeste {
    QTemporaryDir dir;
    qx::ConfiguracaoAcesso cfg;
    QString nome = QStringLiteral("teste_") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db;
    QString erro;

    // The lock directory must be set before the client library's first use.
    static void preparaLocks() {
        static QTemporaryDir locks;
        if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
            qputenv("FIREBIRD_LOCK", QFile::encodeName(locks.path()));
    }

    explicit BancoTeste(const qx::Clock& clock, bool demo = false) {
        preparaLocks();
        cfg = qx::configuracaoAcessoPadrao();
        cfg.diretorio = dir.path() + QStringLiteral("/sis");
        cfg.usuario = QStringLiteral("SYSDBA");
        qx::OpcoesInstalacao op;
        op.demo = demo;
        op.senhaAdmin = QStringLiteral("admin-demo");
        op.senhaOperador = QStringLiteral("oper-demo");
        if (const auto instalado = qx::instalaAcesso(cfg, op, clock); !instalado) {
            erro = instalado.erro();
            return;
        }
        qx::FalhaConexao falha;
        db = qx::abreConexaoAcesso(cfg, nome, &falha);
        if (!db.isOpen()) erro = falha.texto;
    }
    ~BancoTeste() {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
    }
    bool ok() const { return db.isOpen(); }
};
