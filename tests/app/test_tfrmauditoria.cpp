// The "Trilha de Auditoria" window on the demo company after two station processes saved tickets through
// the ticket save: one record per stored ticket, the filters, the values of the selected record, the chain
// found intact, and found broken at the record edited by hand afterwards.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/tfrmauditoria.h"
#include "tests/support/linhastabela.h"
#include "ui_tfrmauditoria.h"
#include "xbase/table.hpp"

class TestTfrmAuditoria : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_dados;
    // Filled in the order linhasTabela returns PESAGEM's rows.
    QStringList m_tickets;  // PESAGEM's codes after the saves

    // Returns the program's exit code, or -1 if it has not finished within 120 seconds.
    static int roda(const char* programa, const QStringList& argumentos) {
        QProcess p;
        p.start(QLatin1String(programa), argumentos);
        if (!p.waitForFinished(120000)) return -1;
        return p.exitCode();
    }
    // Reads the text of column c from every row of the window's model; each cell is expected to
    // have an item.
    QStringList coluna(TfrmAuditoria& frm, int c) {
        QStringList out;
        for (int r = 0; r < frm.modelo()->rowCount(); ++r) out << frm.modelo()->item(r, c)->text();
        return out;
    }

private slots:
    void initTestCase() {
        QCOMPARE(roda(QX_DEMO, {m_dir.path()}), 0);
        m_dados = m_dir.filePath(QStringLiteral("FIRMA1"));
        // Two stations saving six tickets each give the twelve tickets checked below.
        QCOMPARE(roda(QX_STATIONS, {m_dados, "--stations", "2", "--tickets", "6", "--seed", "4"}), 0);
        for (auto& l : linhasTabela(m_dados, "PESAGEM")) m_tickets << QString::fromStdString(l["CODIGO"]);
        QCOMPARE(m_tickets.size(), 12);
    }

    void listaAsGravacoes() {
        TfrmAuditoria frm(m_dados, QDate::currentDate());
        frm.show();
        QCOMPARE(frm.modelo()->rowCount(), m_tickets.size());
        // Column 4 holds the ticket code. Both lists are sorted because the trail's order need not
        // match PESAGEM's.
        QStringList tickets = coluna(frm, 4), esperados = m_tickets;
        tickets.sort();
        esperados.sort();
        QCOMPARE(tickets, esperados);
        // Column 3 is the operation; every record here comes from a new ticket, so all read
        // INCLUSAO.
        QCOMPARE(coluna(frm, 3), QStringList(m_tickets.size(), QStringLiteral("INCLUSAO")));
        QStringList sequencias;
        // Column 0 is the sequence, expected as 1 to 12 in the order the rows are shown.
        for (int i = 1; i <= m_tickets.size(); ++i) sequencias << QString::number(i);
        QCOMPARE(coluna(frm, 0), sequencias);
        QCOMPARE(frm.ui()->lblSituacao->text(), QStringLiteral("12 registro(s)."));
        // verifica returns true for an unbroken chain and replaces the status text with its
        // result.
        QVERIFY(frm.verifica());
        QCOMPARE(frm.ui()->lblSituacao->text(),
                 QStringLiteral("Trilha íntegra: 12 registro(s) verificados, nenhuma alteração encontrada."));
    }

    void filtros() {
        TfrmAuditoria frm(m_dados, QDate::currentDate());
        const QString ticket = m_tickets.at(3);
        // The code is typed as its number, since toInt drops any leading zeros the stored code
        // has. The filter must still find exactly that ticket.
        frm.ui()->edtTicket->setText(QString::number(ticket.toInt()));
        QTest::mouseClick(frm.ui()->btnFiltrar, Qt::LeftButton);
        QCOMPARE(coluna(frm, 4), QStringList{ticket});
        // Selecting the filtered record fills the after values with its CODIGO line. An inclusion
        // has no before values, so memAntes stays empty.
        QVERIFY2(frm.ui()->memDepois->toPlainText().split('\n').contains("CODIGO=" + ticket),
                 qPrintable(frm.ui()->memDepois->toPlainText()));
        QVERIFY(frm.ui()->memAntes->toPlainText().isEmpty());
        frm.ui()->edtTicket->clear();
        frm.ui()->chkPeriodo->setChecked(true);
        // A period of only tomorrow finds none of the records saved today in initTestCase. Moving
        // its start to today brings back all 12.
        frm.ui()->edtDe->setDate(QDate::currentDate().addDays(1));
        frm.ui()->edtAte->setDate(QDate::currentDate().addDays(1));
        QTest::mouseClick(frm.ui()->btnFiltrar, Qt::LeftButton);
        QCOMPARE(frm.modelo()->rowCount(), 0);
        frm.ui()->edtDe->setDate(QDate::currentDate());
        QTest::mouseClick(frm.ui()->btnFiltrar, Qt::LeftButton);
        QCOMPARE(frm.modelo()->rowCount(), 12);
        frm.ui()->chkPeriodo->setChecked(false);
        // A user name with no records empties the list.
        frm.ui()->edtUsuario->setText(QStringLiteral("ninguem"));
        QTest::mouseClick(frm.ui()->btnFiltrar, Qt::LeftButton);
        QCOMPARE(frm.modelo()->rowCount(), 0);
    }

    // Last: the trail is changed by hand with a table program.
    void registroEditadoAMao() {
        {
            xbase::OpenOptions o;
            // The table is opened exclusively and edited inside the block, so it is closed before
            // the window reads the trail.
            o.mode = xbase::OpenMode::Exclusive;
            auto t = xbase::Table::open(m_dados.toStdString() + "/QXAUDIT.DBF", o);
            // Changes USUARIO of record 5 directly in the table, leaving its stored hash as it
            // was.
            QVERIFY(t->goTo(5));
            t->edit();
            t->putText("USUARIO", "OUTRO");
            t->post();
            t->commit();
        }
        TfrmAuditoria frm(m_dados, QDate::currentDate());
        QTest::mouseClick(frm.ui()->btnVerificar, Qt::LeftButton);
        // Verification names the first record that fails its hash: record 5, whose sequence is
        // also 5.
        QCOMPARE(
            frm.ui()->lblSituacao->text(),
            QStringLiteral("Trilha ADULTERADA: o registro 5 (sequência 5) não confere (its fields do not "
                           "match its hash (edited))."));
    }
};

QTEST_MAIN(TestTfrmAuditoria)
#include "test_tfrmauditoria.moc"
