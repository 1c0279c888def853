// The main window: caption, status bar and clock, commands, styles, and the checks of its first activation.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/comandos.h"
#include "app/inicializacao.h"
#include "app/lancadorerp.h"
#include "app/tfrmauditoria.h"
#include "app/tfrmprincipal.h"
#include "app/tfrmsobre.h"
#include "data/inifile.h"
#include "data/seams/clock.h"
#include "data/seams/scripteddialogs.h"
#include "data/tdm.h"
#include "tests/support/empresateste.h"
#include "tests/support/modalhelper.h"

using namespace qx;

namespace {

// Tests the main window over a started data module. Principal builds a test company, scripted
// dialogs, a fixed clock and the module, then the window, with an ERP launcher that only records
// options. Shutdown requests are counted instead of ending the program. inicia runs FormCreate and
// then FormActivate, with a default login unless one is given, and that is where the startup
// checks happen. Tests that open modal windows register a handler with whenModal before triggering
// a command. The handler records what it sees and closes the window.
const QDateTime kAgora(QDate(2024, 3, 15), QTime(10, 11, 12));  // a Friday

// Records only the option of each call and reports success. erpPorComando and reindexaLancaErp
// check the recorded list.
struct LancadorGravado : LancadorErp {
    QStringList opcoes;
    bool ExecutaQXZUNQxHarbour(const QString& opcao, bool, const QString&, const QString&,
                               const QString&) override {
        opcoes << opcao;
        return true;
    }
};

// A started data module on a test company and a main window over it.
struct Principal {
    EmpresaTeste empresa;
    ScriptedDialogs dialogs;
    FixedClock clock{kAgora};
    TDM dm{dialogs, clock};
    LancadorGravado erp;
    std::unique_ptr<TfrmPrincipal> frm;
    // Counts calls to encerraAplicacao, which the constructor points here instead of ending the
    // program.
    int encerramentos = 0;

    explicit Principal(const QString& extraIni = {})
        : empresa(EmpresaTeste::SoErp, QStringLiteral("sis/FIRMA1")) {
        empresa.escreveIni(extraIni);
        Inicializacao(dm, nullptr).criaModuloDados(empresa.ini);
        frm = std::make_unique<TfrmPrincipal>(ServicosPrincipal{dm, dialogs, clock, erp, nullptr});
        frm->encerraAplicacao = [this] { ++encerramentos; };
    }
    void inicia(ArgumentosLogin l = {}) {
        // Without login arguments, it logs in as OPERADOR with the flag set. The status and
        // company panels then show that user.
        if (!l.presentes) l = {QStringLiteral("OPERADOR"), QStringLiteral("x"), true};
        frm->FormCreate(l);
        // FormCreate must come first; FormActivate then runs the first-activation checks and opens
        // the tickets.
        frm->FormActivate();
    }
};

}  // namespace

class TestTfrmPrincipal : public QObject {
    Q_OBJECT

private slots:
    // The icon resources are used through ":/" paths and must be registered before any test reads
    // them.
    void initTestCase() { Q_INIT_RESOURCE(qxbalanca); }

    void tituloDaJanela() {
        Principal p;
        QCOMPARE(p.frm->windowTitle(), QStringLiteral("Q.X. Balança"));
    }

    // Fails when the resource is missing or Qt's SVG image plugin is not installed.
    void iconeDoPrograma() {
        const QIcon icone(QStringLiteral(":/icones/qxbalanca.svg"));
        QVERIFY(!icone.pixmap(64, 64).isNull());
    }

    void barraDeStatus() {
        Principal p;
        p.inicia();
        QCOMPARE(p.frm->painelStatus(0)->text(), QStringLiteral("Q.X. - Sistema "));
        // The date panel shows the weekday abbreviation and then dd/MM/yyyy of kAgora.
        QCOMPARE(p.frm->painelStatus(1)->text(), QStringLiteral("Sex - 15/03/2024"));
        QCOMPARE(p.frm->painelStatus(3)->text(), QStringLiteral("Formulário Principal"));
        // The user panel carries two spaces between the label and the name.
        QCOMPARE(p.frm->painelStatus(4)->text(), QStringLiteral("Usuário:  OPERADOR"));
        // Panel 3 is the widget named lblStatus, the one the commands rewrite while their windows
        // are open.
        QCOMPARE(p.frm->statusBar()->findChild<QLabel*>(QStringLiteral("lblStatus")), p.frm->painelStatus(3));
    }

    // The clock panel follows the clock every second.
    void relogio() {
        Principal p;
        // The clock panel is filled when the window is built, before inicia is called.
        QCOMPARE(p.frm->painelStatus(2)->text(), QStringLiteral("Hora: 10:11:12"));
        QCOMPARE(p.frm->relogio().interval(), 1000);
        QVERIFY(p.frm->relogio().isActive());
        // The fixed clock is moved forward. QTRY_COMPARE then waits up to 3 seconds of real time
        // for the one-second timer to show the new time.
        p.clock.advanceSeconds(1);
        QTRY_COMPARE_WITH_TIMEOUT(p.frm->painelStatus(2)->text(), QStringLiteral("Hora: 10:11:13"), 3000);
    }

    void painelEmpresa() {
        Principal p;
        p.inicia();
        auto texto = [&](const char* nome) { return p.frm->findChild<QLabel*>(QLatin1String(nome))->text(); };
        QCOMPARE(texto("lblEmpresa"), QStringLiteral("Empresa: CAL DO VALE LTDA"));
        QCOMPARE(texto("lblEndereco"), QStringLiteral("End.: ROD MG-050 KM 12 Nº:S/N - GALPAO 2"));
        QCOMPARE(texto("lblBairro"), QStringLiteral("Bairro: DISTRITO INDUSTRIAL"));
        QCOMPARE(texto("lblCidadeUF"), QStringLiteral("Cidade/UF: ARCOS-MG"));
        QCOMPARE(texto("lblTelefone"), QStringLiteral("Telefone: (37)3351-0000"));
        QCOMPARE(texto("lblUsuario"), QStringLiteral("Usuário: OPERADOR"));
        QCOMPARE(p.frm->Gerador(), QStringLiteral("FORTES"));
        QCOMPARE(p.frm->UsuarioLogado(), QStringLiteral("OPERADOR"));
        // The login reaches the module as well as the window.
        QCOMPARE(p.dm.usuarioLogado(), QStringLiteral("OPERADOR"));
    }

    // A clean start: the wait window around the opening of the recent tickets, nothing else shown.
    void inicioNormal() {
        Principal p;
        p.inicia();
        QVERIFY(p.dialogs.shown.empty());
        // The wait window gets exactly these two texts in order.
        QCOMPARE(p.dialogs.waitTexts, (QStringList{"Iniciando Sistema...", ""}));
        QVERIFY(p.dm.tbPesagem.isOpen());
        QVERIFY(!p.frm->encerrando());
        QCOMPARE(p.encerramentos, 0);
        QVERIFY(p.erp.opcoes.isEmpty());
        // Later activations do nothing.
        p.frm->FormActivate();
        // Nothing is added on a second activation, so the startup checks run only once.
        QCOMPARE(p.dialogs.waitTexts.size(), 2);
    }

    void desligaEncerra() {
        Principal p;
        // The marker file is looked for in the module's root directory. The message shows its full
        // path.
        const QString marca = QDir(p.dm.DiretorioRaiz).filePath(QStringLiteral("desliga.qx"));
        QFile f(marca);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        p.inicia();
        QCOMPARE(p.dialogs.texts(),
                 QStringList{QStringLiteral(" QXBalança será encerrado!\nArquivo desliga.qx no diretório ") +
                             marca});
        // Startup stops before the wait window and before the ticket table opens. The application
        // is asked to end exactly once.
        QVERIFY(p.frm->encerrando());
        QCOMPARE(p.encerramentos, 1);
        QVERIFY(p.dialogs.waitTexts.isEmpty());
        QVERIFY(!p.dm.tbPesagem.isOpen());
        // The user panel is still filled, so the login was applied before the marker was found.
        QCOMPARE(p.frm->painelStatus(4)->text(), QStringLiteral("Usuário:  OPERADOR"));
    }

    // The message names the index in upper case with a CDX suffix. With two files deleted, only
    // PEDATPES is reported: the checks stop at the first missing index.
    void indicesDoTicket_data() {
        QTest::addColumn<QStringList>("apagar");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("PECODPES") << QStringList{"PECODPES.cdx"}
                                  << "Índice PECODPES.CDX não existe! Contate o Suporte.";
        QTest::newRow("PEDATPES") << QStringList{"PEDATPES.cdx"}
                                  << "Índice PEDATPES.CDX não existe! Contate o Suporte.";
        QTest::newRow("PEPLAPES") << QStringList{"PEPLAPES.cdx"}
                                  << "Índice PEPLAPES.CDX não existe! Contate o Suporte.";
        QTest::newRow("first missing only") << QStringList{"PEPLAPES.cdx", "PEDATPES.cdx"}
                                            << "Índice PEDATPES.CDX não existe! Contate o Suporte.";
    }
    void indicesDoTicket() {
        QFETCH(QStringList, apagar);
        QFETCH(QString, mensagem);
        Principal p;
        // The index files are removed before inicia, so the first-activation checks find them
        // missing.
        for (const QString& a : apagar) QVERIFY(QFile::remove(QDir(p.empresa.dados).filePath(a)));
        p.inicia();
        QCOMPARE(p.dialogs.texts(), QStringList{mensagem});
        QVERIFY(p.frm->encerrando());
        QCOMPARE(p.encerramentos, 1);
        QVERIFY(p.dialogs.waitTexts.isEmpty());
    }

    void reindexaLancaErp() {
        // Reindexa=S in the Balanca section makes startup call the ERP launcher with option "172".
        Principal p(QStringLiteral("[Balanca]\r\nReindexa=S\r\n"));
        p.inicia();
        QCOMPARE(p.erp.opcoes, QStringList{"172"});
    }

    void filtroGridDoErp() {
        Principal p;
        // The file is written in the root directory before inicia, so startup reads FILTRO_GRID
        // from it.
        QFile f(QDir(p.dm.DiretorioRaiz).filePath(QStringLiteral("qxzunq.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[GERAL]\r\nFILTRO_GRID=S\r\n");
        f.close();
        p.inicia();
        QCOMPARE(p.frm->filtroGrid(), QStringLiteral("S"));
    }

    void argumentosGuardados() {
        Principal p;
        // The login arguments are kept exactly as given, password included.
        p.inicia({QStringLiteral("Q.X."), QStringLiteral("segredo"), true});
        QCOMPARE(p.frm->argumentosLogin().login, QStringLiteral("Q.X."));
        QCOMPARE(p.frm->argumentosLogin().senha, QStringLiteral("segredo"));
        QVERIFY(p.frm->argumentosLogin().presentes);
    }

    // The registry commands open their record windows, modally, on the data module.
    void cadastrosAbremSuasJanelas_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("veículos") << "actVeiculos"
                                  << "Cadastro de Veículos";
        QTest::newRow("espécie") << "actEspecie"
                                 << "Cadastro de Espécie";
        QTest::newRow("check-list") << "actCheckList"
                                    << "Check-List de Carregamento";
    }
    void cadastrosAbremSuasJanelas() {
        QFETCH(QString, id);
        QFETCH(QString, titulo);
        Principal p;
        p.inicia();
        QString visto;
        // The handler runs once the command's window is shown modally. It records the title and
        // closes the window, so the trigger can return.
        const auto para = whenModal([&](QWidget* w) {
            visto = w->windowTitle();
            w->close();
        });
        p.frm->comando(id)->trigger();
        para();
        QCOMPARE(visto, titulo);
        // The status panel goes back to "Formulário Principal" after the window closes.
        QCOMPARE(p.frm->painelStatus(3)->text(), QStringLiteral("Formulário Principal"));
    }

    void relatoriosAbremSuasJanelas_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("status");
        QTest::newRow("movimentação geral") << "actMovGeral"
                                            << "Movimentação Geral"
                                            << "Relatório Movimentação Mensal";
        QTest::newRow("veículo / fornecedor") << "actMovVeiculoFornecedor"
                                              << "Movimentação Mensal/Veículo"
                                              << "Relatório Movimentação por Veiculo";
        QTest::newRow("veículo / cliente") << "actMovVeiculoCliente"
                                           << "Movimentação Mensal de Veículos/Cliente"
                                           << "Rel Movimentação de Veiculos por Cliente";
        QTest::newRow("por data") << "actMovData"
                                  << "Relatório de Movimentação por Data"
                                  << "Relatório Movimentação por Data";
        QTest::newRow("diárias") << "actMovDiarias"
                                 << "Relatório de Movimentações"
                                 << "Relatório Movimentação Diárias";
        QTest::newRow("cliente / silo") << "actMovClienteSilo"
                                        << "Cliente/Silo"
                                        << "Relatório Movimentação Cliente Por Silo";
        QTest::newRow("ticket de pesagem") << "actRelTicket"
                                           << "Relatório de Ticket de Pesagem "
                                           << "Relatório de Ticket de Pesagem";
    }
    void relatoriosAbremSuasJanelas() {
        QFETCH(QString, id);
        QFETCH(QString, titulo);
        QFETCH(QString, status);
        Principal p;
        p.inicia();
        QString visto, statusAberta;
        // The status panel is read inside the handler, while the report window is still open, and
        // again after it closes.
        const auto para = whenModal([&](QWidget* w) {
            visto = w->windowTitle();
            statusAberta = p.frm->painelStatus(3)->text();
            w->close();
        });
        QVERIFY(p.frm->comando(id)->isEnabled());
        p.frm->comando(id)->trigger();
        para();
        QCOMPARE(visto, titulo);
        QCOMPARE(statusAberta, status);
        QCOMPARE(p.frm->painelStatus(3)->text(), QStringLiteral("Formulário Principal"));
    }

    // Commands whose windows are not built yet stay disabled; every command is one action.
    void comandos_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("habilitado");
        // Every other command in comandosPrincipal is expected to be enabled.
        const QStringList desabilitados = {"actAlterarSenha", "actConfigurarUsuarios", "actLogoff",
                                           // without scale devices
                                           "actTicketPesagem", "actTesteComunicacao"};
        for (const Comando& c : comandosPrincipal())
            QTest::newRow(c.id) << QString::fromLatin1(c.id) << !desabilitados.contains(QLatin1String(c.id));
    }
    void comandos() {
        QFETCH(QString, id);
        QFETCH(bool, habilitado);
        Principal p;
        QAction* a = p.frm->comando(id);
        QVERIFY(a);
        QCOMPARE(a->isEnabled(), habilitado);
        QCOMPARE(a->objectName(), id);
        // The window holds exactly one action per entry of comandosPrincipal.
        QCOMPARE(p.frm->comandos().size(), qsizetype(comandosPrincipal().size()));
    }

    void legendasEGrupos() {
        Principal p;
        QCOMPARE(p.frm->comando("actSair")->text(), QStringLiteral("&Sair Sistema"));
        QCOMPARE(p.frm->comando("actSair")->toolTip(), QStringLiteral("Finaliza o Sistema"));
        QCOMPARE(p.frm->comando("actTicketPesagem")->text(), QStringLiteral("Ticket  &Pesagem"));
        // Buttons are counted inside each ribbon group: 6 registry, 2 invoice, 7 reports.
        QCOMPARE(p.frm->grupo("grpCadastro")->findChildren<QToolButton*>().size(), 6);
        QCOMPARE(p.frm->grupo("grpNotaFiscal")->findChildren<QToolButton*>().size(), 2);
        QCOMPARE(p.frm->grupo("grpRelatorios")->findChildren<QToolButton*>().size(), 7);
        QCOMPARE(p.frm->grupo("grpEstilos")->title(), QStringLiteral("&E S T I L O S"));
        auto* rapido = p.frm->findChild<QToolBar*>(QStringLiteral("tbAcessoRapido"));
        QStringList ids;
        for (QAction* a : rapido->actions()) ids << a->objectName();
        // The quick access toolbar holds these four actions in this order.
        QCOMPARE(ids, (QStringList{"actSair", "actSilver", "actObisidian", "actLuna"}));
    }

    void erpPorComando_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("opcao");
        QTest::newRow("Produto") << "actProduto"
                                 << "16";
        QTest::newRow("Cliente") << "actCliente"
                                 << "14";
        QTest::newRow("Fornecedor") << "actFornecedor"
                                    << "15";
        QTest::newRow("Transportador") << "actTransportador"
                                       << "18";
        QTest::newRow("NFe") << "actNFePedidos"
                             << "639";
        QTest::newRow("Ticket") << "actTicketNF"
                                << "640";
    }
    void erpPorComando() {
        QFETCH(QString, id);
        QFETCH(QString, opcao);
        Principal p;
        p.frm->comando(id)->trigger();
        QCOMPARE(p.erp.opcoes, QStringList{opcao});
    }

    void estilos_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("esquema");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("Luna") << "actLuna"
                              << "Blue"
                              << "0";
        QTest::newRow("Silver") << "actSilver"
                                << "Silver"
                                << "1";
        QTest::newRow("Obisidian") << "actObisidian"
                                   << "Black"
                                   << "2";
    }
    // The style is written to Balanca.ESTILO, but every start shows the white scheme.
    void estilos() {
        QFETCH(QString, id);
        QFETCH(QString, esquema);
        QFETCH(QString, gravado);
        Principal p;
        QCOMPARE(p.frm->esquemaFita(), QStringLiteral("White"));
        p.frm->comando(id)->trigger();
        QCOMPARE(p.frm->esquemaFita(), esquema);
        IniFile ini;
        QVERIFY(ini.load(p.empresa.ini));
        QCOMPARE(ini.readString("Balanca", "ESTILO"), gravado);
        // A second window over the same module still opens on White, whatever was saved.
        TfrmPrincipal outra(ServicosPrincipal{p.dm, p.dialogs, p.clock, p.erp, nullptr});
        QCOMPARE(outra.esquemaFita(), QStringLiteral("White"));
    }

    // "Trilha de Auditoria" opens the trail of the company's data directory.
    void trilhaAuditoria() {
        Principal p;
        // An audit record is written to the data directory first, so the trail window has one
        // ticket to list.
        QVERIFY(qx::Auditoria(p.dm.DiretorioDados)
                    .registra(kAgora, QStringLiteral("ADMIN"), qx::EventoAuditoria::Exclusao,
                              QStringLiteral("000007"), QStringLiteral("KLM-4567"),
                              QStringLiteral("CODIGO=000007"), {}));
        QString aberta, status;
        QStringList tickets;
        whenModal([&](QWidget* w) {
            aberta = w->objectName();
            status = p.frm->painelStatus(3)->text();
            if (auto* t = qobject_cast<TfrmAuditoria*>(w))
                for (const qx::RegistroAuditoria& r : t->registros()) tickets << r.ticket;
            w->close();
        });
        p.frm->comando("actTrilhaAuditoria")->trigger();
        QCOMPARE(aberta, QStringLiteral("TfrmAuditoria"));
        QCOMPARE(status, QStringLiteral("Trilha de Auditoria."));
        QCOMPARE(tickets, QStringList{QStringLiteral("000007")});
        QCOMPARE(p.frm->painelStatus(3)->text(), QStringLiteral("Formulário Principal"));
    }

    void backupEmAndamento() {
        Principal p;
        const QString marca = p.empresa.base.filePath(QStringLiteral("desliga.txt"));
        // The hook points at a file under the company base. While that file exists, the settings
        // command refuses with a message instead of opening the window.
        p.frm->marcaBackup = [&] { return marca; };
        QFile f(marca);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        p.frm->comando("actConfiguracoes")->trigger();
        QCOMPARE(p.dialogs.texts(), QStringList{"Backup em andamento. Aguarde ser finalizado!"});
        // Once the marker is removed, the same command opens the settings window with its own
        // status text.
        QVERIFY(QFile::remove(marca));
        QString aberta, status;
        whenModal([&](QWidget* w) {
            aberta = w->objectName();
            status = p.frm->painelStatus(3)->text();
            w->close();
        });
        p.frm->comando("actConfiguracoes")->trigger();
        QCOMPARE(aberta, QStringLiteral("TfrmConfiguracoes"));
        QCOMPARE(status, QStringLiteral("Formulário de Configuraçãos da Porta Serial"));
        QCOMPARE(p.frm->painelStatus(3)->text(), QStringLiteral("Formulário Principal"));
    }

    // Every ribbon command has a drawing of its own, at the size of its row.
    void iconesDaFita() {
        Principal p;
        for (const Comando& c : comandosPrincipal()) {
            // The file name is the id without its first three characters, in lower case: "actSair"
            // gives ":/icones/comandos/sair.svg".
            const QString arquivo =
                QStringLiteral(":/icones/comandos/%1.svg").arg(QString::fromLatin1(c.id).mid(3).toLower());
            QVERIFY2(QFile::exists(arquivo), c.id);
            QVERIFY2(!p.frm->comando(QLatin1String(c.id))->icon().pixmap(32, 32).isNull(), c.id);
        }
        for (QToolButton* b : p.frm->findChildren<QToolButton*>()) {
            // Only buttons placed directly in a group box count as ribbon buttons. Other tool
            // buttons are skipped.
            if (!qobject_cast<QGroupBox*>(b->parentWidget())) continue;
            QCOMPARE(b->iconSize(), QSize(32, 32));
            const QPixmap pm = b->icon().pixmap(b->iconSize());
            QCOMPARE(pm.size(), QSize(32, 32));
        }
        // The quick access toolbar uses smaller 20 by 20 icons.
        QCOMPARE(p.frm->findChild<QToolBar*>(QStringLiteral("tbAcessoRapido"))->iconSize(), QSize(20, 20));
    }

    void sairFecha() {
        Principal p;
        p.frm->show();
        QVERIFY(p.frm->isVisible());
        // Sair hides the window.
        p.frm->comando("actSair")->trigger();
        QVERIFY(!p.frm->isVisible());
    }

    void logoNoCanto() {
        Principal p;
        // The window is sized and shown before the logo's place is read.
        p.frm->resize(900, 600);
        p.frm->show();
        QLabel* logo = p.frm->logoQX();
        // The logo sits 20 pixels from the right edge and 33 from the bottom of the window.
        QCOMPARE(logo->x(), p.frm->width() - logo->width() - 20);
        QCOMPARE(logo->y(), p.frm->height() - logo->height() - 33);
    }

    void versao_data() {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("saida");
        QTest::newRow("two") << "0.1"
                             << "0.1.0.0";
        QTest::newRow("four") << "2.3.4.5"
                              << "2.3.4.5";
        QTest::newRow("three") << "1.10.7"
                               << "1.10.7.0";
    }
    void versao() {
        QFETCH(QString, entrada);
        QFETCH(QString, saida);
        QCOMPARE(TfrmSobre::versaoQuatroPartes(entrada), saida);
    }

    void janelaSobre() {
        TfrmSobre frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("Informação do Sistema !"));
        QCOMPARE(frm.findChild<QLabel*>("lblPrograma")->text(), QStringLiteral("QXBalança"));
        QVERIFY(frm.findChild<QLabel*>("lblVersao")->text().startsWith(QStringLiteral("Versão : ")));
        QString status;
        // The hook stands for what the main window does on close. btnFecharClick must call it.
        frm.aoFechar = [&] { status = QStringLiteral("Formulário Principal"); };
        frm.btnFecharClick();
        QCOMPARE(status, QStringLiteral("Formulário Principal"));
    }
};

// Builds the application object the widgets need and runs every slot of the class.
QTEST_MAIN(TestTfrmPrincipal)
#include "test_tfrmprincipal.moc"
