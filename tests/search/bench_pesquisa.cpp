// The client search over 100,000 clients: time to the first rows, to the whole result, and per keystroke of
// the filter row. Prints one line per measurement (milliseconds). Not run by ctest.
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

#include "empresa.h"
#include "search/listagrid.h"
#include "search/tfrmpesquisageral.h"

using namespace qx;

namespace {

// Builds CLIENTES.DBF in the data directory with the company's CLIENTES fields and an index tag on
// CODIGO_CLI, appending n records one by one and writing them all with a single commit at the end.
void criaClientes(const QString& dir, int n) {
    auto t =
        xbase::Table::create(QDir(dir).filePath("CLIENTES.DBF").toStdString(), company::fieldsOf("CLIENTES"));
    t->createTag({"INDCODCL", "CODIGO_CLI", "", false, false, ""});
    static const char* nomes[] = {"CALCÁRIO", "MINERAÇÃO", "AGRO", "CONSTRUTORA", "TRANSPORTES", "COMÉRCIO"};
    static const char* cidades[] = {"SOROCABA", "ITAPEVA", "CURITIBA", "CAMPINAS", "LONDRINA"};
    for (int i = 1; i <= n; ++i) {
        t->append();
        // Five characters: numbers to 99999, then "A0000", "A0001"...
        const QString codigo = i <= 99999 ? QString::number(i).rightJustified(5)
                                          : u'A' + QString::number(i - 100000).rightJustified(4, u'0');
        t->putText("CODIGO_CLI", codigo.toStdString());
        // The name number is i*7919 mod 100000, so digits vary from row to row: i=1 gives
        // "MINERAÇÃO 7919 LTDA" and i=6 gives "CALCÁRIO 47514 LTDA", which spreads the "%1"…
        // filters below over the whole table.
        t->putText("NOME_CLI",
                   QStringLiteral("%1 %2 LTDA").arg(nomes[i % 6]).arg(i * 7919 % 100000).toStdString());
        t->putText("FANT_CLI", QStringLiteral("FANTASIA %1").arg(i).toStdString());
        t->putText("CIDADE_CLI", cidades[i % 5]);
        t->putText("ESTADO_CLI", "SP");
        t->putText("STATUS_CLI", "A");
        t->putText("END_CLI", QStringLiteral("RUA %1").arg(i % 900).toStdString());
        t->putText("EMAIL", QStringLiteral("cliente%1@exemplo.com.br").arg(i).toStdString());
        t->post();
    }
    t->commit();
}

// Converts the timer's nanoseconds to fractional milliseconds, e.g. 2,500,000 ns gives 2.5.
double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    // Keeps a platform the caller chose and otherwise runs offscreen, so no display is needed; it
    // has to be set before QApplication is built.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // An optional first argument sets the client count, otherwise 100,000.
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    // The empty fixture, so the only clients are the generated ones; the company is opened only
    // after they are written.
    Empresa e(false);
    QElapsedTimer t;
    t.start();
    criaClientes(e.dados, n);
    std::printf("generate %d clients: %.0f ms\n", n, ms(t));
    e.abre();

    // Restarted so the window figure leaves out the generation time.
    t.restart();
    TfrmPesquisaGeral w;
    w.aplicaPerfil(*perfilPesquisa("CLIENTES"), {});
    QSqlQuery q(e.dm->AdsConnection1());
    if (!w.carrega(q, false, {})) return 1;
    w.show();
    QApplication::processEvents();  // the first paint with the first rows
    std::printf("window open with first %d rows: %.1f ms\n", w.modelo()->rowCount(), ms(t));

    QSignalSpy fim(w.modelo(), &ModeloLista::carregamentoConcluido);
    // Keystrokes while the rest is read: how long the event loop waits between slices.
    double pior = 0;
    // Each pass lets the model read one more slice; the longest pass is the worst delay a
    // keystroke would see while loading.
    while (w.modelo()->carregando()) {
        QElapsedTimer fatia;
        fatia.start();
        QApplication::processEvents();
        pior = std::max(pior, ms(fatia));
    }
    std::printf("whole result read: %.0f ms (%d rows), longest event-loop slice %.1f ms\n", ms(t),
                w.modelo()->linhasLidas(), pior);

    QLineEdit* nome = w.grade()->cabecalho()->celula(2);
    double soma = 0, maior = 0;
    int teclas = 0;
    // Types "calc" one letter at a time, then the "%" texts, a prefix that matches, one that
    // matches nothing, and an empty text that clears the filter.
    for (const QString& texto :
         {QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("cal"), QStringLiteral("calc"),
          QStringLiteral("%"), QStringLiteral("%1"), QStringLiteral("%12"), QStringLiteral("%123"),
          QStringLiteral("%1234"), QStringLiteral("mine"), QStringLiteral("zzz"), QString()}) {
        QElapsedTimer k;
        k.start();
        nome->setText(texto);
        // Setting the text alone does not filter; the timed event processing runs the filter and
        // the repaint.
        QApplication::processEvents();  // filter and repaint
        const double d = ms(k);
        std::printf("  filter \"%s\": %d rows, %.1f ms\n", qPrintable(texto), w.modelo()->rowCount(), d);
        soma += d;
        maior = std::max(maior, d);
        ++teclas;
    }
    std::printf("keystroke: mean %.1f ms, max %.1f ms\n", soma / teclas, maior);
    return 0;
}
