// Printing for real through a private CUPS server: the page ticket to a cups-pdf queue (its PDF read back),
// the dot-matrix ticket to a raw socket queue (the bytes compared line by line with the grid), the printed
// flag after an accepted job only, and queues that cannot take the job: a clear message, the window's thread
// free while the job is being sent, the ticket untouched.
#include <unistd.h>

#include <QSqlQuery>
#include <QtTest>

#include "tests/reports/apoio.h"
#include "tests/reports/cupsprivado.h"
#include "tests/support/empresateste.h"

using qx::rel::ImpressaoTicket;

namespace {

struct SaidaCupsTeste : qx::rel::SaidaCups {
    // Counts previews instead of showing them, so the test can tell preview from printing.
    int visualizacoes = 0;
    void visualiza(const qx::rel::Relatorio&) override { ++visualizacoes; }
};

}  // namespace

class TestImpressaoCups : public QObject {
    Q_OBJECT

    teste::CupsPrivado m_cups;
    std::unique_ptr<EmpresaTeste> m_e;
    std::unique_ptr<SaidaCupsTeste> m_saida;
    std::unique_ptr<ImpressaoTicket> m_imp;

    // Reads the ticket's printed flag. "?" stands for a failed query or a missing ticket, so it
    // can never be mistaken for the empty flag of an unprinted ticket.
    QString impresso(const QString& ticket) {
        QSqlQuery q(m_e->dm->AdsConnection1());
        if (!q.exec(QStringLiteral("SELECT IMPRESSAO FROM PESAGEM WHERE CODIGO = '%1'").arg(ticket)) ||
            !q.next())
            return QStringLiteral("?");
        return q.value(0).toString();
    }
    QString ultimaMensagem() const {
        // Empty when no dialog has been shown yet.
        return m_e->dialogs.shown.empty() ? QString() : m_e->dialogs.shown.back().text;
    }

private slots:
    void initTestCase() {
        // The server's spool belongs to the group lp and cups-pdf reads its settings from /etc/cups only.
        if (::geteuid() != 0) QSKIP("the private CUPS server needs root (spool group, cups-pdf settings)");
        // The server and both queues are set up once for all tests. m_cups is the only member not
        // recreated in init.
        QVERIFY2(m_cups.inicia(), qPrintable(m_cups.erro));
        // A queue that writes each job as a PDF, read back in paginaNaFilaPdf.
        QVERIFY2(m_cups.filaPdf(QStringLiteral("TicketPDF")), qPrintable(m_cups.erro));
        // A raw queue whose bytes are caught by the listener, compared in matricialNaFilaBruta.
        QVERIFY2(m_cups.filaBruta(QStringLiteral("Matricial")), qPrintable(m_cups.erro));
    }
    void init() {
        m_e = std::make_unique<EmpresaTeste>();
        QVERIFY(m_e->abre());
        QVERIFY(m_e->dm->leEmpresa());
        // A CNPJ and a PDF folder inside the fixture directory are set before the printer object
        // is built from the data module.
        m_e->dm->EmpresaCNPJ = QStringLiteral("11.111.111/0001-11");
        m_e->dm->DiretorioPDF = m_e->base.filePath(QStringLiteral("PDF_TICKET"));
        m_saida = std::make_unique<SaidaCupsTeste>();
        m_imp = std::make_unique<ImpressaoTicket>(*m_e->dm, *m_saida);
    }
    void cleanup() {
        // Torn down in reverse order of creation, so ImpressaoTicket goes before the output and
        // company it was built from.
        m_imp.reset();
        m_saida.reset();
        m_e.reset();
    }

    void paginaNaFilaPdf() {
        m_e->dm->TipoImp = QStringLiteral("Laser");
        m_imp->impressora = QStringLiteral("TicketPDF");
        // Preview and PDF leave the ticket unprinted.
        m_imp->btnVisualizarClick(teste::formulario());
        // Exporting does not go through visualiza, so the count stays at the single preview from
        // the line above.
        QVERIFY(m_imp->exportaPdf(teste::formulario()));
        QCOMPARE(m_saida->visualizacoes, 1);
        // Neither preview nor export sets the printed flag.
        QCOMPARE(impresso(QStringLiteral("000001")), QString());

        // The spy is created before the click so the completion signal cannot be missed. Its
        // argument 1 is the success flag.
        QSignalSpy fim(m_imp.get(), &ImpressaoTicket::impressaoConcluida);
        m_imp->btnImprimirClick(teste::formulario());
        QVERIFY(fim.wait(20000));
        QCOMPARE(fim.first().value(1).toBool(), true);
        QCOMPARE(impresso(QStringLiteral("000001")), QStringLiteral("S"));
        // No job is left pending in the queue after a successful print.
        QVERIFY(m_cups.semPendentes(QStringLiteral("TicketPDF")));
        // Job 1 is the first job sent to the server started in initTestCase.
        const QString pdf = m_cups.pdfDoJob(1);
        QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF");
        const QString texto = teste::linhasPdf(pdf).join('\n');
        for (const char* e :
             {"TICKET DE PESAGEM", "Nº000001", "Peso Líquido : 30.000,00 KG", "Placa : ABC1D23 AAA1111"})
            QVERIFY2(texto.contains(QString::fromUtf8(e)), e);
        // Only the printed ticket is flagged; 000002 stays empty.
        QCOMPARE(impresso(QStringLiteral("000002")), QString());
    }

    void matricialNaFilaBruta() {
        m_e->dm->TipoImp = QStringLiteral("Matricial");
        m_imp->impressora = QStringLiteral("Matricial");
        // Clears bytes left from earlier jobs, so the first received buffer belongs to this print.
        m_cups.ouvinte.recebidos.clear();
        QSignalSpy fim(m_imp.get(), &ImpressaoTicket::impressaoConcluida);
        m_imp->btnImprimirClick(teste::formulario());
        QVERIFY(fim.wait(20000));
        QCOMPARE(fim.first().value(1).toBool(), true);
        // The completion signal can arrive before the queue delivers the bytes to the listener, so
        // this waits separately for up to 20 seconds.
        QVERIFY(teste::CupsPrivado::espera([this] { return !m_cups.ouvinte.recebidos.isEmpty(); }, 20000));
        QVERIFY(m_imp->grade().has_value());
        // Expected bytes are the ticket grid rendered with the dot-matrix start sequence.
        const QByteArray esperado = m_imp->grade()->bytes(qx::rel::inicioMatricialTicket());
        const QList<QByteArray> recebidas = m_cups.ouvinte.recebidos.first().split('\n');
        const QList<QByteArray> linhas = esperado.split('\n');
        QCOMPARE(recebidas.size(), linhas.size());
        // Comparing line by line makes a failure name the first line that differs, not just the
        // whole buffer.
        for (int i = 0; i < linhas.size(); ++i) QCOMPARE(recebidas[i], linhas[i]);
        QCOMPARE(impresso(QStringLiteral("000001")), QStringLiteral("S"));
    }

    void filaQueNaoRecebe_data() {
        QTest::addColumn<QString>("fila");
        QTest::addColumn<QString>("preparo");  // the CUPS command that puts the queue in that state
        QTest::addColumn<QString>("desfaz");
        QTest::addColumn<QString>("mensagem");
        // Each row names the queue, the command that puts it in the bad state, the command that
        // undoes it, and the start of the message expected.
        QTest::newRow("parada") << "Matricial"
                                << "cupsdisable"
                                << "cupsenable"
                                << "A impressora \"Matricial\" está parada; nada foi impresso.";
        QTest::newRow("recusando")
            << "Matricial"
            << "cupsreject"
            << "cupsaccept"
            << "A impressora \"Matricial\" não está aceitando trabalhos; nada foi impresso.";
        // No state to set up: the queue name is unknown to the server.
        QTest::newRow("inexistente") << "Sumida"
                                     << ""
                                     << ""
                                     << "A impressora \"Sumida\" não existe no sistema de impressão.";
        // An empty queue name asks for the default printer, and none is configured.
        QTest::newRow("nenhuma impressora padrão")
            << ""
            << ""
            << ""
            << "Nenhuma impressora configurada no sistema de impressão.";
    }
    void filaQueNaoRecebe() {
        QFETCH(QString, fila);
        QFETCH(QString, preparo);
        QFETCH(QString, desfaz);
        QFETCH(QString, mensagem);
        if (!preparo.isEmpty()) m_cups.lp({preparo, fila});
        m_e->dm->TipoImp = QStringLiteral("Matricial");
        m_imp->impressora = fila;
        m_cups.ouvinte.recebidos.clear();
        QSignalSpy fim(m_imp.get(), &ImpressaoTicket::impressaoConcluida);
        m_imp->btnImprimirClick(teste::formulario());
        // The click must return before the printer system answers. If the completion signal had
        // already fired, the window's thread would have been blocked while the job was sent.
        QCOMPARE(fim.size(), 0);  // the command returned before the printer system answered
        QVERIFY(fim.wait(20000));
        // The queue is restored before the checks, so a failing check still leaves it usable for
        // the next row.
        if (!desfaz.isEmpty()) m_cups.lp({desfaz, fila});
        QCOMPARE(fim.first().value(1).toBool(), false);
        // Only the beginning is compared, so extra detail after the fixed message is allowed.
        QVERIFY2(ultimaMensagem().startsWith(mensagem), qPrintable(ultimaMensagem()));
        // A rejected job leaves the ticket unflagged.
        QCOMPARE(impresso(QStringLiteral("000001")), QString());
        // No bytes reached the raw queue's listener.
        QVERIFY(m_cups.ouvinte.recebidos.isEmpty());
    }
};

QTEST_MAIN(TestImpressaoCups)
#include "test_impressaocups.moc"
