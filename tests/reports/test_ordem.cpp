// The internal loading order of a queue entry on the fixture company: the page chosen by the layout key, the
// dot-matrix order for its key and printer, the plate with the form's trailers, and no order for unloading.
#include <QtTest>

#include "tests/reports/apoio.h"
#include "tests/support/empresateste.h"

using qx::rel::ContextoTicket;

// Qt Test runs init and cleanup around each test function and each data row, so every run gets a
// freshly opened company, a new output double and the "Laser" printer type.
class TestOrdem : public QObject {
    Q_OBJECT

    std::unique_ptr<EmpresaTeste> m_e;
    std::unique_ptr<teste::SaidaTeste> m_saida;

private slots:
    void init() {
        m_e = std::make_unique<EmpresaTeste>();
        QVERIFY(m_e->abre());
        QVERIFY(m_e->dm->leEmpresa());
        // With this printer type the order is rendered as PDF pages; matricial switches it before
        // building its order.
        m_e->dm->TipoImp = QStringLiteral("Laser");
        m_saida = std::make_unique<teste::SaidaTeste>();
    }
    void cleanup() {
        // The output double goes before the company, the reverse of the order they were made in.
        m_saida.reset();
        m_e.reset();
    }

    // Each row prints one queue entry under a layout key. esperado are texts the PDF must hold and
    // ausente texts it must not. papel is the single page's size as tamanhosPaginas reports it.
    void paginas_data() {
        QTest::addColumn<QString>("fila");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<QStringList>("ausente");
        QTest::addColumn<QString>("papel");
        const QStringList comuns = {"REGISTRO DA QUALIDADE",
                                    "ORDEM INTERNA DE CARREGAMENTO",
                                    "USO OBRIGATÓRIO: BOTINA, CALÇA, CAMISA",
                                    "RQ. 036",
                                    "Página 1/1",
                                    "Nº Nota Fiscal:",
                                    "Res. Expedição:",
                                    "Res. Carregamento:",
                                    "CAL DO VALE LTDA"};
        QTest::newRow("primeira página")
            << "000001"
            << "PADRAO"
            << comuns + QStringList{"Data: 15/03/2024",
                                    "Horas: 07:30",
                                    "Placa de Veículo: ABC1D23 Acop 1: AAA1111-SP",
                                    "Tara:0 Kg",
                                    "Embalagem: GRANEL",
                                    "Cliente: 12 - ACME CALCÁRIO LTDA",
                                    "Produto: 1 - CAL VIRGEM MOÍDA",
                                    "Forno: 1 - FORNO VERTICAL",
                                    "Box: 1-BOX UM",
                                    "Silo: 1"}
            << QStringList() << "595x421";
        QTest::newRow("segunda página (PELTRAK)")
            << "2"
            << "PELTRAK"
            << comuns + QStringList{"Embalagem: CAIXA PLÁSTICA", "Cliente: 34 - MINERAÇÃO SÃO JOSÉ"}
            << QStringList{"Forno:", "Box:", "Silo:", "Horas:"} << "595x369";
    }
    void paginas() {
        QFETCH(QString, fila);
        QFETCH(QString, chave);
        QFETCH(QStringList, esperado);
        QFETCH(QStringList, ausente);
        QFETCH(QString, papel);
        qx::rel::OrdemCarregamento ordem(*m_e->dm, *m_saida);
        ContextoTicket ctx = teste::formulario();
        ctx.codigoFila = fila;
        ctx.chaveLayout = chave;
        QVERIFY(ordem.imprime(ctx));
        QCOMPARE(m_saida->visualizados.size(), 1);
        // The PDF is written under the company's base folder so it is read back from a known
        // place.
        const QString arquivo = m_e->base.filePath(QStringLiteral("o.pdf"));
        QVERIFY(m_saida->visualizados.first().pdf(arquivo));
        const QString texto = teste::linhasPdf(arquivo).join('\n');
        for (const QString& e : esperado) QVERIFY2(texto.contains(e), qPrintable(e + "\n" + texto));
        for (const QString& a : ausente) QVERIFY2(!texto.contains(a), qPrintable(a));
        // Exactly one page, of the size the row expects.
        QCOMPARE(teste::tamanhosPaginas(arquivo), QStringList{papel});
    }

    // For dot-matrix output the order is also kept as a text grid. Its texts are checked without
    // accents ("CALCARIO", "Pagina"), and its first lines by their leading spaces.
    void matricial() {
        m_e->dm->TipoImp = QStringLiteral("MATRICIAL");
        qx::rel::OrdemCarregamento ordem(*m_e->dm, *m_saida);
        ContextoTicket ctx = teste::formulario();
        ctx.codigoFila = QStringLiteral("1");
        ctx.chaveLayout = QStringLiteral("MARVENTO");
        QVERIFY(ordem.imprime(ctx));
        QVERIFY(ordem.grade().has_value());
        QCOMPARE(m_saida->visualizados.size(), 1);
        const QStringList l = ordem.grade()->texto();
        QCOMPARE(l.value(1).left(5), QStringLiteral(" CAL "));
        QCOMPARE(l.value(2).left(9), QStringLiteral(" MARVENTO"));
        const QString tudo = l.join('\n');
        for (const char* e :
             {" Placa do Veiculo: ABC1D23\n", "USO OBRIGATORIO : BOTINA, CALCA, CAMISA",
              " No Nota Fiscal:", "Pagina 1/1", " Res. Expedicao:", " Cliente: 12 - ACME CALCARIO LTDA"})
            QVERIFY2(tudo.contains(QLatin1String(e)), e);
        // The grid's bytes, given the order's starting sequence, must begin with that same
        // sequence.
        QVERIFY(ordem.grade()
                    ->bytes(qx::rel::inicioMatricialOrdem())
                    .startsWith("\x1b"
                                "C!\x1b\x0f"));
    }

    // An unloading weighing gets no loading order: imprime returns false and nothing reaches the
    // preview.
    void descargaNaoTemOrdem() {
        qx::rel::OrdemCarregamento ordem(*m_e->dm, *m_saida);
        ContextoTicket ctx = teste::formulario();
        ctx.codigoFila = QStringLiteral("1");
        ctx.tipo = qx::TipoPesagem::Descarga;
        QVERIFY(!ordem.imprime(ctx));
        QVERIFY(m_saida->visualizados.isEmpty());
    }
};

QTEST_MAIN(TestOrdem)
#include "test_ordem.moc"
