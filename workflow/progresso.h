#pragma once
// How a long run reports its progress and learns that the operator cancelled it. The run calls avanca() as
// it goes (often: implementations keep their own pace); false means stop now and leave nothing behind. The
// windows give one with a cancel button that keeps the window painting; plain code and tests give none or a
// double.

#include <QString>
#include <QtGlobal>

namespace qx {

class Progresso {
public:
    virtual ~Progresso() = default;
    // feitos of total steps (total < 0: not known); false when the run is to stop.
    virtual bool avanca(qint64 feitos, qint64 total) = 0;
    // What the run is doing now ("Lendo as pesagens...").
    virtual void etapa(const QString& texto) { (void)texto; }
};

// No one watching: the run always goes on.
class SemProgresso : public Progresso {
public:
    bool avanca(qint64, qint64) override { return true; }
};

// One shared watcher that never stops anything (it keeps no state): the default of a run's progress.
inline Progresso& semProgresso() {
    static SemProgresso nenhum;
    return nenhum;
}

}  // namespace qx
