// The start-up on the demo company with a real access-control database (embedded engine, made by the
// installer's routine with the demo users): the connection of the data module's creation, the login window
// at start with the company offered, the rights of the signed-in user on the ribbon, a wrong password
// refused, the command line's pair, the end of the program when the login window is closed, and the three
// commands of the access control ("Logoff" signing another user in).
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "access/conexaoacesso.h"
#include "access/configuracaoacesso.h"
#include "access/instalacao.h"
#include "access/ui/tfrmlogin.h"
#include "access/ui/usercontroljanelas.h"
#include "access/usercontrol.h"
#include "app/inicializacao.h"
#include "app/lancadorerp.h"
#include "app/tfrmprincipal.h"
#include "data/inifile.h"
#include "data/seams/clock.h"
#include "data/seams/scripteddialogs.h"
#include "data/tdm.h"

using namespace qx;

namespace {

const QString kSenhaAdmin = QStringLiteral("admin-demo");
const QString kSenhaOperador = QStringLiteral("oper-demo");

struct LancadorGravado : LancadorErp {
    QStringList opcoes;
    bool ExecutaQXZUNQxHarbour(const QString& opcao, bool, const QString&, const QString&,
                               const QString&) override {
        opcoes << opcao;
        return true;
    }
};

template <typename T>
T* filho(QWidget* w, const char* nome) {
    return w->findChild<T*>(QLatin1String(nome));
}

// Fills the login window and presses "&Acessar" once its loop runs.
void preencheEAcessa(TfrmLogin& frm, const QString& login, const QString& senha) {
    QTimer::singleShot(0, &frm, [&frm, login, senha] {
        filho<QLineEdit>(&frm, "edtUsuario")->setText(login);
        filho<QLineEdit>(&frm, "edtSenha")->setText(senha);
        filho<QPushButton>(&frm, "btnAcessar")->click();
    });
}

void fecha(TfrmLogin& frm) {
    QTimer::singleShot(0, &frm, [&frm] { filho<QPushButton>(&frm, "btnFechar")->click(); });
}

// The program's start-up on the demo company, in the order of main.cpp, without the scale and the loop.
struct Inicio {
    ScriptedDialogs dialogs;
    const Clock clock;
    TDM dm{dialogs, clock};
    ControleUsuarios acesso{dialogs, clock};
    LancadorGravado erp;
    QStringList passos;
    std::unique_ptr<TfrmPrincipal> frm;  // destroyed first: it signs the session out
    int encerramentos = 0;

    explicit Inicio(const QString& ini) {
        Inicializacao inicio(dm, nullptr);
        inicio.setControleUsuarios(&acesso);
        inicio.criaModuloDados(ini);
        passos = inicio.passos();
        frm = std::make_unique<TfrmPrincipal>(
            ServicosPrincipal{dm, dialogs, clock, erp, nullptr, acesso.userControl()});
        frm->encerraAplicacao = [this] { ++encerramentos; };
    }
    QAction* comando(const char* id) const { return frm->comando(QLatin1String(id)); }
    QToolButton* botao(const char* nome) const { return frm->findChild<QToolButton*>(QLatin1String(nome)); }
};

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_locks;
    QTemporaryDir m_dir;
    QString m_ini;

private slots:
    void initTestCase() {
        Q_INIT_RESOURCE(qxbalanca);
        // The embedded engine's lock files, set before the client library's first use.
        if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
            qputenv("FIREBIRD_LOCK", QFile::encodeName(m_locks.path()));
        QProcess demo;
        demo.start(QStringLiteral(QX_DEMO), {m_dir.path()});
        QVERIFY(demo.waitForFinished(60000));
        QCOMPARE(demo.exitCode(), 0);
        m_ini = m_dir.filePath(QStringLiteral("Balanca.ini"));

        // What scripts/run.sh has qxaccess-setup --demo do, before the program ever started.
        IniFile ini;
        QVERIFY(ini.load(m_ini));
        const ConfiguracaoAcesso cfg = leConfiguracaoAcesso(ini);
        QVERIFY(cfg.embarcado());
        QCOMPARE(caminhoBancoAcesso(cfg), m_dir.filePath(QStringLiteral("SENHA/QXZUNQUC.FDB")));
        OpcoesInstalacao op;
        op.demo = true;
        op.senhaAdmin = kSenhaAdmin;
        op.senhaOperador = kSenhaOperador;
        const Clock clock;
        const auto instalado = instalaAcesso(cfg, op, clock);
        QVERIFY2(instalado, qPrintable(instalado.erro()));
    }

    void conexaoNaCriacaoDoModulo() {
        Inicio i(m_ini);
        QVERIFY2(i.dialogs.shown.empty(), qPrintable(i.dialogs.texts().join('|')));
        QCOMPARE(i.passos.mid(0, 5),
                 (QStringList{QStringLiteral("ini"), QStringLiteral("chaves"), QStringLiteral("configuracao"),
                              QStringLiteral("acesso"), QStringLiteral("conexao")}));
        QVERIFY(i.acesso.conexao().isOpen());
        QVERIFY(i.acesso.userControl());
        QVERIFY(i.acesso.userControl()->conectado());
        // The missing keys were written, and the embedded engine stays the demo's choice.
        QCOMPARE(i.dm.ini().readString(QStringLiteral("UserControl"), QStringLiteral("IP")),
                 QStringLiteral("local"));
        QVERIFY(i.frm->acesso());
        for (const char* id : {"actAlterarSenha", "actConfigurarUsuarios", "actLogoff"})
            QVERIFY2(i.comando(id)->isEnabled(), id);
    }

    void janelaDeLoginNoInicio() {
        Inicio i(m_ini);
        bool janela = false;
        QString empresa;
        i.frm->acesso()->aoAbrirLogin = [&](TfrmLogin& frm) {
            janela = true;
            empresa = frm.empresa();
            fecha(frm);
        };
        QVERIFY(!i.frm->FormCreate({}));
        QVERIFY(janela);
        QCOMPARE(empresa, i.dm.DadosSisEmpresa);
        QVERIFY(!empresa.isEmpty());
        // "&Fechar" ends the program: no message, the end requested, the first activation does nothing.
        QVERIFY2(i.dialogs.shown.empty(), qPrintable(i.dialogs.texts().join('|')));
        QVERIFY(i.frm->encerrando());
        QCOMPARE(i.encerramentos, 1);
        i.frm->FormActivate();
        QVERIFY(i.frm->primeiraAtivacaoPendente());
    }

    void operadorNaoVeOQueNaoPode() {
        Inicio i(m_ini);
        i.frm->acesso()->aoAbrirLogin = [](TfrmLogin& frm) {
            preencheEAcessa(frm, QStringLiteral("OPERADOR"), kSenhaOperador);
        };
        QVERIFY(i.frm->FormCreate({}));
        i.frm->FormActivate();
        QCOMPARE(i.frm->UsuarioLogado(), QStringLiteral("OPERADOR"));
        QCOMPARE(i.dm.usuarioLogado(), QStringLiteral("OPERADOR"));
        QCOMPARE(i.frm->painelStatus(4)->text(), QStringLiteral("Usuário:  OPERADOR"));

        // No right: the command and its ribbon button are hidden.
        for (const char* id :
             {"actConfiguracoes", "actConfigurarUsuarios", "actProduto", "actTesteComunicacao"})
            QVERIFY2(!i.comando(id)->isVisible() && !i.comando(id)->isEnabled(), id);
        QVERIFY(i.botao("btnConfiguracoes")->isHidden());
        QVERIFY(i.botao("btnConfigurarUsuarios")->isHidden());
        // Neither invoice command: their group goes.
        QVERIFY(i.frm->grupo(QStringLiteral("grpNotaFiscal"))->isHidden());

        // A right on a registry command shows and enables it; on a command that cannot work here
        // (no scale in this test) it shows it, still disabled.
        QVERIFY(i.comando("actVeiculos")->isVisible());
        QVERIFY(i.comando("actVeiculos")->isEnabled());
        QVERIFY(!i.botao("btnVeiculos")->isHidden());
        QVERIFY(i.comando("actTicketPesagem")->isVisible());
        QVERIFY(!i.comando("actTicketPesagem")->isEnabled());
        QVERIFY(i.comando("actSobre")->isVisible() && i.comando("actSobre")->isEnabled());
        QVERIFY(i.comando("actAlterarSenha")->isVisible() && i.comando("actAlterarSenha")->isEnabled());
        QVERIFY(i.comando("actLogoff")->isVisible() && i.comando("actLogoff")->isEnabled());
        QVERIFY(!i.botao("btnSobre")->isHidden());
    }

    void adminVeTudo() {
        Inicio i(m_ini);
        i.frm->acesso()->aoAbrirLogin = [](TfrmLogin& frm) {
            preencheEAcessa(frm, QStringLiteral("ADMIN"), kSenhaAdmin);
        };
        QVERIFY(i.frm->FormCreate({}));
        i.frm->FormActivate();
        QCOMPARE(i.frm->UsuarioLogado(), QStringLiteral("ADMIN"));
        for (QAction* a : i.frm->comandos()) QVERIFY2(a->isVisible(), qPrintable(a->objectName()));
        QVERIFY(i.comando("actConfiguracoes")->isEnabled());
        QVERIFY(i.comando("actConfigurarUsuarios")->isEnabled());
        QVERIFY(!i.botao("btnConfiguracoes")->isHidden());
        QVERIFY(!i.frm->grupo(QStringLiteral("grpNotaFiscal"))->isHidden());
        QVERIFY(i.comando("actVeiculos")->isEnabled());
        // The report commands open for this one.
        QVERIFY(i.comando("actRelTicket")->isEnabled());
        QVERIFY(i.comando("actMovGeral")->isEnabled());
    }

    void senhaErradaRecusada() {
        Inicio i(m_ini);
        int tentativas = 0;
        bool abertaDepoisDoErro = false;
        i.frm->acesso()->aoAbrirLogin = [&](TfrmLogin& frm) {
            QTimer::singleShot(0, &frm, [&] {
                filho<QLineEdit>(&frm, "edtUsuario")->setText(QStringLiteral("ADMIN"));
                filho<QLineEdit>(&frm, "edtSenha")->setText(QStringLiteral("errada"));
                filho<QPushButton>(&frm, "btnAcessar")->click();
                ++tentativas;
                abertaDepoisDoErro = frm.isVisible();
                filho<QPushButton>(&frm, "btnFechar")->click();
            });
        };
        QVERIFY(!i.frm->FormCreate({}));
        QCOMPARE(tentativas, 1);
        QVERIFY(abertaDepoisDoErro);
        QCOMPARE(i.dialogs.shown.size(), size_t(1));  // the refusal
        QVERIFY(i.frm->UsuarioLogado().isEmpty());
        QVERIFY(!i.frm->acesso()->sessao());
        QCOMPARE(i.encerramentos, 1);
    }

    void parDaLinhaDeComando() {
        Inicio i(m_ini);
        bool janela = false;
        i.frm->acesso()->aoAbrirLogin = [&](TfrmLogin& frm) {
            janela = true;
            fecha(frm);
        };
        QVERIFY(i.frm->FormCreate({QStringLiteral("OPERADOR"), kSenhaOperador, true}));
        QVERIFY(!janela);
        QCOMPARE(i.frm->UsuarioLogado(), QStringLiteral("OPERADOR"));
        QVERIFY(!i.comando("actConfiguracoes")->isVisible());
    }

    void logoffTrocaDeUsuario() {
        Inicio i(m_ini);
        i.frm->acesso()->aoAbrirLogin = [](TfrmLogin& frm) {
            preencheEAcessa(frm, QStringLiteral("OPERADOR"), kSenhaOperador);
        };
        QVERIFY(i.frm->FormCreate({}));
        i.frm->FormActivate();
        QVERIFY(i.frm->grupo(QStringLiteral("grpNotaFiscal"))->isHidden());

        i.frm->acesso()->aoAbrirLogin = [](TfrmLogin& frm) {
            preencheEAcessa(frm, QStringLiteral("ADMIN"), kSenhaAdmin);
        };
        i.comando("actLogoff")->trigger();
        QCOMPARE(i.frm->UsuarioLogado(), QStringLiteral("ADMIN"));
        QCOMPARE(i.dm.usuarioLogado(), QStringLiteral("ADMIN"));
        QCOMPARE(i.frm->painelStatus(4)->text(), QStringLiteral("Usuário:  ADMIN"));
        QVERIFY(i.comando("actConfiguracoes")->isVisible());
        QVERIFY(!i.botao("btnConfiguracoes")->isHidden());
        QVERIFY(!i.frm->grupo(QStringLiteral("grpNotaFiscal"))->isHidden());
        QCOMPARE(i.encerramentos, 0);

        // Closing the login window of "Logoff" ends the program.
        i.frm->acesso()->aoAbrirLogin = [](TfrmLogin& frm) { fecha(frm); };
        i.comando("actLogoff")->trigger();
        QCOMPARE(i.encerramentos, 1);
        QVERIFY(i.frm->encerrando());
    }

    void comandosDoControleDeAcesso() {
        Inicio i(m_ini);
        i.frm->acesso()->aoAbrirLogin = [](TfrmLogin& frm) {
            preencheEAcessa(frm, QStringLiteral("ADMIN"), kSenhaAdmin);
        };
        QVERIFY(i.frm->FormCreate({}));
        // Each opens its window; closed here at once by rejecting it.
        for (const char* id : {"actAlterarSenha", "actConfigurarUsuarios"}) {
            QString aberta;
            QTimer::singleShot(0, i.frm.get(), [&] {
                if (QWidget* w = QApplication::activeModalWidget()) {
                    aberta = QLatin1String(w->metaObject()->className());
                    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
                }
            });
            i.comando(id)->trigger();
            QVERIFY2(!aberta.isEmpty(), id);
        }
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
