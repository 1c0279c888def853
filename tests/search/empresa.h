#pragma once
// The fixture company with the data module, and the search context over it.

#include <QtTest>

#include "search/listagrid.h"
#include "search/perfispesquisa.h"
#include "search/tfrmpesquisageral.h"
#include "tests/support/empresateste.h"

struct Empresa : EmpresaTeste {
    explicit Empresa(bool escreve = true) : EmpresaTeste(escreve ? Completa : Vazia) {}
    qx::ContextoPesquisa contexto(const QString& filtroGrid = {}) {
        qx::ContextoPesquisa ctx;
        ctx.dialogs = &dialogs;
        ctx.db = dm->AdsConnection1();
        ctx.diretorioDados = dados;
        ctx.filtroGrid = filtroGrid;
        ctx.tamItem = 5;
        return ctx;
    }
};

// Waits until a general search window has set itself up after showing: the current cell on the focused
// column.
inline void esperaMontagem(TfrmPesquisaGeral* janela, int colunaFoco) {
    QTRY_COMPARE_WITH_TIMEOUT(janela->grade()->currentIndex().column(), colunaFoco, 5000);
}
