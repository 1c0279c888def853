// Helper process of the counter test: hands out N ticket numbers from the
// SICHAVES.DBF of a data directory and prints one per line. Usage:
// data_contador_helper <data directory> <count>
#include <QCoreApplication>
#include <QTextStream>
#include <QThread>
#include <random>

#include "tests/support/moduloteste.h"

namespace {

// The operator who always waits: every timed message ends by itself, after
// a pause far shorter than the message's seconds. The pause varies so that
// the processes do not retry in step, and is long enough that retries (each
// an open of the table: on a network share a round trip that also makes the
// holder's computer give up its caching of the file) leave the holder time
// to finish.
class SempreEspera : public qx::ScriptedDialogs {
public:
    int esperas = 0;
    qx::MsgButton mensagemTempo(int, const QString&, const QString&, bool) override {
        ++esperas;
        QThread::usleep(5000 + m_jitter() % 20000);
        return qx::BtnOk;
    }

private:
    std::minstd_rand m_jitter{std::random_device{}()};
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    ModuloTeste<SempreEspera> m;
    m.usaRelogioReal();
    if (const qx::Sucesso conexao = m.abre(QString::fromLocal8Bit(argv[1])); !conexao) {
        QTextStream(stderr) << conexao.erro() << "\n";
        return 3;
    }
    const int n = QString::fromLocal8Bit(argv[2]).toInt();
    QTextStream out(stdout);
    for (int i = 0; i < n; ++i)
        out << m.dm->incrementaSICHAVES(QStringLiteral("U_PESAG"), true, 6, 999999) << Qt::endl;
    out.flush();
    QTextStream(stderr) << "esperas " << m.dialogs.esperas << "\n";
    return 0;
}
