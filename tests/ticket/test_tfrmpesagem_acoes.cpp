// The ticket window's report, e-mail and delete commands on the fixture company, shown offscreen: the
// preview of a stored ticket through the output seam, "Envio E-mail" reaching the e-mail checks, and
// "Excluir" of a "Ticket" weighing taking its receivable with it.
#include <QPushButton>
#include <QTest>

#include "mail/emailticket.h"
#include "scale/dispositivosbalanca.h"
#include "tests/reports/apoio.h"
#include "tests/support/empresateste.h"
#include "tests/support/linhastabela.h"
#include "ticket/tfrmpesagem.h"
#include "ui_tfrmpesagem.h"

using namespace qx;

namespace {

struct Janela {
    EmpresaTeste e;
    DispositivosBalanca disp;
    teste::SaidaTeste* saida = nullptr;  // owned by the window's printing
    std::unique_ptr<TfrmPesagem> frm;

    bool abre(const std::function<void(TDM&)>& ajusta = {}, const QString& chaveLayout = {}) {
        if (!e.abre()) return false;
        e.dm->setUsuarioLogado(QStringLiteral("ADMIN"));
        if (ajusta) ajusta(*e.dm);
        OpcoesPesagem o;
        o.chaveLayout = chaveLayout;
        o.saida = [this] {
            auto s = std::make_unique<teste::SaidaTeste>();
            saida = s.get();
            return std::unique_ptr<rel::SaidaRelatorio>(std::move(s));
        };
        frm = std::make_unique<TfrmPesagem>(*e.dm, disp, e.dialogs, nullptr, o);
        frm->show();
        return QTest::qWaitForWindowExposed(frm.get());
    }
    Ui::TfrmPesagem& ui() { return frm->ui(); }
    // Moves back through the view until the ticket is shown (bounded by the view's size).
    bool mostra(const QString& ticket) {
        for (int i = 0; i < 50 && ui().edtNumeroTicket->text() != ticket; ++i) frm->btnAnteriorClick();
        return ui().edtNumeroTicket->text() == ticket;
    }
};

}  // namespace

class TestTfrmPesagemAcoes : public QObject {
    Q_OBJECT
private slots:
    // The main window's layout key reaches the preview: the keys with signature lines print them.
    void visualizaTicketMostrado_data() {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<bool>("assinatura");
        QTest::newRow("FAST") << QStringLiteral("FAST") << false;
        QTest::newRow("PELTRAK") << QStringLiteral("PELTRAK") << true;
        QTest::newRow("SANDOVERIA") << QStringLiteral("SANDOVERIA") << true;
    }

    void visualizaTicketMostrado() {
        QFETCH(QString, chave);
        QFETCH(bool, assinatura);
        Janela j;
        QVERIFY(j.abre([](TDM& dm) { dm.TipoImp = QStringLiteral("LASER"); }, chave));
        QVERIFY(j.saida);
        const QString ticket = j.ui().edtNumeroTicket->text();
        const QString placa = j.ui().edtPlaca->text().trimmed();
        QVERIFY(!ticket.isEmpty() && !placa.isEmpty());
        QVERIFY(j.ui().btnVisualizar->isEnabled());
        QTest::mouseClick(j.ui().btnVisualizar, Qt::LeftButton);
        QCOMPARE(j.e.dialogs.texts(), QStringList());
        QCOMPARE(j.saida->visualizados.size(), 1);
        QTemporaryDir d;
        const QString pdf = d.filePath(QStringLiteral("v.pdf"));
        QVERIFY(j.saida->visualizados.front().pdf(pdf));
        const QStringList linhas = teste::linhasPdf(pdf);
        QVERIFY2(teste::conta(linhas, ticket) > 0, qPrintable(linhas.join('\n')));
        QVERIFY2(teste::conta(linhas, placa) > 0, qPrintable(linhas.join('\n')));
        QVERIFY2((teste::conta(linhas, QStringLiteral("Ass:____")) > 0) == assinatura,
                 qPrintable(linhas.join('\n')));
    }

    // The command goes to the e-mail layer with the ticket and client shown: its checks answer the operator
    // (the fixture's clients have no address, so nothing is sent).
    void envioEmailChegaAoEmail_data() {
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("sem cliente") << "000008" << msgEmail::kClienteVazio;
        QTest::newRow("cliente sem e-mail") << "000007" << msgEmail::clienteSemEmail(QStringLiteral("5"));
    }
    void envioEmailChegaAoEmail() {
        QFETCH(QString, ticket);
        QFETCH(QString, mensagem);
        Janela j;
        QVERIFY(j.abre());
        QVERIFY(j.mostra(ticket));
        QVERIFY(j.ui().btnEnvioEmail->isEnabled());
        QTest::mouseClick(j.ui().btnEnvioEmail, Qt::LeftButton);
        QCOMPARE(j.e.dialogs.texts(), QStringList{mensagem});
    }

    void excluiTicketComTitulo() {
        Janela j;
        QVERIFY(j.abre());
        QVERIFY(j.mostra(QStringLiteral("000003")));
        QCOMPARE(linhasCom(j.e.dados, "SIRBMOV", "NUMERO_DOC", "000003").size(), size_t(1));
        j.e.dialogs.answers.push_back(BtnYes);
        QTest::mouseClick(j.ui().BtnExcluir, Qt::LeftButton);
        QCOMPARE(j.e.dialogs.texts(), QStringList{kMsgConfirmaExcluir});
        QVERIFY(linhasCom(j.e.dados, "PESAGEM", "CODIGO", "000003").empty());
        QVERIFY(linhasCom(j.e.dados, "SIRBMOV", "NUMERO_DOC", "000003").empty());
        QVERIFY(j.ui().edtNumeroTicket->text() != QStringLiteral("000003"));
    }
};

QTEST_MAIN(TestTfrmPesagemAcoes)
#include "test_tfrmpesagem_acoes.moc"
