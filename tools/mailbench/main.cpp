// Benchmark of the ticket e-mail: sends tickets (PDF written by QPdfWriter each time) to a real SMTP server
// on loopback in each secure mode, through the same path as the ticket window, with the real wait window,
// and prints the time per ticket and the longest pause of the window's thread meanwhile.
//
//   qxmailbench [--envios N]        (default 10 per mode)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "data/seams/clock.h"
#include "data/tdm.h"
#include "mail/emailticket.h"
#include "tests/mail/smtpteste.h"
#include "ui/qtoperatordialogs.h"

namespace {

// The real wait window; the boxes answer by themselves so that the loop can go on.
class Operador : public qx::QtOperatorDialogs {
public:
    QStringList caixas;
    qx::MsgButton messageBox(const QString& text, qx::MsgKind, qx::MsgButtons) override {
        caixas << text;
        return qx::BtnOk;
    }
};

double cpuDaThread() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Figuras {
    std::vector<double> ms;
    qint64 maiorPausa = 0;
    double maiorOcupacao = 0;   // CPU time of the window thread between two ticks, ms: the pause without
                                // what other processes of a busy machine take from it
    qint64 pausaPrimeiro = -1;  // the process's first ticket (fonts loaded for the first PDF), apart
};

Figuras mede(const QString& modo, int ssl, int tls, int envios, const smtpteste::Certificados& certs,
             const QString& pastaPdf, bool primeiro) {
    Figuras f;
    smtpteste::Servidor s;
    const QString erro =
        s.inicia(modo, &certs, QStringLiteral("servidor"),
                 ssl ? QStringLiteral("balanca@qx.com.br") : QString(), QStringLiteral("senha"));
    if (!erro.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return f;
    }
    Operador op;
    qx::Clock relogio;
    qx::TDM dm(op, relogio);
    dm.SmtpHost = QStringLiteral("127.0.0.1");
    dm.SmtpPorta = s.porta;
    dm.SmtpLogin = dm.DadosSisEmail = QStringLiteral("balanca@qx.com.br");
    dm.SmtpSenha = QStringLiteral("senha");
    dm.SmtpSSL = ssl;
    dm.SmtpTLS = tls;
    dm.SmtpArquivoCA = certs.ca();
    dm.DiretorioPDF = pastaPdf;
    dm.DadosSisEmpresa = QStringLiteral("MINERAÇÃO SUL");
    qx::EmailTicket email(dm, op, [](const QString& arquivo) {
        smtpteste::escrevePdf(arquivo, QStringLiteral("Ticket de pesagem 000123 - peso líquido 31.250 kg"));
    });
    email.setTicket({QStringLiteral("000123"), QStringLiteral("ABC1D23"), QStringLiteral("JOÃO DA SILVA")});

    // The window's thread is watched by a fast timer: the longest gap between two of its ticks.
    QElapsedTimer relogioPausa;
    qint64 ultimo = 0;
    QTimer vigia;
    vigia.setTimerType(Qt::PreciseTimer);
    vigia.setInterval(1);
    double ultimaCpu = cpuDaThread();
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        const qint64 agora = relogioPausa.elapsed();
        const double cpu = cpuDaThread();
        f.maiorPausa = std::max(f.maiorPausa, agora - ultimo);
        f.maiorOcupacao = std::max(f.maiorOcupacao, cpu - ultimaCpu);
        ultimo = agora;
        ultimaCpu = cpu;
    });
    for (int i = primeiro ? -1 : 0; i < envios; ++i) {
        QElapsedTimer t;
        t.start();
        relogioPausa.start();
        ultimo = 0;
        ultimaCpu = cpuDaThread();
        vigia.start();
        const bool ok = email.EnviaEmailTicket(QStringLiteral("compras@acme.com.br;"));
        vigia.stop();
        if (i < 0) {
            f.pausaPrimeiro = std::exchange(f.maiorPausa, 0);
            f.maiorOcupacao = 0;
            continue;
        }
        f.ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!ok) std::fprintf(stderr, "%s: %s\n", qPrintable(modo), qPrintable(op.caixas.join(" | ")));
    }
    if (!s.espera(envios + (primeiro ? 1 : 0), 10000))
        std::fprintf(stderr, "%s: not every message arrived\n", qPrintable(modo));
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int envios = 10;
    const QStringList args = app.arguments();
    if (const auto i = args.indexOf(QStringLiteral("--envios")); i > 0 && i + 1 < args.size())
        envios = std::max(1, args[i + 1].toInt());
    smtpteste::Certificados certs;
    if (const QString erro = certs.cria(); !erro.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    QTemporaryDir pastaPdf;
    std::printf("%-10s %8s %10s %10s %10s %16s %15s\n", "mode", "tickets", "median_ms", "max_ms", "target_ms",
                "ui_max_pause_ms", "ui_max_busy_ms");
    int falhas = 0;
    const struct {
        const char* nome;
        int ssl, tls;
    } modos[] = {{"plain", 0, 0}, {"starttls", 4, 1}, {"tls", 4, 2}};
    for (const auto& m : modos) {
        Figuras f =
            mede(QString::fromLatin1(m.nome), m.ssl, m.tls, envios, certs, pastaPdf.path(), &m == modos);
        if (f.pausaPrimeiro >= 0)
            std::printf("first ticket of the process (not counted): window thread pause %lld ms\n",
                        static_cast<long long>(f.pausaPrimeiro));
        if (f.ms.empty()) return 1;
        std::sort(f.ms.begin(), f.ms.end());
        const double mediana = f.ms[f.ms.size() / 2], maximo = f.ms.back();
        std::printf("%-10s %8zu %10.1f %10.1f %10d %16lld %15.1f\n", m.nome, f.ms.size(), mediana, maximo,
                    500, static_cast<long long>(f.maiorPausa), f.maiorOcupacao);
        falhas += mediana >= 500 || f.maiorOcupacao >= 50;
    }
    double carga[3] = {};
    getloadavg(carga, 3);
    std::printf(
        "targets: median ticket < 500 ms including its PDF; window thread busy < 50 ms at a stretch: %s "
        "(load average %.1f; on a busy machine max_ms and ui_max_pause_ms include time taken by other "
        "processes)\n",
        falhas ? "MISSED" : "met", carga[0]);
    return 0;
}
