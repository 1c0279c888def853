// Ticket printing on the fixture company: each layout's printed text read back from its PDF, the copies and
// the half sheet, the signature lines by layout key, the messages that stop a run, and the dot-matrix grid.
#include <QSqlQuery>
#include <QtTest>

#include "tests/reports/apoio.h"
#include "tests/support/empresateste.h"

using qx::rel::ContextoTicket;
using qx::rel::ImpressaoTicket;
using qx::rel::ModoRel;
using qx::rel::TipoRelTicket;

// Each test function gets a fresh fixture company, a recording output and a ticket printer built
// on both; the tests read previews from visualizados, print jobs from trabalhos and dialog texts
// from dialogs.shown.
class TestTicket : public QObject {
    Q_OBJECT

    std::unique_ptr<EmpresaTeste> m_e;
    // Where the tests read what the printer produced: previews in visualizados, print jobs in
    // trabalhos.
    std::unique_ptr<teste::SaidaTeste> m_saida;
    std::unique_ptr<ImpressaoTicket> m_imp;

    qx::TDM& dm() { return *m_e->dm; }
    // Reports the failing statement text; QVERIFY2 returns only from this helper, so the calling
    // test keeps running after a failed statement.
    void sql(const QString& texto) {
        QSqlQuery q(dm().AdsConnection1());
        QVERIFY2(q.exec(texto), qPrintable(texto));
    }
    // The text of the one preview the last command showed.
    QStringList textoVisualizado() {
        // Zero or several previews give an empty list, as does a preview without a PDF.
        if (m_saida->visualizados.size() != 1) return {};
        const auto pdf = m_saida->visualizados.first().pdf();
        return pdf ? teste::linhasPdf(*pdf) : QStringList();
    }
    // Text of every dialog the fixture showed, in the order shown.
    QStringList mostradas() const {
        QStringList m;
        for (const auto& s : m_e->dialogs.shown) m.append(s.text);
        return m;
    }

private slots:
    // Qt runs this before every test function and every data row, so no row sees another's SQL or
    // settings. Laser is the default printer type, and PDFs go into a folder under the fixture
    // base.
    void init() {
        m_e = std::make_unique<EmpresaTeste>();
        QVERIFY(m_e->abre());
        QVERIFY(dm().leEmpresa());
        dm().TipoImp = QStringLiteral("Laser");
        dm().DiretorioPDF = m_e->base.filePath(QStringLiteral("PDF_TICKET"));
        m_saida = std::make_unique<teste::SaidaTeste>();
        m_imp = std::make_unique<ImpressaoTicket>(dm(), *m_saida);
    }
    // Tears down in reverse order of creation, so m_imp goes before the output and the company it
    // was constructed from.
    void cleanup() {
        m_imp.reset();
        m_saida.reset();
        m_e.reset();
    }

    void layouts_data() {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<bool>("balancaNF");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("segundaVia");  // the answer to "Exibir Segunda Via do Ticket?"
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<int>("copias");  // how many times "TICKET DE PESAGEM" prints
        QTest::addColumn<QString>("papel");
        // Any CNPJ other than the two layout constants selects the default layout.
        const QString outra = QStringLiteral("11.111.111/0001-11");
        // Lines every layout without BalancaNF is expected to print.
        const QStringList comuns = {"CAL DO VALE LTDA",
                                    "Fornecedor/Origem :", "Cliente/Destino : 12-ACME CALCÁRIO LTDA",
                                    "Motorista : JOÃO DA SILVA"};
        // Default layout: the title counts twice, and 595x842 is an A4 page in points.
        QTest::newRow("padrão: Page1") << outra << false << 0 << true
                                       << comuns + QStringList{"TICKET DE PESAGEM",
                                                               "Nº000001",
                                                               "Código : 000001",
                                                               "Data : 10/02/2024",
                                                               "Hora : 07:55:00",
                                                               "Espécie : GRANEL",
                                                               "Peso Bruto : 45.000,00 KG",
                                                               "Tara : 15.000,00 KG",
                                                               "Peso Líquido : 30.000,00 KG",
                                                               "Mercadoria : 1-CAL VIRGEM MOÍDA",
                                                               "Placa : ABC1D23 AAA1111"}
                                       << 2 << "595x842";
        // This layout prints the vehicle's registered name after the plate; layouts swaps
        // [VEICULO] for the NOME read from VEICULO, so the expectation follows the fixture.
        QTest::newRow("placa com veículo: Page2")
            << QString::fromLatin1(qx::rel::kCnpjLayoutVeiculo) << false << 0 << true
            << comuns + QStringList{"Especie : GRANEL", "Mercadoria : 1-CAL VIRGEM MOÍDA",
                                    "Placa : ABC1D23 [VEICULO]"}
            << 2 << "595x842";
        // Three-copy layout: the title appears six times, weights print in whole "Kg" without
        // decimals, the trailer carries its state, and the operator line is added.
        QTest::newRow("três vias: Page3")
            << QString::fromLatin1(qx::rel::kCnpjLayoutTresVias) << false << 0 << true
            << comuns + QStringList{"Nº 000001",
                                    "Especie : GRANEL",
                                    "Peso Bruto : 45.000 Kg",
                                    "Peso Líquido : 30.000 Kg",
                                    "Placa : ABC1D23 Acop 1: AAA1111-SP",
                                    "Balanceiro: OPERADOR"}
            << 6 << "595x842";
        // BalancaNF switches to the invoice layout; the invoice total follows 30 × 150,50 =
        // 4.515,00.
        QTest::newRow("nota fiscal: Page4, duas vias")
            << outra << true << 0 << true
            << QStringList{"Tipo de Pesagem: Nota Fiscal",
                           "Forn./Origem :",
                           "Informações do Produto / NF",
                           "Cód./Série NF: 000100-1",
                           "Valor Unitário: R$ 150,50",
                           "Qtde. NF: 30",
                           "Valor Total NF: R$ 4.515,00",
                           "Operador da Balança",
                           "Acop. 1: AAA1111",
                           "Peso Bruto : 45.000,00 KG Tara : 15.000,00 KG Peso Líquido : 30.000,00 KG"}
            << 2 << "595x842";
        // Type 4 with BalancaNF selects the receivable layout; answering no leaves one copy on
        // half an A4 sheet, 595x421.
        QTest::newRow("a receber: Page5, uma via em meia folha")
            << outra << true << 4 << false
            << QStringList{"Informações do Produto / Receber", "Valor Unitário: R$ 150,50",
                           "Valor Total Documento: R$ 4.515,00", "Dt. Venc. Doc: 11/03/2024"}
            << 1 << "595x421";
    }
    void layouts() {
        QFETCH(QString, cnpj);
        QFETCH(bool, balancaNF);
        QFETCH(int, tipo);
        QFETCH(bool, segundaVia);
        QFETCH(QStringList, esperado);
        QFETCH(int, copias);
        QFETCH(QString, papel);
        dm().EmpresaCNPJ = cnpj;
        dm().BalancaNF = balancaNF;
        m_e->dialogs.answers.push_back(segundaVia ? qx::BtnYes : qx::BtnNo);
        ContextoTicket ctx = teste::formulario();
        ctx.tipo = qx::TipoPesagem(tipo);
        QSqlQuery q(dm().AdsConnection1());
        QVERIFY(q.exec(QStringLiteral("SELECT NOME FROM VEICULO WHERE PLACA = 'ABC1D23'")) && q.next());
        for (QString& e : esperado) e.replace(QStringLiteral("[VEICULO]"), q.value(0).toString());

        m_imp->btnVisualizarClick(ctx);
        QCOMPARE(m_saida->visualizados.size(), 1);
        const QString arquivo = m_e->base.filePath(QStringLiteral("v.pdf"));
        // Writes the preview's PDF to a file so the file-based helpers can read it, and requires
        // that to succeed.
        QVERIFY(m_saida->visualizados.first().pdf(arquivo));
        const QStringList linhas = teste::linhasPdf(arquivo);
        for (const QString& e : esperado)
            QVERIFY2(linhas.join('\n').contains(e), qPrintable(e + "\n" + linhas.join('\n')));
        // Each copy prints the title once, so its count gives the copies.
        QCOMPARE(teste::conta(linhas, QStringLiteral("TICKET DE PESAGEM")), copias);
        // The page sizes read from the file must equal the single size given by the row.
        QCOMPARE(teste::tamanhosPaginas(arquivo), QStringList{papel});
        QCOMPARE(mostradas().contains(QStringLiteral("Exibir Segunda Via do Ticket?")), balancaNF);
    }

    // The PDF for e-mail never asks and holds one copy on a half sheet.
    void pdfDaNotaSemPergunta() {
        // With BalancaNF the preview asks about the second copy, but no answer is queued here and
        // shown must stay empty.
        dm().BalancaNF = true;
        dm().EmpresaCNPJ = QStringLiteral("11.111.111/0001-11");
        ContextoTicket ctx = teste::formulario();
        ctx.arquivoPdf = QStringLiteral("Ticket000001.pdf");
        QVERIFY(m_imp->exportaPdf(ctx));
        QVERIFY(m_e->dialogs.shown.empty());
        // The file lands in DiretorioPDF under arquivoPdf, and ultimoPdf reports that same path.
        const QString arquivo = QDir(dm().DiretorioPDF).filePath(ctx.arquivoPdf);
        QCOMPARE(m_imp->ultimoPdf(), arquivo);
        QCOMPARE(teste::tamanhosPaginas(arquivo), QStringList{"595x421"});
        // A single invoice block means a single copy.
        QCOMPARE(teste::conta(teste::linhasPdf(arquivo), QStringLiteral("Informações do Produto / NF")), 1);
    }

    // Rows pair a layout key with print or preview and give the number of signature lines
    // expected.
    void assinaturas_data() {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<bool>("visualiza");
        QTest::addColumn<int>("linhas");
        QTest::newRow("PELTRAK, Imprimir") << "PELTRAK" << false << 1;
        QTest::newRow("PELTRAK, Visualiza") << "PELTRAK" << true << 1;
        // The second key draws its signature line only in the preview, not in the printed job; any
        // other key draws none.
        QTest::newRow("SANDOVERIA, Imprimir") << "SANDOVERIA" << false << 0;
        QTest::newRow("SANDOVERIA, Visualiza") << "SANDOVERIA" << true << 1;
        QTest::newRow("outra chave, Visualiza") << "PADRAO" << true << 0;
    }
    void assinaturas() {
        QFETCH(QString, chave);
        QFETCH(bool, visualiza);
        QFETCH(int, linhas);
        dm().EmpresaCNPJ = QStringLiteral("11.111.111/0001-11");
        ContextoTicket ctx = teste::formulario();
        ctx.chaveLayout = chave;
        // With Laser from init, print yields a job in trabalhos and preview yields an entry in
        // visualizados.
        visualiza ? m_imp->btnVisualizarClick(ctx) : m_imp->btnImprimirClick(ctx);
        QByteArray pdf;
        if (visualiza) {
            QCOMPARE(m_saida->visualizados.size(), 1);
            pdf = *m_saida->visualizados.first().pdf();
        } else {
            QCOMPARE(m_saida->trabalhos.size(), 1);
            // bruto false means the job holds PDF bytes rather than raw printer text, so the same
            // PDF reader applies.
            QVERIFY(!m_saida->trabalhos.first().bruto);
            pdf = m_saida->trabalhos.first().dados;
        }
        QCOMPARE(teste::conta(teste::linhasPdf(pdf), QStringLiteral("Ass:____")), linhas);
    }

    void mensagens_data() {
        QTest::addColumn<QString>("preparo");  // SQL run on the fixture first, or empty
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("placa");
        QTest::addColumn<bool>("balancaNF");
        QTest::addColumn<QString>("tipoImp");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("ticket inexistente") << ""
                                            << "999999"
                                            << "ABC1D23" << false << "Laser"
                                            << "Nenhum registro encontrado";
        // The padded product code '   99' has no ITEM row, so the lookup fails with the same
        // message as a missing ticket.
        QTest::newRow("produto fora do ITEM")
            << "UPDATE PESAGEM SET COD_PROD = '   99' WHERE CODIGO = '000001'"
            << "000001"
            << "ABC1D23" << false << "Laser"
            << "Nenhum registro encontrado";
        // 30000 − 12000 = 18000, so a stored net of 17999 is refused; the last row stores 18000
        // and must succeed.
        QTest::newRow("líquido 17999 com 30000 - 12000")
            << "UPDATE PESAGEM SET PESO_BRUTO = 30000, TARA = 12000, PESO_LIQUI = 17999 WHERE CODIGO = "
               "'000001'"
            << "000001"
            << "ABC1D23" << false << "Laser"
            << "Peso líquido diferente do cálculo (Peso Bruto - Tara)";
        // Dot-matrix printing is refused when BalancaNF is on.
        QTest::newRow("nota fiscal com matricial")
            << ""
            << "000001"
            << "ABC1D23" << true << "Matricial"
            << "Não é posssível emitir Relatório Matricial para esta empresa!";
        QTest::newRow("sem placa") << ""
                                   << "000001"
                                   << "" << false << "Laser"
                                   << "Sem Efeito de Pesagem!!!\nPlaca não informada";
        // A literal "PLACA" is treated like an empty plate.
        QTest::newRow("placa PLACA") << ""
                                     << "000001"
                                     << "PLACA" << false << "Laser"
                                     << "Sem Efeito de Pesagem!!!\nPlaca não informada";
        // An empty message means the preview must succeed and show the corrected net.
        QTest::newRow("líquido 18000 com 30000 - 12000")
            << "UPDATE PESAGEM SET PESO_BRUTO = 30000, TARA = 12000, PESO_LIQUI = 18000 WHERE CODIGO = "
               "'000001'"
            << "000001"
            << "ABC1D23" << false << "Laser"
            << "";
    }
    void mensagens() {
        QFETCH(QString, preparo);
        QFETCH(QString, ticket);
        QFETCH(QString, placa);
        QFETCH(bool, balancaNF);
        QFETCH(QString, tipoImp);
        QFETCH(QString, mensagem);
        if (!preparo.isEmpty()) sql(preparo);
        dm().EmpresaCNPJ = QStringLiteral("11.111.111/0001-11");
        dm().BalancaNF = balancaNF;
        dm().TipoImp = tipoImp;
        // Yes is queued for the second-copy question, so a stopping message is the only thing that
        // prevents the preview.
        m_e->dialogs.answers.push_back(qx::BtnYes);
        ContextoTicket ctx = teste::formulario(ticket);
        ctx.placa = placa;
        m_imp->btnVisualizarClick(ctx);
        const QStringList vistos = mostradas();
        if (mensagem.isEmpty()) {
            QCOMPARE(m_saida->visualizados.size(), 1);
            QVERIFY(textoVisualizado().join('\n').contains(QStringLiteral("Peso Líquido : 18.000,00 KG")));
        } else {
            // The stopping message must be the last dialog shown; value() yields an empty string
            // when nothing was shown, so the compare fails rather than indexing out of range.
            QCOMPARE(vistos.value(vistos.size() - 1), mensagem);
            QVERIFY(m_saida->visualizados.isEmpty());
        }
        // No path through the preview creates a print job.
        QVERIFY(m_saida->trabalhos.isEmpty());
    }

    // With a queue entry on screen both commands ask for the loading order, never the ticket.
    void filaNaTelaPedeOrdem_data() {
        QTest::addColumn<bool>("visualiza");
        QTest::addColumn<bool>("ordemCarregamento");
        QTest::addColumn<int>("pedidos");
        // Preview always asks for the order, print asks only with OrdemCarregamento, and print
        // without it produces nothing at all.
        QTest::newRow("Visualiza") << true << false << 1;
        QTest::newRow("Imprimir com OrdemCarregamento") << false << true << 1;
        QTest::newRow("Imprimir sem OrdemCarregamento") << false << false << 0;
    }
    void filaNaTelaPedeOrdem() {
        QFETCH(bool, visualiza);
        QFETCH(bool, ordemCarregamento);
        QFETCH(int, pedidos);
        dm().OrdemCarregamento = ordemCarregamento;
        // Counts emissions of ordemPedida.
        QSignalSpy pedido(m_imp.get(), &ImpressaoTicket::ordemPedida);
        ContextoTicket ctx = teste::formulario();
        // A queue code in the context is what marks a queue entry as on screen.
        ctx.codigoFila = QStringLiteral("000001");
        visualiza ? m_imp->btnVisualizarClick(ctx) : m_imp->btnImprimirClick(ctx);
        QCOMPARE(pedido.size(), pedidos);
        QCOMPARE(m_saida->visualizados.size(), pedidos);  // the loading order, previewed
        if (pedidos)
            QCOMPARE(m_saida->visualizados.first().titulo, QStringLiteral("Ordem Interna de Carregamento"));
        // No row produces a print job, not even print without OrdemCarregamento.
        QVERIFY(m_saida->trabalhos.isEmpty());
    }

    void placaComAcoplados_data() {
        QTest::addColumn<QString>("acop1");
        QTest::addColumn<QString>("acop2");
        QTest::addColumn<QString>("texto");
        // Spacing is compared exactly: two spaces between parts when both trailers are present,
        // five after the plate when there is only one.
        QTest::newRow("dois") << "AAA1111"
                              << "BBB2222"
                              << "ABC1D23  Acop 1: AAA1111-SP  Acop 2: BBB2222-PR";
        QTest::newRow("só o primeiro") << "AAA1111"
                                       << ""
                                       << "ABC1D23     Acop 1: AAA1111-SP";
        QTest::newRow("só o segundo") << ""
                                      << "BBB2222"
                                      << "ABC1D23     Acop 2: BBB2222-PR";
        // A single space counts as no first trailer.
        QTest::newRow("nenhum") << " "
                                << ""
                                << "ABC1D23";
    }
    // The dot-matrix ticket prints the plate line with the trailers, whatever ran before.
    void placaComAcoplados() {
        QFETCH(QString, acop1);
        QFETCH(QString, acop2);
        QFETCH(QString, texto);
        dm().TipoImp = QStringLiteral("Matricial");
        dm().EmpresaCNPJ = QStringLiteral("11.111.111/0001-11");
        ContextoTicket ctx = teste::formulario();
        // The plate is padded with spaces, but the expected line shows it trimmed.
        ctx.placa = QStringLiteral(" ABC1D23 ");
        ctx.acop1 = acop1;
        ctx.acop2 = acop2;
        // Only the second trailer's state is set here; the first trailer's -SP comes from the
        // context teste::formulario returns.
        ctx.ufAcop2 = QStringLiteral("PR");
        // The earlier job uses a different first trailer; checking only the last job shows that
        // nothing from it carries over.
        ContextoTicket anterior = ctx;
        anterior.acop1 = QStringLiteral("ZZZ9999");
        m_imp->btnImprimirClick(anterior);
        m_imp->btnImprimirClick(ctx);
        QCOMPARE(m_saida->trabalhos.size(), 2);
        // A dot-matrix job is raw text, not PDF.
        QVERIFY(m_saida->trabalhos.last().bruto);
        const QStringList linhas =
            QString::fromLatin1(m_saida->trabalhos.last().dados).split(QStringLiteral("\r\n"));
        // value(29) is the 30th line counting from one, or empty if the grid is shorter.
        QCOMPARE(linhas.value(29), QStringLiteral(" Placa.....: ") + texto);
    }

    // Line by line: the escapes first, then the 35 lines of 133 columns, then the form feed.
    void gradeMatricial() {
        dm().TipoImp = QStringLiteral("Matricial");
        dm().EmpresaCNPJ = QStringLiteral("11.111.111/0001-11");
        m_imp->btnImprimirClick(teste::formulario());
        QCOMPARE(m_saida->trabalhos.size(), 1);
        const QByteArray bytes = m_saida->trabalhos.first().dados;
        QVERIFY(
            bytes.startsWith(QByteArray("\x1b@\x1b"
                                        "C\x23\x1bg",
                                        7)));
        // The grid's last line break belongs to this trailer, so the form feed follows it
        // directly.
        QVERIFY(bytes.endsWith("\r\n\f"));
        const QStringList linhas =
            QString::fromLatin1(bytes.mid(7, bytes.size() - 10)).split(QStringLiteral("\r\n"));
        QCOMPARE(linhas.size(), 35);
        // Takes 1-based line and column as on the printer grid; value() and mid() return empty out
        // of range, so a short grid fails the check instead of crashing.
        const auto em = [&](int linha, int coluna, const QString& t) {
            return linhas.value(linha - 1).mid(coluna - 1, t.size()) == t;
        };
        QVERIFY(em(1, 2, QString(103, '-')));
        // A 17-character title centred in 102 columns starting at column 3: 3 + (102 − 17) / 2 = 3
        // + 42 = 45.
        QVERIFY(em(2, 3 + (102 - 17) / 2, QStringLiteral("TICKET DE PESAGEM")));
        // Column 105 holds the border between the main area and the right-hand box.
        QVERIFY(em(2, 105, QStringLiteral("|")));
        // A 10-character number centred in a 28-wide box from column 106: 106 + (28 − 10) / 2 =
        // 115.
        QVERIFY(em(4, 106 + (28 - 10) / 2, QStringLiteral("No: 000001")));
        QVERIFY(em(7, 9, QStringLiteral("TEL: (37)3351-0000")));
        QVERIFY(em(6, 113, QStringLiteral("Data: 10/02/2024")));
        QVERIFY(em(7, 113, QStringLiteral("Hora: 07:55:00")));
        QVERIFY(em(11, 22, QStringLiteral("Codigo: 000001")));
        // Accented letters are printed unaccented on the grid.
        QVERIFY(em(13, 10, QStringLiteral("Cliente/Destino...: 12-ACME CALCARIO LTDA")));
        QVERIFY(em(14, 15, QStringLiteral("Motorista....: JOAO DA SILVA")));
        QVERIFY(em(15, 15, QStringLiteral("Especie......: GRANEL")));
        QCOMPARE(linhas[17], QStringLiteral("              PESO BRUTO...:         45.000,00 Kg"));
        QCOMPARE(linhas[18], QStringLiteral("              PESO TARA....:         15.000,00 Kg"));
        QCOMPARE(linhas[19], QStringLiteral("              PESO LIQUIDO.:         30.000,00 Kg"));
        QVERIFY(em(24, 15, QString(45, '-')) && em(24, 73, QString(45, '-')));
        QVERIFY(em(25, 26, QStringLiteral("Balanceiro")) && em(25, 87, QStringLiteral("Motorista")));
        QVERIFY(em(28, 2, QStringLiteral("Mercadoria: 1-CAL VIRGEM MOIDA")));
        // No grid line exceeds 133 columns.
        for (const QString& l : linhas) QVERIFY2(l.size() <= 133, qPrintable(l));
        QVERIFY(!bytes.contains(char(0xC3)) &&
                !bytes.contains(char(0xE7)));  // no accented byte in any code page
    }
};

QTEST_MAIN(TestTicket)
#include "test_ticket.moc"
