// A station for the save's multi-process tests: a real process running the same save code.
//   workflow_gravacaoestacao segura DATADIR TABELA         opens the table exclusively, says "pronto",
//                                                          holds it until stdin closes
//   workflow_gravacaoestacao grava DATADIR DIARIO CENARIO ETAPA
//        completes ticket 000050 of plate KLM-4567 (already queued) with the journal DIARIO and stops
//        itself with SIGKILL right after the step ETAPA (0 Iniciada .. 5 FilaExcluida) was written.
//        CENARIO: "carga" (silo 1 of lot 000042 decreased) or "ticket" (a receivable).
#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <iostream>
#include <string>

#include "tests/support/moduloteste.h"
#include "workflow/acoespesagem.h"
#include "workflow/diariogravacao.h"
#include "workflow/gravacao.h"

namespace {

void diz(const QString& linha) { std::cout << linha.toStdString() << std::endl; }

int segura(const QString& dados, const QString& tabela) {
    qx::DbfTable t(tabela + QStringLiteral(".DBF"));
    t.setDirectory(dados);
    t.setExclusive(true);
    if (auto r = t.open(); !r) {
        diz("erro " + r.erro());
        return 1;
    }
    diz(QStringLiteral("pronto"));
    std::string linha;
    std::getline(std::cin, linha);
    return 0;
}

int grava(const QString& dados, const QString& arquivoDiario, const QString& cenario, int etapa) {
    ModuloTeste<> m;
    m.clock.set(QDateTime(QDate(2024, 3, 15), QTime(10, 40)));
    if (auto r = m.abre(dados); !r) {
        diz("erro " + r.erro());
        return 1;
    }
    qx::TDM& dm = *m.dm;
    const qx::ScriptedDialogs& dialogs = m.dialogs;
    const qx::FixedClock& clock = m.clock;
    const bool ticket = cenario == QLatin1String("ticket");
    dm.FilaPesagem = true;
    dm.ControleSilo = !ticket;
    dm.BalancaNF = ticket;
    dm.setUsuarioLogado(QStringLiteral("ADMIN"));
    qx::AcoesPesagem acoes;
    qx::DiarioGravacao diario(arquivoDiario);
    qx::GravacaoPesagem g(dm, acoes, &diario);
    g.config.loteAtual = QStringLiteral("000042");
    g.aposEtapa = [etapa](qx::EtapaGravacao e) {
        if (int(e) == etapa) ::raise(SIGKILL);
    };
    qx::FormularioGravacao f;
    f.tipo = ticket ? 4 : 0;
    f.forma = qx::FormaPesagem::Manual;
    f.tara = 15000;
    f.bruto = 40000;
    f.data = clock.now().date();
    f.numeroTicket = QStringLiteral("000050");
    f.placa = QStringLiteral("KLM-4567");
    f.ufPlaca = QStringLiteral("SP");
    f.produto = QStringLiteral("1");
    f.cliente = QStringLiteral("12");
    f.silo = QStringLiteral("1");
    f.siloVisivel = !ticket;
    f.vencimento = f.data.addDays(30);
    f.receberHabilitado = ticket;
    f.valorUnitario = 80;
    f.quantidade = 1;
    f.valorTitulo = 2000;
    const auto d = g.btnGravarClick(f);
    diz(QStringLiteral("gravado ") + d.ticket + QStringLiteral(" ") + dialogs.texts().join(QLatin1Char('|')));
    return d.ticket.isEmpty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 4 && a[1] == QLatin1String("segura")) return segura(a[2], a[3]);
    if (a.size() == 6 && a[1] == QLatin1String("grava")) return grava(a[2], a[3], a[4], a[5].toInt());
    std::cerr << "uso: segura DATADIR TABELA | grava DATADIR DIARIO CENARIO ETAPA\n";
    return 2;
}
