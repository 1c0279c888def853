// The movement report windows on the fixture company: defaults, the period pair, the code range's binding,
// the messages, the preview reached through the output double, and the work table gone when the window
// closes.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QtTest>

#include "reports/bandas.h"
#include "reports/ui/previarelatorio.h"
#include "reports/ui/tfrmmovmensal.h"
#include "reports/ui/tfrmmovmensalveiculo.h"
#include "search/configurapesquisas.h"
#include "tests/reports/apoio.h"
#include "tests/support/empresateste.h"
#include "ui/tconfiguraeditdata.h"
#include "ui_tfrmmovmensal.h"
#include "ui_tfrmmovmensalveiculo.h"

namespace {

// Collects the text of each dialog the double has shown, in order; tests join it with '|' so an
// empty list becomes "" and matches the rows that expect no message at all.
QStringList textos(const qx::ScriptedDialogs& d) {
    QStringList t;
    for (const auto& s : d.shown) t.append(s.text);
    return t;
}

// Makes a file impossible to delete, or possible again: immutable for root (whose deletes ignore
// permissions), its folder read-only for anyone else. False when this file system cannot.
bool travaExclusao(const QString& arquivo, bool trava) {
    // For anyone but root the folder is what gets locked. Without write permission on a directory,
    // no entry in it can be removed. Unlocking sets the owner's read, write and enter bits again,
    // not whatever the folder had before.
    if (geteuid() != 0) {
        const QString pasta = QFileInfo(arquivo).absolutePath();
        const auto leitura = QFile::ReadOwner | QFile::ExeOwner;
        return QFile::setPermissions(pasta, trava ? leitura : leitura | QFile::WriteOwner);
    }
    // Root ignores folder permissions, so the file's own attribute flags are used instead. A
    // failed open, or a file system without those flags, returns false so the caller can skip.
    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // If reading the flags fails, ok is false and the && skips the set call, so flags never read
    // from the file are never written back.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Only the immutable bit is changed; every other flag read from the file is written back as it
    // was.
    flags = trava ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// The file kept from being deleted while it lives, whatever way the test ends.
struct TravaExclusao {
    QString arquivo;
    bool ativa = false;
    // ativa records whether the lock actually took, so the destructor only undoes a lock this
    // object made.
    explicit TravaExclusao(QString a) : arquivo(std::move(a)), ativa(travaExclusao(arquivo, true)) {}
    ~TravaExclusao() {
        if (ativa) travaExclusao(arquivo, false);
    }
};

// A listing of 120 tickets: three pages.
qx::rel::Relatorio listagem() {
    // The column's second string is the key looked up in each row's map. That is why every row is
    // built under "t", holding the ticket numbers "1" to "120".
    qx::rel::DefinicaoBandas d;
    d.titulo = QStringLiteral("Listagem");
    d.colunas = {{QStringLiteral("Ticket"), QStringLiteral("t"), 40}};
    QList<QVariantMap> linhas;
    for (int i = 0; i < 120; ++i) linhas.append({{QStringLiteral("t"), QString::number(i + 1)}});
    return qx::rel::relatorioEmBandas(d, linhas);
}

// Per-test fixture. saida is the output double that records previews instead of showing them. tmp
// gives each test its own folder for work tables and is removed with the fixture. The constructor
// opens the company and loads its system data, ignoring the result of that read.
struct Empresa : EmpresaTeste {
    teste::SaidaTeste saida;
    QTemporaryDir tmp;
    Empresa() {
        abre();
        (void)dm->leDadosSis();
    }
};

}  // namespace

class TestJanelasMovimento : public QObject {
    Q_OBJECT

private slots:
    // Checks the window's state as built, without showing it: title, size, combo choices, the
    // default period and the button that answers Enter.
    void padroes() {
        Empresa e;
        TfrmMovMensal frm(*e.dm, e.dialogs, &e.saida);
        QCOMPARE(frm.windowTitle(), QString("Movimentação Geral"));
        QCOMPARE(frm.size(), QSize(440, 400));
        QCOMPARE(frm.ui().cbbTipo->currentText(), QString("Análitico"));
        QCOMPARE(frm.ui().cbbMovimento->currentText(), QString("Cliente"));
        // The fixed clock says 15/03/2024: the month of 14/02/2024.
        QCOMPARE(frm.ui().edtDataIni->text(), QString("01/02/2024"));
        // 2024 is a leap year, so the default period ends on the 29th.
        QCOMPARE(frm.ui().edtDataFim->text(), QString("29/02/2024"));
        QVERIFY(frm.ui().btnVisualizar->isDefault());
        // The code search starts bound to the customer table, matching the "Cliente" movement
        // chosen by default.
        QCOMPARE(frm.pesquisaCodigo()->definicao().tabela, QString("CLIENTES"));
    }

    // Each row chooses a report type and then a movement. The expected table is what the code
    // search must be bound to afterwards. An empty table means there is no search and the code
    // range is hidden.
    void ligacaoDoCodigo_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("movimento");
        QTest::addColumn<QString>("tabela");
        QTest::newRow("fornecedor depois de sintético") << "Sintético"
                                                        << "Fornecedor"
                                                        << "FORNECED";
        QTest::newRow("produto esconde a faixa") << "Análitico"
                                                 << "Produto"
                                                 << "";
        QTest::newRow("cliente outra vez") << "Sintético"
                                           << "Cliente"
                                           << "CLIENTES";
    }
    // The window is shown because isVisible is only true for widgets whose window is on screen;
    // otherwise every visibility check would read false.
    void ligacaoDoCodigo() {
        QFETCH(QString, tipo);
        QFETCH(QString, movimento);
        QFETCH(QString, tabela);
        Empresa e;
        TfrmMovMensal frm(*e.dm, e.dialogs, &e.saida);
        frm.show();
        frm.ui().cbbTipo->setCurrentText(tipo);
        // Passing through "Produto" first makes the final choice a real change, so the binding is
        // redone even when the combo already held that movement. For the "Produto" row the second
        // call changes nothing.
        frm.ui().cbbMovimento->setCurrentText("Produto");
        frm.ui().cbbMovimento->setCurrentText(movimento);
        // With no search bound, pesquisaCodigo is null. An empty QString then stands in for the
        // table, which is what the "Produto" row expects.
        QCOMPARE(frm.pesquisaCodigo() ? frm.pesquisaCodigo()->definicao().tabela : QString(), tabela);
        QCOMPARE(frm.ui().edtCodIni->isVisible(), !tabela.isEmpty());
        QCOMPARE(frm.ui().lblCodFim->isVisible(), !tabela.isEmpty());
    }

    // Rows hold the keystrokes typed into each date, the texts both fields must end with, and the
    // messages raised. An empty digitadoFim means the end field is only given focus, never typed
    // into.
    void parDeDatas_data() {
        QTest::addColumn<QString>("digitadoInicio");
        QTest::addColumn<QString>("digitadoFim");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("mensagem");
        // Leaving the start date at 15/03/2024 moves the end to the last day of that month,
        // 31/03/2024.
        QTest::newRow("15/03 leva o fim a 31/03") << "15032024"
                                                  << ""
                                                  << "15/03/2024"
                                                  << "31/03/2024"
                                                  << "";
        QTest::newRow("fim antes do início") << "15032024"
                                             << "01032024"
                                             << "15/03/2024"
                                             << "15/03/2024"
                                             << "Data Final menor que a data Inicial!";
        // Non-digits are refused as they are typed, so "1a5b0c3d2024" leaves the same date as
        // "15032024".
        QTest::newRow("letras recusadas") << "1a5b0c3d2024"
                                          << ""
                                          << "15/03/2024"
                                          << "31/03/2024"
                                          << "";
        // An impossible start date stays as typed, is reported, and leaves the end at its default
        // of 29/02/2024.
        QTest::newRow("data impossível") << "31022024"
                                         << ""
                                         << "31/02/2024"
                                         << "29/02/2024"
                                         << "Data Inválida!";
    }
    // Real key events are used, not setText, so the edits' own key handling and the checks that
    // run when focus leaves a field take part.
    void parDeDatas() {
        QFETCH(QString, digitadoInicio);
        QFETCH(QString, digitadoFim);
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(QString, mensagem);
        Empresa e;
        TfrmMovMensal frm(*e.dm, e.dialogs, &e.saida);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QLineEdit* ini = frm.ui().edtDataIni;
        QLineEdit* fimEd = frm.ui().edtDataFim;
        ini->setFocus();
        QTRY_VERIFY(ini->hasFocus());
        // Selecting all and pressing Backspace empties the field. The cursor then goes back to the
        // start so the typed digits fill the field from its beginning.
        ini->selectAll();
        QTest::keyClick(ini, Qt::Key_Backspace);
        ini->setCursorPosition(0);
        QTest::keyClicks(ini, digitadoInicio);
        // Moving focus to the end field is what makes the start date be checked and the end date
        // be adjusted.
        fimEd->setFocus();
        if (!digitadoFim.isEmpty()) {
            QTRY_VERIFY(fimEd->hasFocus());
            fimEd->selectAll();
            QTest::keyClick(fimEd, Qt::Key_Backspace);
            fimEd->setCursorPosition(0);
            QTest::keyClicks(fimEd, digitadoFim);
            // Focus leaves the end field so its own check runs too.
            frm.ui().chkCanceladas->setFocus();
        }
        // QTRY_ waits because focus changes and the checks they trigger arrive through the event
        // loop.
        QTRY_COMPARE(ini->text(), inicio);
        QTRY_COMPARE(fimEd->text(), fim);
        QCOMPARE(textos(e.dialogs).join('|'), mensagem);
        // After a refused date, focus goes back to one of the date fields.
        if (!mensagem.isEmpty()) QTRY_VERIFY(ini->hasFocus() || fimEd->hasFocus());
    }

    // Rows with text expect one preview that holds that line; rows with a message expect that
    // message and no preview.
    void visualiza_data() {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("texto");
        QTest::newRow("março") << "01/03/2024"
                               << "31/03/2024"
                               << ""
                               << "Cliente: 5 - AGRO CINCO";
        QTest::newRow("período vazio") << "01/01/2024"
                                       << "31/01/2024"
                                       << "Nenhum registro encontrado"
                                       << "";
        QTest::newRow("início depois do fim") << "20/03/2024"
                                              << "10/03/2024"
                                              << "Data Final menor que a data Inicial!"
                                              << "";
        QTest::newRow("data impossível") << "31/02/2024"
                                         << "10/03/2024"
                                         << "Data Inválida!"
                                         << "";
    }
    // The window lives in its own block, so its destructor has run before the checks that the
    // close callback fired and that the work folder is empty.
    void visualiza() {
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(QString, mensagem);
        QFETCH(QString, texto);
        Empresa e;
        bool fechou = false;
        {
            TfrmMovMensal frm(*e.dm, e.dialogs, &e.saida);
            // The work table goes into the test's own folder, so an empty folder afterwards proves
            // the table was deleted.
            frm.setPastaTemporaria(e.tmp.path());
            frm.aoFechar = [&] { fechou = true; };
            frm.ui().edtDataIni->setText(inicio);
            frm.ui().edtDataFim->setText(fim);
            frm.ui().btnVisualizar->click();
            QCOMPARE(textos(e.dialogs).join('|'), mensagem);
            QCOMPARE(e.saida.visualizados.size(), texto.isEmpty() ? 0 : 1);
            if (!texto.isEmpty()) {
                QVERIFY(e.saida.visualizados.first().textos().contains(texto));
                // While the window is open after a preview, the work table's file exists on disk.
                QVERIFY(frm.tabela() && QFileInfo::exists(frm.tabela()->arquivo()));
            }
            // reject closes the window, which is what runs aoFechar.
            frm.reject();
        }
        QVERIFY(fechou);
        // Checked after the window is destroyed: nothing of the work table is left in the folder.
        QVERIFY(QDir(e.tmp.path()).isEmpty());
        // Closing added no message to the ones raised by the click.
        QCOMPARE(textos(e.dialogs).join('|'), mensagem);
    }

    // The work table cannot be deleted when the window closes: "Erro na exclusão da tabela!", once, and the
    // window still closes.
    void tabelaQueNaoSaiAoFechar() {
        Empresa e;
        bool fechou = false;
        QString arquivo;
        {
            TfrmMovMensal frm(*e.dm, e.dialogs, &e.saida);
            frm.setPastaTemporaria(e.tmp.path());
            frm.aoFechar = [&] { fechou = true; };
            frm.ui().edtDataIni->setText("01/03/2024");
            frm.ui().edtDataFim->setText("31/03/2024");
            frm.ui().btnVisualizar->click();
            QVERIFY(frm.tabela());
            arquivo = frm.tabela()->arquivo();
            // The lock is taken only after the preview, so the table is created normally and only
            // its deletion on close meets the lock.
            if (!travaExclusao(arquivo, true))
                QSKIP("this file system cannot keep a file from being deleted");
            frm.reject();
            QVERIFY(fechou);
            // The window is hidden even though deleting its table failed.
            QVERIFY(!frm.isVisible());
        }
        // The file is unlocked before any assertion below, so a failing check does not leave an
        // undeletable file behind.
        const bool destravou = travaExclusao(arquivo, false);
        QCOMPARE(textos(e.dialogs), QStringList{"Erro na exclusão da tabela!"});
        QVERIFY(QFileInfo::exists(arquivo));
        QVERIFY(destravou);
        // Removing the folder with the kept file inside confirms that the lock is gone.
        QVERIFY(QDir(QFileInfo(arquivo).absolutePath()).removeRecursively());
    }

    // The vehicle window with its default supplier range: four plates in the combo, the first
    // entry blank. The dialog double is not cleared between the two clicks, so the second click's
    // message is the only one recorded.
    void veiculoFornecedor() {
        Empresa e;
        TfrmMovMensalVeiculo frm(*e.dm, e.dialogs, &e.saida);
        QCOMPARE(frm.windowTitle(), QString("Movimentação Mensal/Veículo"));
        QCOMPARE(frm.ui().cbbAgrupa->currentText(), QString("Placa"));
        QCOMPARE(frm.ui().cbbPlaca->count(), 4);
        QCOMPARE(frm.ui().cbbPlaca->itemText(0), QString());
        QCOMPARE(frm.ui().lblCodIni->text(), QString("Fornecedor Inicial (F8):"));
        frm.ui().edtDataIni->setText("01/03/2024");
        frm.ui().edtDataFim->setText("31/03/2024");
        frm.ui().chkToneladas->setChecked(true);
        frm.ui().cbbPlaca->setCurrentText("ABC1D23");
        frm.ui().btnVisualizar->click();
        QCOMPARE(textos(e.dialogs), QStringList());
        QCOMPARE(e.saida.visualizados.size(), 1);
        const QString t = e.saida.visualizados.first().textos().join('|');
        // "|24|" needs 24 to stand as a whole text item of the joined report, not as part of a
        // longer number.
        QVERIFY2(t.contains("Veículo: ABC1D23") && t.contains("Pág.: 1") && t.contains("|24|"),
                 qPrintable(t));
        frm.ui().cbbPlaca->setCurrentText("QWE4R56");
        frm.ui().btnVisualizar->click();
        QCOMPARE(textos(e.dialogs), QStringList{"Nenhum registro encontrado"});
        // The count stays at one: the plate with no weighings adds no second preview.
        QCOMPARE(e.saida.visualizados.size(), 1);
    }

    // faixas holds, in order, start customer, end customer, start product and end product. Leading
    // spaces are kept to check that padded codes are read as numbers.
    void veiculoCliente_data() {
        QTest::addColumn<QStringList>("faixas");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("sem faixas") << QStringList{"", "", "", ""} << "";
        QTest::newRow("fim do cliente vazio")
            << QStringList{"   34", "", "", ""} << "Intervalo entre Cliente Inicial e Final inválido.";
        QTest::newRow("produtos trocados")
            << QStringList{"", "", "    2", "    1"} << "Intervalo entre Produto Inicial e Final inválido.";
    }
    // The customer version of the vehicle report: the grouping combo is hidden and the code range
    // is for customers. A refused range gives its message and no preview.
    void veiculoCliente() {
        QFETCH(QStringList, faixas);
        QFETCH(QString, mensagem);
        Empresa e;
        TfrmRelMovMensVeicCliente frm(*e.dm, e.dialogs, &e.saida);
        QCOMPARE(frm.windowTitle(), QString("Movimentação Mensal de Veículos/Cliente"));
        QVERIFY(frm.ui().cbbAgrupa->isHidden());
        QCOMPARE(frm.ui().lblCodFim->text(), QString("Cliente Final (F8):"));
        frm.ui().edtDataIni->setText("01/03/2024");
        frm.ui().edtDataFim->setText("31/03/2024");
        frm.ui().edtCodIni->setText(faixas[0]);
        frm.ui().edtCodFim->setText(faixas[1]);
        frm.ui().edtProdIni->setText(faixas[2]);
        frm.ui().edtProdFim->setText(faixas[3]);
        frm.ui().btnVisualizar->click();
        QCOMPARE(textos(e.dialogs).join('|'), mensagem);
        QCOMPARE(e.saida.visualizados.size(), mensagem.isEmpty() ? 1 : 0);
        if (mensagem.isEmpty()) QVERIFY(e.saida.visualizados.first().textos().contains("Página: 1"));
    }

    // The preview of long listings: page by page, and the PDF exported from it holds every page.
    void previa() {
        // Page numbers are zero-based. One step forward from the first page gives 1, and a step
        // past the last page stays on 2, the third of three.
        qx::rel::PreviaRelatorio dlg(listagem());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.paginas(), 3);
        dlg.findChild<QAction*>(QStringLiteral("actProxima"))->trigger();
        QCOMPARE(dlg.pagina(), 1);
        dlg.findChild<QAction*>(QStringLiteral("actUltima"))->trigger();
        dlg.findChild<QAction*>(QStringLiteral("actProxima"))->trigger();
        QCOMPARE(dlg.pagina(), 2);
        QTemporaryDir tmp;
        const QString arquivo = tmp.filePath(QStringLiteral("listagem.pdf"));
        QVERIFY(dlg.exportaPdf(arquivo));
        const QStringList texto = teste::linhasPdf(arquivo);
        // The footer line shows the exported file holds the last page, and the page count shows it
        // holds exactly three.
        QVERIFY(texto.contains(QStringLiteral("Página 3/3")));
        QCOMPARE(teste::tamanhosPaginas(arquivo).size(), 3);
    }

    // Printing from the preview to the printer the operator chose: every page; a printer that cannot start
    // is reported, not taken for printed; giving up prints nothing and is no failure.
    void impressao_data() {
        // "sem-pasta" names a folder that is not created under the temporary folder, so the PDF
        // printer has no place to write.
        QTest::addColumn<QString>("arquivo");  // the printer's output file, under the temporary folder
        QTest::addColumn<bool>("escolhe");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("paginas");
        QTest::newRow("impressora em arquivo") << "impresso.pdf" << true << "" << 3;
        QTest::newRow("impressora que não inicia")
            << "sem-pasta/impresso.pdf" << true << "Não foi possível imprimir o relatório." << 0;
        QTest::newRow("desistiu") << "impresso.pdf" << false << "" << 0;
    }
    void impressao() {
        QFETCH(QString, arquivo);
        QFETCH(bool, escolhe);
        QFETCH(QString, mensagem);
        QFETCH(int, paginas);
        QTemporaryDir tmp;
        const QString saida = tmp.filePath(arquivo);
        qx::rel::PreviaRelatorio dlg(listagem());
        // Stands in for the printer dialog: output goes to a PDF file, and the return value plays
        // the operator accepting or giving up.
        dlg.perguntas().impressora = [&](QPrinter& impressora, QWidget*) {
            impressora.setOutputFormat(QPrinter::PdfFormat);
            impressora.setOutputFileName(saida);
            return escolhe;
        };
        const qx::Sucesso r = dlg.imprime();
        // qx::Sucesso tests true on success; on failure erro() carries the message. Success maps
        // to "", as the rows expect.
        QCOMPARE(r ? QString() : r.erro(), mensagem);
        // Rows expecting 0 pages expect nothing printed to the output path.
        QCOMPARE(teste::tamanhosPaginas(saida).size(), paginas);
        if (paginas) QVERIFY(teste::linhasPdf(saida).contains(QStringLiteral("Página 3/3")));
    }
};

QTEST_MAIN(TestJanelasMovimento)
#include "test_janelasmovimento.moc"
