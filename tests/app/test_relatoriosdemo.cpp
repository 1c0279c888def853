// The seven report commands of the main window on the demo company after a station saved tickets through
// the ticket save: each opens its window, the period of those tickets previews a report with pages, and the
// preview exports its PDF and prints to a PDF file (and, run as root, to a cups-pdf queue of a private CUPS
// server), each showing one line with a ticket's own values.
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "app/inicializacao.h"
#include "app/lancadorerp.h"
#include "app/tfrmprincipal.h"
#include "reports/ui/janelarelatorio.h"
#include "reports/ui/previarelatorio.h"
#include "tests/reports/apoio.h"
#include "tests/reports/cupsprivado.h"
#include "tests/support/linhastabela.h"
#include "tests/support/modalhelper.h"
#include "tests/support/moduloteste.h"

using namespace qx;

namespace {

int roda(const char* programa, const QStringList& argumentos) {
    QProcess p;
    p.start(QLatin1String(programa), argumentos);
    if (!p.waitForFinished(120000)) return -1;
    return p.exitCode();
}

QString texto(const LinhaTabela& l, const char* campo) {
    const auto it = l.find(campo);
    return it == l.end() ? QString() : QString::fromStdString(it->second);
}

// What the preview showed and wrote.
struct Previa {
    bool vista = false;
    int paginas = 0;
    QString exportado, impresso;  // the files written
    int trabalho = 0;             // the job sent to the CUPS queue
};

}  // namespace

class TestRelatoriosDemo : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_dados;
    std::vector<LinhaTabela> m_tickets;
    QDate m_inicio, m_fim;
    // A private CUPS server with a cups-pdf queue, when this user can run one (root): the preview also
    // prints to it, as to an office printer.
    std::unique_ptr<teste::CupsPrivado> m_cups;
    int m_trabalhos = 0;

    static QString peso(double kg) {
        return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(qRound64(kg));
    }
    static QString data(const LinhaTabela& t) {
        return QDate::fromString(texto(t, "DATA"), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    }

    // The values of one ticket as its report's line shows them, from the first ticket whose field filtro is
    // filled: CODIGO, PLACA, DATA, LIQUIDO, the client's or the supplier's name (NOME_CLI, NOME_FOR), and the
    // net of the ticket's day (LIQUIDO_DIA).
    QStringList valores(const QStringList& campos, const QString& filtro) const {
        for (const LinhaTabela& t : m_tickets) {
            if (!filtro.isEmpty() && QStringList{"", "0"}.contains(texto(t, filtro.toLatin1().constData())))
                continue;
            QStringList out;
            for (const QString& c : campos) {
                if (c == QLatin1String("DATA"))
                    out << data(t);
                else if (c == QLatin1String("LIQUIDO"))
                    out << peso(texto(t, "PESO_LIQUI").toDouble());
                else if (c == QLatin1String("LIQUIDO_DIA")) {
                    double dia = 0;
                    for (const LinhaTabela& u : m_tickets)
                        if (data(u) == data(t) && !texto(u, "COD_CLI").isEmpty())
                            dia += texto(u, "PESO_LIQUI").toDouble();
                    out << peso(dia);
                } else if (c == QLatin1String("NOME_CLI")) {
                    const auto l =
                        linhasCom(m_dados, "CLIENTES", "CODIGO_CLI", texto(t, "COD_CLI").toStdString());
                    out << (l.empty() ? QString() : texto(l.front(), "NOME_CLI"));
                } else if (c == QLatin1String("NOME_FOR")) {
                    const auto l =
                        linhasCom(m_dados, "FORNECED", "CODIGO_FOR", texto(t, "COD_FOR").toStdString());
                    out << (l.empty() ? QString() : texto(l.front(), "NOME_FOR"));
                } else {
                    out << texto(t, c.toLatin1().constData());
                }
            }
            return out;
        }
        return {};
    }

    // Whether one line of the text holds every value.
    static bool umaLinhaCom(const QStringList& linhas, const QStringList& valores) {
        for (const QString& l : linhas)
            if (std::all_of(valores.begin(), valores.end(), [&](const QString& v) { return l.contains(v); }))
                return true;
        return false;
    }

private slots:
    void initTestCase() {
        Q_INIT_RESOURCE(qxbalanca);
        if (::geteuid() == 0) {
            m_cups = std::make_unique<teste::CupsPrivado>();
            QVERIFY2(m_cups->inicia(), qPrintable(m_cups->erro));
            QVERIFY2(m_cups->filaPdf(QStringLiteral("RelatorioPDF")), qPrintable(m_cups->erro));
        }
        QCOMPARE(roda(QX_DEMO, {m_dir.path()}), 0);
        m_dados = m_dir.filePath(QStringLiteral("FIRMA1"));
        QCOMPARE(roda(QX_STATIONS, {m_dados, "--stations", "1", "--tickets", "6", "--seed", "7"}), 0);
        m_tickets = linhasTabela(m_dados, "PESAGEM");
        QCOMPARE(m_tickets.size(), size_t(6));
        for (const LinhaTabela& t : m_tickets) {
            const QDate d = QDate::fromString(texto(t, "DATA"), Qt::ISODate);
            QVERIFY(d.isValid());
            if (!m_inicio.isValid() || d < m_inicio) m_inicio = d;
            if (!m_fim.isValid() || d > m_fim) m_fim = d;
        }
    }

    void relatorio_data() {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("tipo");        // "Tipo:" of the window, when it has one
        QTest::addColumn<QString>("filtro");      // the ticket shown has this field filled
        QTest::addColumn<QStringList>("campos");  // what one line of the report shows of it
        QTest::newRow("movimentação geral")
            << "actMovGeral" << QString() << QString() << QStringList{"CODIGO", "PLACA", "DATA", "LIQUIDO"};
        QTest::newRow("veículo / fornecedor") << "actMovVeiculoFornecedor" << QString() << "COD_FOR"
                                              << QStringList{"CODIGO", "NOME_FOR", "LIQUIDO"};
        QTest::newRow("veículo / cliente") << "actMovVeiculoCliente" << QString() << "COD_CLI"
                                           << QStringList{"CODIGO", "NOME_CLI", "LIQUIDO"};
        QTest::newRow("por data") << "actMovData" << QString() << QString()
                                  << QStringList{"DATA", "LIQUIDO_DIA"};
        QTest::newRow("diárias, entrada") << "actMovDiarias"
                                          << "Entrada"
                                          << "COD_FOR" << QStringList{"PLACA", "LIQUIDO"};
        QTest::newRow("diárias, saída") << "actMovDiarias"
                                        << "Saída"
                                        << "COD_CLI" << QStringList{"PLACA", "LIQUIDO"};
        QTest::newRow("cliente / silo") << "actMovClienteSilo" << QString() << "COD_SILO"
                                        << QStringList{"CODIGO", "DATA", "PLACA", "LIQUIDO"};
        QTest::newRow("ticket de pesagem")
            << "actRelTicket" << QString() << "COD_CLI" << QStringList{"CODIGO", "NOME_CLI", "PLACA"};
    }
    void relatorio() {
        QFETCH(QString, comando);
        QFETCH(QString, tipo);
        QFETCH(QString, filtro);
        QFETCH(QStringList, campos);
        const QStringList esperado = valores(campos, filtro);
        QVERIFY2(esperado.size() == campos.size() && !esperado.contains(QString()),
                 qPrintable(esperado.join('|')));

        ModuloTeste<> m;
        m.usaRelogioReal();
        TDM& dm = m.modulo();
        Inicializacao(dm, nullptr).criaModuloDados(m_dir.filePath(QStringLiteral("Balanca.ini")));
        const Clock relogio;
        LancadorProcessoErp erp(dm, m.dialogs);
        TfrmPrincipal frm(ServicosPrincipal{dm, m.dialogs, relogio, erp, nullptr});
        frm.FormCreate({QStringLiteral("ADMIN"), QStringLiteral("x"), true});
        frm.FormActivate();
        QAction* acao = frm.comando(comando);
        QVERIFY(acao && acao->isEnabled());

        QTemporaryDir saida;
        Previa previa;
        bool janelaAberta = false;
        std::function<void()> paraPrevia;
        const auto paraJanela = whenModalOf<JanelaRelatorio>([&](JanelaRelatorio* janela) {
            janelaAberta = true;
            janela->findChild<QLineEdit*>(QStringLiteral("edtDataIni"))
                ->setText(m_inicio.toString(QStringLiteral("dd/MM/yyyy")));
            janela->findChild<QLineEdit*>(QStringLiteral("edtDataFim"))
                ->setText(m_fim.toString(QStringLiteral("dd/MM/yyyy")));
            if (!tipo.isEmpty())
                janela->findChild<QComboBox*>(QStringLiteral("cbbTipo"))->setCurrentText(tipo);
            paraPrevia = whenModalOf<rel::PreviaRelatorio>(
                [&](rel::PreviaRelatorio* p) {
                    previa.vista = true;
                    previa.paginas = p->paginas();
                    // The operator names the file without its extension, then prints to a PDF file and to
                    // the office printer (the CUPS queue) when there is one.
                    p->perguntas().arquivoPdf = [&](QWidget*) {
                        return saida.filePath(QStringLiteral("exportado"));
                    };
                    p->findChild<QAction*>(QStringLiteral("actExportarPdf"))->trigger();
                    previa.exportado = saida.filePath(QStringLiteral("exportado.pdf"));
                    p->perguntas().impressora = [&](QPrinter& impressora, QWidget*) {
                        previa.impresso = saida.filePath(QStringLiteral("impresso.pdf"));
                        impressora.setOutputFormat(QPrinter::PdfFormat);
                        impressora.setOutputFileName(previa.impresso);
                        return true;
                    };
                    p->findChild<QAction*>(QStringLiteral("actImprimir"))->trigger();
                    if (m_cups) {
                        p->perguntas().impressora = [&](QPrinter& impressora, QWidget*) {
                            impressora.setPrinterName(QStringLiteral("RelatorioPDF"));
                            previa.trabalho = ++m_trabalhos;
                            return true;
                        };
                        p->findChild<QAction*>(QStringLiteral("actImprimir"))->trigger();
                    }
                    p->reject();
                },
                20000);
            janela->findChild<QPushButton*>(QStringLiteral("btnVisualizar"))->click();
            janela->reject();
        });
        acao->trigger();
        paraJanela();
        if (paraPrevia) paraPrevia();

        QVERIFY(janelaAberta);
        QVERIFY2(m.dialogs.shown.empty(), qPrintable(m.dialogs.texts().join('|')));
        QVERIFY(previa.vista);
        QVERIFY(previa.paginas > 0);

        QVERIFY(QFileInfo::exists(previa.exportado));
        const QStringList exportado = teste::linhasPdf(previa.exportado);
        QVERIFY2(umaLinhaCom(exportado, esperado),
                 qPrintable(esperado.join('|') + " ?\n" + exportado.join('\n')));
        QCOMPARE(teste::tamanhosPaginas(previa.exportado).size(), qMin(previa.paginas, 9));

        QVERIFY(QFileInfo::exists(previa.impresso));
        QCOMPARE(teste::tamanhosPaginas(previa.impresso).size(), qMin(previa.paginas, 9));
        QVERIFY(umaLinhaCom(teste::linhasPdf(previa.impresso), esperado));
        if (m_cups) {
            QVERIFY(previa.trabalho > 0);
            QVERIFY(m_cups->semPendentes(QStringLiteral("RelatorioPDF")));
            const QString pdf = m_cups->pdfDoJob(previa.trabalho);
            QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF");
            QCOMPARE(teste::tamanhosPaginas(pdf).size(), qMin(previa.paginas, 9));
            QVERIFY(umaLinhaCom(teste::linhasPdf(pdf), esperado));
        }
        // The window closed: the main window's status text is back.
        QCOMPARE(frm.painelStatus(3)->text(), QStringLiteral("Formulário Principal"));
    }
};

QTEST_MAIN(TestRelatoriosDemo)
#include "test_relatoriosdemo.moc"
