#pragma once
// The data module of a test or of a test's helper program: a dialog double, a clock and the module made on
// them, pointed at a data directory. EmpresaTeste (empresateste.h) builds on it with the fixture company; a
// test on a folder of its own (the demo company) or a helper program started on a directory uses it alone.
//
//   ModuloTeste<> m;                        // fixed clock at the fixture company's today (m.clock.set moves
//   it) m.usaRelogioReal();                     // or the computer's clock, for a folder a program dated
//   itself if (auto r = m.abre(pasta); !r) ...     // m.dm pointed at pasta; the failure names the folder
//   TDM& dm = m.modulo();                   // or a module pointed nowhere yet
//   ModuloTeste<SempreEspera> h;            // a helper's own dialog double (derived from ScriptedDialogs)

#include <QDateTime>
#include <QString>
#include <memory>

#include "data/resultado.h"
#include "data/seams/clock.h"
#include "data/tdm.h"
// GCC 12 sees a false "may be used uninitialized" in the double's input queue.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "data/seams/scripteddialogs.h"
#pragma GCC diagnostic pop

template <class Dialogos = qx::ScriptedDialogs>
struct ModuloTeste {
    Dialogos dialogs;
    qx::FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};  // company::kToday
    std::unique_ptr<qx::TDM> dm;

    ModuloTeste() = default;
    ModuloTeste(const ModuloTeste&) = delete;  // the module holds the dialogs and the clock by reference
    ModuloTeste& operator=(const ModuloTeste&) = delete;

    // The computer's clock instead of the fixed one, for the modules made from now on.
    void usaRelogioReal() { m_relogio = &m_relogioReal; }

    // A new data module on the dialogs and the clock, pointed nowhere yet: for the steps that find the data
    // directory themselves (the settings file, the start-up). Any earlier one is gone first.
    qx::TDM& modulo() {
        dm.reset();
        dm = std::make_unique<qx::TDM>(dialogs, *m_relogio);
        return *dm;
    }

    // A new data module (modulo()) pointed at the data directory.
    qx::Sucesso abre(const QString& dados) {
        modulo().DiretorioDados = dados;
        return dm->apontaDiretorioDados();
    }

private:
    qx::Clock m_relogioReal;
    const qx::Clock* m_relogio = &clock;
};
