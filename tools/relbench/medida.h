#pragma once
// What the report benchmarks share: the preview shown without its modal loop and measured until its first
// page is painted, the median of runs, the process's peak memory, the time of one call.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/tdm.h"
#include "reports/ui/previarelatorio.h"

namespace bench {

// The report windows' preview, shown without its modal loop: done when its first page has been painted.
struct VisualizacaoMedida : qx::rel::SaidaPrevia {
    int paginas = 0;
    void visualiza(const qx::rel::Relatorio& r) override {
        qx::rel::PreviaRelatorio dlg(r);
        dlg.show();
        QElapsedTimer limite;
        limite.start();
        while (!(dlg.windowHandle() && dlg.windowHandle()->isExposed()) && limite.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        dlg.repaint();
        paginas = dlg.paginas();
    }
};

inline double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline long picoKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The command line "DIR [--vezes N]" and the data module pointed at DIR, a company made by qxbench-rel-gera.
// False (after saying why) when it cannot be used.
inline bool abreEmpresa(const QStringList& args, const char* programa, qx::TDM& dm, int& vezes) {
    QString dir;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--vezes") && i + 1 < args.size())
            vezes = std::max(1, args[++i].toInt());
        else
            dir = args[i];
    }
    if (dir.isEmpty() || !QFile::exists(dir + QStringLiteral("/READY"))) {
        std::fprintf(stderr, "uso: %s DIR [--vezes N]   (DIR gerada por qxbench-rel-gera)\n", programa);
        return false;
    }
    dm.DiretorioDados = dir;
    if (!dm.apontaDiretorioDados() || !dm.leDadosSis()) {
        std::fprintf(stderr, "não foi possível abrir %s\n", qPrintable(dir));
        return false;
    }
    return true;
}

template <class F>
double mede(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace bench
