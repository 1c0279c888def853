// Qt's own texts in Portuguese once the program has loaded Qt's translations.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "app/traducoes.h"

class TestTraducoes : public QObject {
    Q_OBJECT

private slots:
    // initTestCase runs once before any test function, so every check below sees Qt's translations
    // already installed, and a false return fails the whole run.
    void initTestCase() { QVERIFY(qx::instalaTraducoesQt(*qApp)); }

    void botoesPadrao_data() {
        QTest::addColumn<int>("botao");
        QTest::addColumn<QString>("texto");
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << "OK";
        QTest::newRow("cancelar") << int(QDialogButtonBox::Cancel) << "Cancelar";
        QTest::newRow("sim") << int(QDialogButtonBox::Yes) << "Sim";
        QTest::newRow("não") << int(QDialogButtonBox::No) << "Não";
        QTest::newRow("fechar") << int(QDialogButtonBox::Close) << "Fechar";
    }
    void botoesPadrao() {
        QFETCH(int, botao);
        QFETCH(QString, texto);
        // A box with only this one standard button. The '&' accelerator markers are stripped
        // before comparing because translated labels may carry them, as in "&Cancelar".
        QDialogButtonBox caixa{QDialogButtonBox::StandardButton(botao)};
        QCOMPARE(caixa.button(QDialogButtonBox::StandardButton(botao))->text().remove(QLatin1Char('&')),
                 texto);
    }

    void menuDoCampoDeTexto() {
        QLineEdit campo;
        // createStandardContextMenu hands the menu to the caller, so the unique_ptr deletes it at
        // the end of the test.
        std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
        QStringList textos;
        for (QAction* a : menu->actions())
            textos << a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        for (const char* t : {"Desfazer", "Recortar", "Copiar", "Colar", "Selecionar tudo"})
            QVERIFY2(textos.contains(QString::fromUtf8(t)), qPrintable(textos.join('|')));
    }
};

QTEST_MAIN(TestTraducoes)
#include "test_traducoes.moc"
