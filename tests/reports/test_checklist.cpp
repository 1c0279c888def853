// The loading checklist's printed form on the fixture company: the boxes marked by the stored answers, the
// species text, the customer logo (present or missing), nothing to print, and the window's "Imprimir".
#include <QImage>
#include <QPushButton>
#include <QtTest>

#include "registry/tfrmchecklist.h"
#include "reports/checklistimpressa.h"
#include "tests/reports/apoio.h"
#include "tests/support/empresateste.h"

class TestChecklist : public QObject {
    Q_OBJECT

    std::unique_ptr<EmpresaTeste> m_e;

private slots:
    void init() {
        // Each test gets a freshly opened fixture company, so answers or files written by one test
        // never reach the next.
        m_e = std::make_unique<EmpresaTeste>();
        QVERIFY(m_e->abre());
        QVERIFY(m_e->dm->leEmpresa());
    }
    // Dropping the fixture after each test closes it before init opens a new one.
    void cleanup() { m_e.reset(); }

    void formulario_data() {
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QStringList>("esperado");
        // Texts printed on every checklist whatever its answers: headings, company name and
        // signature lines.
        const QStringList comuns = {"CHECK-LIST CARREGAMENTO",
                                    "CAL DO VALE LTDA",
                                    "EXPEDIÇÃO",
                                    "CARREGAMENTO",
                                    "TRANSP",
                                    "Assinatura do Responsável (expedição por extenso)",
                                    "ASSINATURA DO RESPONSÁVEL - CARREGAMENTO",
                                    "ACEITE - ASSINATURA DO MOTORISTA (por extenso)"};
        // The ticket is given unpadded as "1" and still found; the form prints it padded as
        // 000001.
        QTest::newRow("outra espécie digitada")
            << "1"
            << comuns + QStringList{"Ticket: 000001",
                                    "Data: 10/02/2024",
                                    "Hora Chegada: 07:05",
                                    "Placa: ABC1D23",
                                    "(X) Carroceria",
                                    "(X) OUTRA: SACO 30 KG",
                                    "(X) Ruim",
                                    "Carroceria foi forrada: (X) Sim ( ) Não",
                                    "Coloração Calcário: ( ) Branco (X) Cinza",
                                    "Granulometria do Produto: ( ) Conforme ( ) Não conforme",
                                    "Sem Umidade: (X) Sim ( ) Não",
                                    "Descrição: CAL VIRGEM MOÍDA"};
        // Here the ticket is already padded; the species 2,0 MM is printed as an "OUTRA" entry
        // while GRANEL stays unmarked.
        QTest::newRow("espécie 2,0 MM")
            << "000003"
            << comuns + QStringList{"Ticket: 000003", "(X) OUTRA: 2,0 MM", "( ) GRANEL", "LONA OK",
                                    "Descrição: CALCÁRIO DOLOMÍTICO"};
    }
    void formulario() {
        QFETCH(QString, ticket);
        QFETCH(QStringList, esperado);
        // The empty third argument means no logo file.
        const auto f = qx::rel::formularioChecklist(*m_e->dm, ticket, {});
        // The outer result carries an error text for failures.
        QVERIFY2(f, qPrintable(f.erro()));
        // The inner optional is empty when the ticket has no checklist; both must hold here.
        QVERIFY(f->has_value());
        const auto pdf = (*f)->pdf();
        QVERIFY(pdf);
        const QString texto = teste::linhasPdf(*pdf).join('\n');
        for (const QString& e : esperado) QVERIFY2(texto.contains(e), qPrintable(e + "\n" + texto));
    }

    void logo_data() {
        QTest::addColumn<bool>("existe");
        QTest::newRow("logo do cliente") << true;
        QTest::newRow("sem logo") << false;
    }
    void logo() {
        QFETCH(bool, existe);
        // The logo path is inside the fixture's own directory. In the "sem logo" row the file is
        // never created, so the form gets a path that does not exist.
        const QString logo = m_e->base.filePath(QStringLiteral("LogoCliente.png"));
        if (existe) {
            // A small solid image is enough, since only its presence in the PDF is checked.
            QImage img(40, 20, QImage::Format_RGB32);
            img.fill(Qt::darkBlue);
            QVERIFY(img.save(logo));
        }
        const auto f = qx::rel::formularioChecklist(*m_e->dm, QStringLiteral("1"), logo);
        QVERIFY(f && f->has_value());
        const QString arquivo = m_e->base.filePath(QStringLiteral("c.pdf"));
        // Written to a file because pdfimages reads from a path.
        QVERIFY((*f)->pdf(arquivo));
        const QStringList imagens =
            teste::poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), arquivo})
                .split('\n', Qt::SkipEmptyParts);
        // One embedded image with the logo, none without it, so a missing logo file neither fails
        // the form nor leaves a placeholder image.
        QCOMPARE(imagens.size() - 2, existe ? 1 : 0);  // two heading lines, then one line per image
        // The form is still produced without the logo.
        QVERIFY(teste::linhasPdf(arquivo).join('\n').contains(QStringLiteral("CHECK-LIST CARREGAMENTO")));
    }

    void semChecklist() {
        teste::SaidaTeste saida;
        // Ticket 000002 has no checklist. Printing returns false, shows the message, and hands
        // nothing to the output.
        QVERIFY(!qx::rel::imprimeChecklist(*m_e->dm, saida, QStringLiteral("000002")));
        QCOMPARE(m_e->dialogs.shown.back().text, QStringLiteral("Registro não encontrado!"));
        QVERIFY(saida.visualizados.isEmpty());
    }

    void janelaImprime() {
        TfrmCheckList janela(*m_e->dm);
        auto saida = std::make_unique<teste::SaidaTeste>();
        teste::SaidaTeste* visto = saida.get();
        // The window takes ownership of the output. The raw pointer stays usable for checks
        // because the window lives until the end of the test.
        janela.setSaida(std::move(saida));
        janela.show();
        // Waits up to five seconds for the print button to become enabled before clicking it.
        QTRY_VERIFY_WITH_TIMEOUT(janela.btnImprimir->isEnabled(), 5000);
        // Whatever ticket the window shows is the one expected on the printed form.
        const QString ticket = janela.edtTicket->text();
        QTest::mouseClick(janela.btnImprimir, Qt::LeftButton);
        // Exactly one report reached the output from one click.
        QCOMPARE(visto->visualizados.size(), 1);
        const auto pdf = visto->visualizados.first().pdf();
        QVERIFY(pdf);
        QVERIFY(teste::linhasPdf(*pdf).join('\n').contains(QStringLiteral("Ticket: ") + ticket));
    }
};

QTEST_MAIN(TestChecklist)
#include "test_checklist.moc"
