// The weight service on loopback (a free high port, not 666): echo to every
// client, the "-1" rule, blank messages, messages without a ticket window,
// and a figure for 10 clients x 1,000 messages.
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include "data/seams/scripteddialogs.h"
#include "painelfalso.h"
#include "scale/dispositivosbalanca.h"
#include "scale/protocolos.h"
#include "workflow/balancapesagem.h"

using namespace qx;

namespace {

ScaleSettings socketCom(const QString& modelo) {
    ScaleSettings s;
    s.Modelo = modeloBalancaDe(modelo);
    s.PesagemAut = FormaPesagem::Socket;
    s.PortaSocket = 0;  // any free port
    return s;
}

// The ticket window's weight road on the given settings, with a fake window and dialogs.
struct Estrada {
    DispositivosBalanca disp;
    PainelFalso painel;
    ScriptedDialogs dialogs;
    BalancaPesagem road{disp, painel, painel, dialogs};
    explicit Estrada(const ScaleSettings& s) { disp.setSettings(s); }
};

std::unique_ptr<QTcpSocket> conecta(quint16 porta) {
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress::LocalHost, porta);
    if (!s->waitForConnected(3000)) return nullptr;
    return s;
}

QByteArray recebe(QTcpSocket& s, int tamanho, int ms = 3000) {
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (out.size() < tamanho && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        out += s.readAll();
        if (out.size() < tamanho) s.waitForReadyRead(10);
    }
    return out;
}

}  // namespace

class TestServidor : public QObject {
    Q_OBJECT
private slots:
    void ecoATodosEPeso() {
        Estrada e(socketCom("0"));
        auto& [disp, painel, dialogs, road] = e;
        road.FormCreate();
        road.FormActivate();
        QVERIFY(disp.S_Server().ativo());
        road.ConectaBalanca();
        QCOMPARE(painel.item, int(SelSocket));
        const quint16 porta = disp.S_Server().porta();
        auto a = conecta(porta);
        auto b = conecta(porta);
        QVERIFY(a && b);
        QTRY_COMPARE(disp.S_Server().clientes(), 2);

        a->write("12 340 kg");
        QCOMPARE(recebe(*a, 9), QByteArray("12 340 kg"));
        QCOMPARE(recebe(*b, 9), QByteArray("12 340 kg"));
        QCOMPARE(painel.peso, QStringLiteral("12340"));

        b->write("   ");
        QCOMPARE(recebe(*a, 3), QByteArray("   "));
        QCOMPARE(recebe(*b, 3), QByteArray("   "));  // the sender gets its own echo too
        QCOMPARE(painel.peso, QStringLiteral("0"));

        // " -1 " with model 0 shows 1.
        a->write(" -1 ");
        QCOMPARE(recebe(*b, 4), QByteArray(" -1 "));
        QCOMPARE(recebe(*a, 4), QByteArray(" -1 "));
        QCOMPARE(painel.peso, QStringLiteral("1"));

        // With the selector on "Automática": echoed, not shown.
        painel.item = SelAutomatica;
        a->write("777");
        QCOMPARE(recebe(*b, 3), QByteArray("777"));
        QCOMPARE(painel.peso, QStringLiteral("1"));

        // A client that vanishes is dropped; the others still get echoes.
        a->abort();
        a.reset();
        QTRY_COMPARE(disp.S_Server().clientes(), 1);
        b->write("5");
        QCOMPARE(recebe(*b, 1), QByteArray("5"));

        // Closing the window in the socket form closes the service and its connections.
        road.FormClose();
        QVERIFY(!disp.S_Server().ativo());
        QTRY_VERIFY(b->state() != QAbstractSocket::ConnectedState || b->waitForDisconnected(100));
    }

    void menosUmComModelo5() {
        Estrada e(socketCom("5"));
        auto& [disp, painel, dialogs, road] = e;
        road.FormCreate();
        road.ConectaBalanca();
        auto a = conecta(disp.S_Server().porta());
        QVERIFY(a);
        painel.peso = QStringLiteral("100");
        a->write(" -1 ");
        QCOMPARE(recebe(*a, 4, 500), QByteArray());  // neither shown nor echoed
        QCOMPARE(painel.peso, QStringLiteral("100"));
    }

    void semJanela() {
        DispositivosBalanca disp;
        disp.setSettings(socketCom("5"));
        QVERIFY(disp.S_Server().ativa(0));
        auto a = conecta(disp.S_Server().porta());
        QVERIFY(a);
        a->write(" -1 ");  // no window: nothing shown, still echoed
        QCOMPARE(recebe(*a, 4), QByteArray(" -1 "));
    }

    void falhaAoEscutarRelatadaUmaVez() {
        QTcpServer ocupado;
        QVERIFY(ocupado.listen(QHostAddress::Any, 0));
        ScaleSettings s = socketCom("0");
        s.PortaSocket = ocupado.serverPort();
        Estrada e(s);
        auto& [disp, painel, dialogs, road] = e;
        road.FormCreate();
        road.FormActivate();
        road.FormActivate();
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QVERIFY(dialogs.shown[0].text.startsWith(
            QStringLiteral("Não foi possível ativar o serviço de peso na porta")));
        road.ConectaBalanca();  // swallowed there
        QCOMPARE(dialogs.shown.size(), size_t(1));
    }

    void dezClientesMilMensagens() {
        Estrada e(socketCom("0"));
        auto& [disp, painel, dialogs, road] = e;
        road.FormCreate();
        road.ConectaBalanca();
        const quint16 porta = disp.S_Server().porta();
        std::vector<std::unique_ptr<QTcpSocket>> clientes;
        for (int i = 0; i < 10; ++i) {
            clientes.push_back(conecta(porta));
            QVERIFY(clientes.back());
        }
        QTRY_COMPARE(disp.S_Server().clientes(), 10);
        QElapsedTimer t;
        t.start();
        qint64 enviados = 0;
        for (int m = 0; m < 1000; ++m) {
            for (auto& c : clientes) {
                const QByteArray msg = QByteArray::number(10000 + m) + ';';
                c->write(msg);
                enviados += msg.size();
            }
            QCoreApplication::processEvents();
        }
        // Every client receives every byte sent by all ten.
        for (auto& c : clientes) QCOMPARE(recebe(*c, int(enviados), 30000).size(), int(enviados));
        qInfo("10 clientes x 1000 mensagens: %lld bytes ecoados a cada cliente em %lld ms", enviados,
              t.elapsed());
        QCOMPARE(SomenteDigitos(painel.peso).isEmpty(), false);
    }
};

QTEST_GUILESS_MAIN(TestServidor)
#include "test_servidorpeso.moc"
