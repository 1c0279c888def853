/*
 * Builds a throwaway company for the start-up tests: inside a temporary directory it creates
 * sis/FIRMA1 with an ITEM.DBF holding one item and a DADOSSIS.DBF holding one company record, then
 * writes Balanca.ini at the top of that directory with [Apollo] BDNome pointing at the company
 * folder. Everything is built in the constructor, and the temporary directory removes every file
 * when the object is destroyed.
 */
#pragma once
// A small company for the start-up tests: <tmp>/sis/FIRMA1 with the ERP's company record and item table,
// and a Balanca.ini beside it that points at it.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/xbasetest.h"
#include "xbase/table.hpp"

struct EmpresaTeste {
    QTemporaryDir base;
    QString dados;  // .../sis/FIRMA1
    QString ini;    // .../Balanca.ini

    explicit EmpresaTeste(const QString& extraIni = {}) {
        QDir(base.path()).mkpath(QStringLiteral("sis/FIRMA1"));
        dados = base.filePath(QStringLiteral("sis/FIRMA1"));
        {
            // The braces end the item table object's life at the block's close, before the company
            // table is created.
            auto item = xbase::Table::create(QDir(dados).filePath("ITEM.DBF").toStdString(),
                                             {{"CODITEM", 'C', 5, 0}, {"DESCRICAO", 'C', 50, 0}});
            item->append();
            // The code is padded to the field's 5 characters, four spaces then "1", the same width
            // that TAM_ITEM records below.
            item->putText("CODITEM", "    1");
            item->putText("DESCRICAO", "CAL VIRGEM");
            item->post();
        }
        auto t = xbase::Table::create(QDir(dados).filePath("DADOSSIS.DBF").toStdString(),
                                      xbasetest::camposDadosSis());
        t->append();
        t->putText("EMPRESA", "CAL DO VALE LTDA");
        t->putText("END", "ROD MG-050 KM 12");
        t->putText("NUMERO", "S/N");
        t->putText("COMPL", "GALPAO 2");
        t->putText("BAIRRO", "DISTRITO INDUSTRIAL");
        t->putText("CIDADE", "ARCOS");
        t->putText("UF", "MG");
        t->putText("TELEFONE", "(37)3351-0000");
        t->putText("CGC", "12345678000190");
        t->putText("TAM_ITEM", "5");
        t->post();
        // Releases the company table before Balanca.ini is written, so the object no longer exists
        // when construction ends.
        t.reset();
        ini = base.filePath(QStringLiteral("Balanca.ini"));
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        // The caller's extra text follows the [Apollo] section unchanged, so it can add whole
        // sections; lines end in CRLF.
        f.write(("[Apollo]\r\nBDNome=" + dados + "\r\n" + extraIni).toUtf8());
    }
};
