#pragma once
// A fixture company of DBF files in a temporary directory, with the data module pointed at it.

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "data/seams/scripteddialogs.h"
#pragma GCC diagnostic pop
#include "data/seams/clock.h"
#include "data/tdm.h"
#include "search/perfispesquisa.h"
#include "tests/sqlbridge/company_builder.hpp"

struct Empresa {
    QTemporaryDir dir;
    qx::ScriptedDialogs dialogs;
    qx::FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    std::unique_ptr<qx::TDM> dm;

    explicit Empresa(bool escreve = true) {
        if (escreve) company::writeDbfs(dir.path().toStdString());
    }
    void abre() {
        dm = std::make_unique<qx::TDM>(dialogs, clock);
        dm->DiretorioDados = dir.path();
        dm->apontaDiretorioDados();
    }
    qx::ContextoPesquisa contexto(const QString& filtroGrid = {}) {
        qx::ContextoPesquisa ctx;
        ctx.dialogs = &dialogs;
        ctx.db = dm->AdsConnection1();
        ctx.diretorioDados = dir.path();
        ctx.filtroGrid = filtroGrid;
        ctx.tamItem = 5;
        return ctx;
    }
};
