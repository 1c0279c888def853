/*
 * Checks the kind-driven button. Setting a kind fills the caption, hint, spacing and icon from a
 * per-kind table and leaves alone any attribute that kind does not set. It also drops the modal
 * result back to 0. A new button is 90 by 44 with kind eCustom. Giving it its own caption or hint
 * afterwards returns it to eCustom but keeps the icon. eSair makes the button the dialog's cancel
 * button, so Esc clicks it, and a modal result closes the dialog with that result when clicked.
 * The older TeBitBtn takes the same kinds and gives the same caption.
 */
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/tebitbtn2.h"

// The enum must be a registered metatype to serve as a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(TeBitBtn2::TKindPersonalizado)

class TestTeBitBtn2 : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a kind with its expected caption, hint, resource picture name and spacing, as
    // seen after the presets made in tiposDeBotao.
    void tiposDeBotao_data() {
        QTest::addColumn<TeBitBtn2::TKindPersonalizado>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("spacing");
        using K = TeBitBtn2;
        QTest::newRow("incluir") << K::eIncluir << "&Incluir"
                                 << "Inclui o registro atual."
                                 << "EINCLUIR2" << -5;
        QTest::newRow("alterar") << K::eAlterar << "&Alterar"
                                 << "Altera o registro atual."
                                 << "EALTERAR2" << -6;
        QTest::newRow("cancelar") << K::eCancelar << "Ca&ncelar"
                                  << "Cancela o registro atual. Abandona as Mudanças"
                                  << "ECANCELAR2" << -6;
        QTest::newRow("gravar") << K::eGravar << "&Gravar"
                                << "Grava o registro atual."
                                << "EGRAVAR2" << -6;
        QTest::newRow("excluir") << K::eExcluir << "&Excluir"
                                 << "Exclui o registro atual."
                                 << "EEXCLUIR2" << -4;
        QTest::newRow("primeiro") << K::ePrimeiro << "P&rimeiro"
                                  << "Posiciona no primeiro registro."
                                  << "EPRIMEIRO2" << -6;
        QTest::newRow("anterior") << K::eAnterior << "Anteri&or"
                                  << "Posiciona no registro anterior."
                                  << "EANTERIOR2" << -6;
        QTest::newRow("proximo") << K::eProximo << "&Próximo"
                                 << "Posiciona no próximo registro."
                                 << "EPROXIMO2" << -6;
        QTest::newRow("ultimo") << K::eUltimo << "&Último"
                                << "Posiciona no último registro."
                                << "EULTIMO2" << -6;
        QTest::newRow("pesquisar") << K::ePesquisar << "Buscar"
                                   << "Busca"
                                   << "EPESQUISAR2" << -6;
        QTest::newRow("atualizar") << K::eAtualizar << "A&tualizar"
                                   << "Atualiza a tabela."
                                   << "EATUALIZAR2" << -2;
        QTest::newRow("fechar") << K::eFechar << "&Fechar"
                                << "Fecha o formulario atual."
                                << "EFECHAR2" << -8;
        // "voltar" shares caption and hint with "fechar" and differs only in picture and spacing
        // (4 against -8), so the two kinds are told apart by those alone.
        QTest::newRow("voltar") << K::eVoltar << "&Fechar"
                                << "Fecha o formulario atual."
                                << "EVOLTAR2" << 4;
        QTest::newRow("confirmar") << K::eConfirmar << "&Confirma"
                                   << "Confirma a seleção."
                                   << "ECONFIRMA2" << 4;
        QTest::newRow("sair") << K::eSair << "Sair"
                              << "Fecha o formulario atual."
                              << "ESAIR2" << 1;
        QTest::newRow("imprimir") << K::eImprimir << "Im&primir"
                                  << "Imprimir."
                                  << "EIMPRIMIR2" << 4;
        QTest::newRow("visualiza") << K::eVisualiza << "&Visualiza"
                                   << "Visualiza o relatório."
                                   << "EVISUALIZA2" << 1;
        QTest::newRow("preview") << K::ePreview << "&Visualiza"
                                 << "Visualiza o relatório."
                                 << "EPREVIEW2" << 4;
        QTest::newRow("grafico") << K::eGrafico << "&Grafico"
                                 << "Visualiza o Grafico."
                                 << "EGRAFICO2" << 4;
        // For this kind the caption "Buscar" and spacing 1 are the test's own presets, so only the
        // hint and the icon come from the kind.
        QTest::newRow("impressora") << K::ePrintSetup << "Buscar"
                                    << "Seleciona a Impressora."
                                    << "ECONFIG_IMPRESSORA2" << 1;
        QTest::newRow("calculadora") << K::eCalculadora << "&Calculadora"
                                     << "Calculadora"
                                     << "ECALCULADORA2" << 1;
        QTest::newRow("fita") << K::eCalcFita << "&Calculadora"
                              << "Calculadora"
                              << "ECALC_FITA2" << 1;
        // All three preset values survive here, so the picture check is the only thing this kind
        // is seen to set.
        QTest::newRow("cd") << K::eCD << "Buscar"
                            << "Busca"
                            << "ECD2" << 1;
        QTest::newRow("novo") << K::eNovo << "&Novo"
                              << "Inclui um novo registro."
                              << "ENOVO2" << 1;
    }
    // Kinds that leave an attribute alone keep what the window gave it ("Buscar", "Busca", spacing 1).
    void tiposDeBotao() {
        QFETCH(TeBitBtn2::TKindPersonalizado, kind);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, picture);
        QFETCH(int, spacing);
        // The presets come before the kind so that each row can show which attributes the kind
        // overwrites and which it keeps.
        TeBitBtn2 btn;
        btn.setText("Buscar");
        btn.setToolTip("Busca");
        btn.setSpacing(1);
        // Accepted is set first so that the 0 expected below proves that setting a kind clears the
        // modal result.
        btn.setModalResult(QDialog::Accepted);
        btn.setKindPersonalizado(kind);
        QCOMPARE(btn.kindPersonalizado(), kind);
        QCOMPARE(btn.text(), caption);
        QCOMPARE(btn.toolTip(), hint);
        QCOMPARE(btn.spacing(), spacing);
        QCOMPARE(btn.modalResult(), 0);
        QVERIFY(!btn.icon().isNull());
        // This checks the SVG resource under :/botoes/ on its own, so a missing file is told apart
        // from a button that failed to take its icon.
        QVERIFY(!QIcon(":/botoes/" + picture + ".svg").pixmap(24, 24).isNull());
        QVERIFY(!btn.icon().pixmap(24, 24).isNull());
    }

    // The constructor alone gives the 90 by 44 size and the eCustom kind.
    void botaoNovoTem90Por44() {
        TeBitBtn2 btn;
        QCOMPARE(btn.size(), QSize(90, 44));
        QCOMPARE(btn.kindPersonalizado(), TeBitBtn2::eCustom);
    }

    // Here no caption or hint is preset, so both come wholly from the kind.
    void fecharSemLegenda() {
        TeBitBtn2 btn;
        btn.setKindPersonalizado(TeBitBtn2::eFechar);
        QCOMPARE(btn.text(), QStringLiteral("&Fechar"));
        QCOMPARE(btn.toolTip(), QStringLiteral("Fecha o formulario atual."));
    }

    void legendaPropriaVoltaAoPersonalizado_data() {
        QTest::addColumn<bool>("caption");
        QTest::newRow("legenda") << true;
        QTest::newRow("dica") << false;
    }
    // Either override, caption or hint, must reset the kind to eCustom. With the hint row the
    // caption is untouched and stays "&Grafico".
    void legendaPropriaVoltaAoPersonalizado() {
        QFETCH(bool, caption);
        TeBitBtn2 btn;
        btn.setKindPersonalizado(TeBitBtn2::eGrafico);
        // The cache key identifies the icon, so comparing it later shows the picture was kept
        // rather than reloaded or cleared.
        const qint64 picture = btn.icon().cacheKey();
        if (caption)
            btn.setText("Exportar");
        else
            btn.setToolTip("Exporta a grade.");
        QCOMPARE(btn.kindPersonalizado(), TeBitBtn2::eCustom);
        QCOMPARE(btn.icon().cacheKey(), picture);
        QCOMPARE(btn.text(), caption ? QStringLiteral("Exportar") : QStringLiteral("&Grafico"));
    }

    // Esc reaches the button only through the dialog's key handling, so the dialog must be shown
    // and active before the key is sent.
    void escClicaOBotaoSair() {
        QDialog dlg;
        auto* layout = new QVBoxLayout(&dlg);
        auto* sair = new TeBitBtn2(&dlg);
        sair->setKindPersonalizado(TeBitBtn2::eSair);
        layout->addWidget(sair);
        QSignalSpy clicks(sair, &QAbstractButton::clicked);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QVERIFY(sair->isCancelButton());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(clicks.count(), 1);
    }

    // The kind is set before the modal result because setting a kind resets it to 0, as
    // tiposDeBotao shows. The reverse order would leave the click with no result to close on.
    void resultadoModalFechaAJanela() {
        QDialog dlg;
        auto* btn = new TeBitBtn2(&dlg);
        btn->setKindPersonalizado(TeBitBtn2::eConfirmar);
        btn->setModalResult(QDialog::Accepted);
        dlg.show();
        btn->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
    }

    // TeBitBtn is given a TeBitBtn2 kind value, so both classes share one kind enum and the same
    // caption and icon table.
    void varianteAntigaMesmaLegenda() {
        TeBitBtn btn;
        btn.setKindPersonalizado(TeBitBtn2::eConfirmar);
        QCOMPARE(btn.text(), QStringLiteral("&Confirma"));
        QVERIFY(!btn.icon().pixmap(24, 24).isNull());
    }
};

QTEST_MAIN(TestTeBitBtn2)
#include "test_tebitbtn2.moc"
