#pragma once
// The fixture company (tests/support/empresa.hpp) in a temporary folder, and the
// data module set up on it with a scripted dialog double and a fixed clock
// (tests/support/moduloteste.h): the one set-up of every Qt test folder.
//
//   EmpresaTeste e;                              // the whole company in e.dados
//   EmpresaTeste e(EmpresaTeste::SoErp, "sis/FIRMA1");  // before the first start
//   e.escreveIni("[Balanca]\r\nModelo=7\r\n");   // Balanca.ini beside it (BDNome=e.dados)
//   QVERIFY(e.abre());                           // e.dm pointed at e.dados
//   TDM& dm = e.modulo();                        // or a module that reads e.ini itself
//   e.dialogs, e.clock                           // the module's double and fixed clock

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/empresa.hpp"
#include "tests/support/moduloteste.h"

struct EmpresaTeste : ModuloTeste<> {
    // Completa: every table with the company's rows. SoErp: the ERP's tables only, as a company is before
    // the system's first start. Vazia: an empty data directory.
    enum Conteudo { Completa, SoErp, Vazia };

    QTemporaryDir base;
    QString dados;  // the data directory: base, or the folder given under it
    QString ini;    // base/Balanca.ini once escreveIni has written it

    explicit EmpresaTeste(Conteudo conteudo = Completa, const QString& pasta = {}) {
        dados = pasta.isEmpty() ? base.path() : base.filePath(pasta);
        QDir().mkpath(dados);
        if (conteudo != Vazia) company::writeDbfs(dados.toStdString(), conteudo == SoErp);
    }

    // The module closes its tables before the folder goes.
    ~EmpresaTeste() { dm.reset(); }

    // A new data module (modulo()) pointed at the data directory; false when the connection fails.
    bool abre() { return bool(ModuloTeste::abre(dados)); }

    // Balanca.ini in the base folder with BDNome pointing at the data directory, then extra.
    const QString& escreveIni(const QString& extra = {}) {
        ini = base.filePath(QStringLiteral("Balanca.ini"));
        QFile f(ini);
        if (f.open(QIODevice::WriteOnly)) f.write(("[Apollo]\r\nBDNome=" + dados + "\r\n" + extra).toUtf8());
        return ini;
    }
};
