#pragma once
// The fixture company (tests/support/empresa.hpp) in a temporary folder, and the
// data module set up on it with a scripted dialog double and a fixed clock: the
// one set-up of every Qt test folder.
//
//   EmpresaTeste e;                              // the whole company in e.dados
//   EmpresaTeste e(EmpresaTeste::SoErp, "sis/FIRMA1");  // before the first start
//   e.escreveIni("[Balanca]\r\nModelo=7\r\n");   // Balanca.ini beside it (BDNome=e.dados)
//   QVERIFY(e.abre());                           // e.dm pointed at e.dados
//   TDM& dm = e.modulo();                        // or a module that reads e.ini itself

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "data/seams/clock.h"
#include "data/tdm.h"
#include "tests/support/empresa.hpp"
// GCC 12 sees a false "may be used uninitialized" in the double's input queue.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "data/seams/scripteddialogs.h"
#pragma GCC diagnostic pop

struct EmpresaTeste {
    // Completa: every table with the company's rows. SoErp: the ERP's tables only, as a company is before
    // the system's first start. Vazia: an empty data directory.
    enum Conteudo { Completa, SoErp, Vazia };

    QTemporaryDir base;
    QString dados;  // the data directory: base, or the folder given under it
    QString ini;    // base/Balanca.ini once escreveIni has written it
    qx::ScriptedDialogs dialogs;
    qx::FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};  // company::kToday
    std::unique_ptr<qx::TDM> dm;

    explicit EmpresaTeste(Conteudo conteudo = Completa, const QString& pasta = {}) {
        dados = pasta.isEmpty() ? base.path() : base.filePath(pasta);
        QDir().mkpath(dados);
        if (conteudo != Vazia) company::writeDbfs(dados.toStdString(), conteudo == SoErp);
    }

    // A new data module on the dialogs and clock above, pointed nowhere yet: for the steps that find the
    // data directory themselves (the settings file, the start-up). Any earlier one is gone first.
    qx::TDM& modulo() {
        dm.reset();
        dm = std::make_unique<qx::TDM>(dialogs, clock);
        return *dm;
    }

    // A new data module (modulo()) pointed at the data directory; false when the connection fails.
    bool abre() {
        modulo().DiretorioDados = dados;
        return bool(dm->apontaDiretorioDados());
    }

    // Balanca.ini in the base folder with BDNome pointing at the data directory, then extra.
    const QString& escreveIni(const QString& extra = {}) {
        ini = base.filePath(QStringLiteral("Balanca.ini"));
        QFile f(ini);
        if (f.open(QIODevice::WriteOnly)) f.write(("[Apollo]\r\nBDNome=" + dados + "\r\n" + extra).toUtf8());
        return ini;
    }
};
