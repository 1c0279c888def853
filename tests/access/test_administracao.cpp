// The pack's commands on the main window's list: "Configurar Usuários" (users,
// profiles, rights, deactivation, signed-in list, log), "Alterar Senha" and
// "Logoff".

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "access/comandosprincipal.h"
#include "access/ui/tfrmalterarsenha.h"
#include "access/ui/tfrmlogin.h"
#include "access/ui/tfrmusuarios.h"
#include "access/ui/usercontroljanelas.h"
#include "access/usercontrol.h"
#include "bancoteste.h"
#include "data/seams/scripteddialogs.h"

using namespace qx;

namespace {

// Returns the child widget of type T whose object name is nome, searching all descendants, or
// nullptr when there is none.
template <typename T>
T* filho(QWidget* w, const char* nome) {
    return w->findChild<T*>(QLatin1String(nome));
}

// Sets the check box of every item whose Qt::UserRole data is comando; an unknown command changes
// nothing.
void marca(QListWidget* lista, const QString& comando, bool marcado) {
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->data(Qt::UserRole).toString() == comando)
            lista->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

// Runs action on the next modal window once its loop runs.
void quandoModal(std::function<void(QWidget*)> acao) {
    // The function lives on the heap and captures its own pointer, so each timer shot can schedule
    // the same function again until a modal window appears.
    auto tenta = std::make_shared<std::function<void()>>();
    *tenta = [acao, tenta] {
        // This runs inside the nested event loop of the window opened by the trigger that follows,
        // so the window is found while it is still open.
        if (QWidget* w = QApplication::activeModalWidget()) {
            acao(w);
            *tenta = nullptr;
            return;
        }
        // No modal window yet: look again in 5 ms.
        QTimer::singleShot(5, *tenta);
    };
    // The first look waits for the event loop, which the modal window's own loop provides once the
    // caller opens it.
    QTimer::singleShot(0, *tenta);
}

}  // namespace

// The fixed clock gives every test the same moment, so the installation and the log entries do not
// depend on when the tests run.
class TestAdministracao : public QObject {
    Q_OBJECT

    FixedClock m_relogio{QDateTime(QDate(2026, 12, 12), QTime(8, 30))};

private slots:
    // Changes the rights of the OPERADOR account through the users window and checks them through
    // UserControl, not through the window.
    void direitosPelaJanela() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        ScriptedDialogs d;
        TfrmUsuarios frm(uc, d, comandosControleAcesso());
        const int id = uc.usuarioPorLogin(QStringLiteral("OPERADOR"))->id;
        QVERIFY(frm.seleciona(id));
        QCOMPARE(filho<QLineEdit>(&frm, "edtLogin")->text(), QStringLiteral("OPERADOR"));
        auto* lista = filho<QListWidget>(&frm, "lstDireitos");
        // The rights list has one row per access-control command.
        QCOMPARE(lista->count(), int(comandosControleAcesso().size()));
        marca(lista, QStringLiteral("actTicketPesagem"), false);
        marca(lista, QStringLiteral("actConfiguracoes"), true);
        frm.btnGravarClick();
        // ScriptedDialogs records each message the window shows; an empty record means saving
        // raised no warning.
        QVERIFY2(d.texts().isEmpty(), qPrintable(d.texts().join('|')));
        const QSet<QString> direitos = uc.direitosEfetivos(id);
        QVERIFY(!direitos.contains(QStringLiteral("actTicketPesagem")));
        QVERIFY(direitos.contains(QStringLiteral("actConfiguracoes")));
    }

    // Creates a profile with one right, a user of that profile, then deactivates, reactivates and
    // resets the user's password through the window's buttons.
    void novoUsuarioPerfilEDesativacao() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        ScriptedDialogs d;
        TfrmUsuarios frm(uc, d, comandosControleAcesso());
        // A profile with one command.
        frm.btnNovoClick();
        filho<QLineEdit>(&frm, "edtNome")->setText(QStringLiteral("Expedição"));
        filho<QCheckBox>(&frm, "chkEhPerfil")->setChecked(true);
        marca(filho<QListWidget>(&frm, "lstDireitos"), QStringLiteral("actCheckList"), true);
        frm.btnGravarClick();
        QVERIFY2(d.texts().isEmpty(), qPrintable(d.texts().join('|')));
        const int idPerfil = frm.selecionado();
        QVERIFY(uc.usuario(idPerfil)->perfil);
        // A user of that profile.
        frm.btnNovoClick();
        filho<QLineEdit>(&frm, "edtNome")->setText(QStringLiteral("Maria"));
        filho<QLineEdit>(&frm, "edtLogin")->setText(QStringLiteral("MARIA"));
        filho<QLineEdit>(&frm, "edtSenha")->setText(QStringLiteral("maria-1"));
        auto* perfil = filho<QComboBox>(&frm, "cbbPerfil");
        perfil->setCurrentIndex(perfil->findData(idPerfil));
        frm.btnGravarClick();
        QVERIFY2(d.texts().isEmpty(), qPrintable(d.texts().join('|')));
        // After a save the password field is emptied.
        QCOMPARE(filho<QLineEdit>(&frm, "edtSenha")->text(), QString());
        auto s = uc.entra(QStringLiteral("MARIA"), QStringLiteral("maria-1"));
        QVERIFY(s);
        // The user gets exactly the profile's single right.
        QCOMPARE(s->direitos, QSet<QString>{QStringLiteral("actCheckList")});
        // Deactivated, refused; a reset password works once active again.
        const int idMaria = frm.selecionado();
        // The same button toggles: this press deactivates the user, the next one reactivates them.
        frm.btnAtivarClick();
        QVERIFY(uc.usuario(idMaria)->inativo);
        QVERIFY(!uc.entra(QStringLiteral("MARIA"), QStringLiteral("maria-1")));
        frm.btnAtivarClick();
        filho<QLineEdit>(&frm, "edtSenha")->setText(QStringLiteral("maria-2"));
        // The new password is taken from edtSenha.
        frm.btnRedefinirSenhaClick();
        QCOMPARE(d.texts().last(), QStringLiteral("Senha redefinida."));
        QVERIFY(uc.entra(QStringLiteral("MARIA"), QStringLiteral("maria-2")));
        // The signed-in list and the log are filled.
        frm.carrega();
        // MARIA's two successful sign-ins appear in the signed-in list; the refused one does not
        // count.
        QVERIFY(filho<QTableWidget>(&frm, "grdConectados")->rowCount() >= 2);
        QVERIFY(filho<QTableWidget>(&frm, "grdLog")->rowCount() >= 4);
        // A login already taken is refused with its message.
        frm.btnNovoClick();
        filho<QLineEdit>(&frm, "edtNome")->setText(QStringLiteral("Outra"));
        filho<QLineEdit>(&frm, "edtLogin")->setText(QStringLiteral("maria"));
        filho<QLineEdit>(&frm, "edtSenha")->setText(QStringLiteral("outra-1"));
        frm.btnGravarClick();
        QCOMPARE(d.texts().last(), QStringLiteral("Login já cadastrado!"));
    }

    // Triggers the pack's commands through QActions named like the commands, as the main window
    // would, and checks the windows they open.
    void comandosDaListaAbremAsJanelas() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        ScriptedDialogs d;
        QObject dono;
        QList<QAction*> acoes;
        for (const ComandoPrincipal& c : comandosControleAcesso()) {
            auto* a = new QAction(c.legenda, &dono);
            a->setObjectName(c.nome);
            acoes << a;
        }
        UserControlJanelas acesso(uc, d);
        acesso.setAcoes(acoes);
        // The administrator password is the one BancoTeste gave the installation.
        QVERIFY(acesso.executaLogin(QStringLiteral("ADMIN"), QStringLiteral("admin-demo")));
        auto acao = [&](const char* nome) {
            for (QAction* a : acoes)
                if (a->objectName() == QLatin1String(nome)) return a;
            return static_cast<QAction*>(nullptr);
        };

        QString titulo;
        // The handler must be queued before the trigger, which does not return until the modal
        // window closes.
        quandoModal([&](QWidget* w) {
            titulo = w->windowTitle();
            filho<QPushButton>(w, "btnFechar")->click();
        });
        acao("actConfigurarUsuarios")->trigger();
        QCOMPARE(titulo, QStringLiteral("Configuração do Usuário"));

        quandoModal([&](QWidget* w) {
            titulo = w->windowTitle();
            filho<QLineEdit>(w, "edtAtual")->setText(QStringLiteral("admin-demo"));
            filho<QLineEdit>(w, "edtNova")->setText(QStringLiteral("admin-nova"));
            filho<QLineEdit>(w, "edtConfirma")->setText(QStringLiteral("admin-nova"));
            // Confirming closes the window, so the trigger below returns and the message can be
            // checked.
            filho<QPushButton>(w, "btnConfirma")->click();
        });
        acao("actAlterarSenha")->trigger();
        QCOMPARE(titulo, QStringLiteral("Alterar Senha"));
        QCOMPARE(d.texts().last(), QStringLiteral("Senha alterada com sucesso!"));
        QVERIFY(uc.entra(QStringLiteral("ADMIN"), QStringLiteral("admin-nova")));

        // Logoff: the login window again; "&Fechar" there ends the program.
        QSignalSpy encerrar(&acesso, &UserControlJanelas::encerrar);
        // The hook queues a click on the login window's close button, so logoff reaches the
        // end-of-program signal without a real user.
        acesso.aoAbrirLogin = [](TfrmLogin& frm) {
            QTimer::singleShot(0, &frm, [&frm] { filho<QPushButton>(&frm, "btnFechar")->click(); });
        };
        acao("actLogoff")->trigger();
        QCOMPARE(encerrar.size(), 1);
        QVERIFY(!acesso.sessao());
        QCOMPARE(uc.conectados().size(), 1);  // the check above is still signed in
    }
};

// QTEST_MAIN creates the application object that widgets and QApplication::activeModalWidget need.
QTEST_MAIN(TestAdministracao)
#include "test_administracao.moc"
