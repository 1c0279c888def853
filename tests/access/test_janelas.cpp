// The login at start-up through the windows: the support account's first
// start, the login window, the command-line pair, rights on the command list
// and the company box of the login window.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "access/comandosprincipal.h"
#include "access/ui/tfrmlogin.h"
#include "access/ui/usercontroljanelas.h"
#include "access/usercontrol.h"
#include "bancoteste.h"
#include "data/seams/scripteddialogs.h"

using namespace qx;

namespace {

// The main window's command list, one QAction per command id.
struct Acoes {
    // Parent of every QAction, so the actions are deleted together with the Acoes object.
    QObject dono;
    QList<QAction*> lista;
    Acoes() {
        // One action per entry of comandosControleAcesso(). The object name is the command id,
        // which is what operator[] looks up.
        for (const ComandoPrincipal& c : comandosControleAcesso()) {
            auto* a = new QAction(c.legenda, &dono);
            a->setObjectName(c.nome);
            lista << a;
        }
    }
    // Returns nullptr for an unknown id, and the tests dereference the result directly.
    QAction* operator[](const char* nome) const {
        for (QAction* a : lista)
            if (a->objectName() == QLatin1String(nome)) return a;
        return nullptr;
    }
    // Counts only actions that are both visible and enabled. A command that is hidden but enabled
    // does not count.
    int visiveis() const {
        int n = 0;
        for (QAction* a : lista) n += a->isVisible() && a->isEnabled();
        return n;
    }
};

template <typename T>
T* filho(QWidget* w, const char* nome) {
    // findChild searches the whole widget tree and returns nullptr when no child has that type and
    // name.
    return w->findChild<T*>(QLatin1String(nome));
}

// Fills the login window and presses "&Acessar" once its loop runs; then "&Fechar" when still open.
void preencheEAcessa(TfrmLogin& frm, const QString& login, const QString& senha, bool fechaDepois = false) {
    // A zero timer fires only when control reaches an event loop, which is after the caller has
    // shown the window. Because the context object is frm, the lambda does not run if the window
    // is destroyed first.
    QTimer::singleShot(0, &frm, [&frm, login, senha, fechaDepois] {
        filho<QLineEdit>(&frm, "edtUsuario")->setText(login);
        filho<QLineEdit>(&frm, "edtSenha")->setText(senha);
        filho<QPushButton>(&frm, "btnAcessar")->click();
        // "&Fechar" is pressed only when the window is still visible after "&Acessar", which is
        // the refused-login case.
        if (fechaDepois && frm.isVisible()) filho<QPushButton>(&frm, "btnFechar")->click();
    });
}

// Types text as the keyboard does, one key event per character (accents included).
void digita(QWidget* w, const QString& texto) {
    for (const QChar c : texto) {
        // Key_unknown carries the character as the event text, so the widget inserts the character
        // itself, accented ones included, rather than reacting to a key code.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

}  // namespace

class TestJanelas : public QObject {
    Q_OBJECT

    FixedClock m_relogio{QDateTime(QDate(2026, 12, 12), QTime(8, 30))};

private slots:
    void primeiroInicioESegundo() {
        // Built without the second argument, the database has no users yet. The tests that pass
        // true log in as OPERADOR and ADMIN.
        BancoTeste b(m_relogio);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        {
            ScriptedDialogs d;
            UserControlJanelas acesso(uc, d);
            bool janela = false;
            acesso.aoAbrirLogin = [&](TfrmLogin&) { janela = true; };
            QSignalSpy encerrar(&acesso, &UserControlJanelas::encerrar);
            // On the first start the support account is created. executaLogin shows one message,
            // emits encerrar once and returns false without opening the login window.
            QVERIFY(!acesso.executaLogin());
            QVERIFY(!janela);
            QCOMPARE(encerrar.size(), 1);
            QCOMPARE(d.texts(),
                     QStringList{QStringLiteral("Usuário de Suporte criado. Entre no sistema novamente!  ")});
        }
        {
            // A second start on the same UserControl finds the support account already there. The
            // login window opens, and closing it returns false without any message.
            ScriptedDialogs d;
            UserControlJanelas acesso(uc, d);
            bool janela = false;
            acesso.aoAbrirLogin = [&](TfrmLogin& frm) {
                janela = true;
                QTimer::singleShot(0, &frm, [&frm] { filho<QPushButton>(&frm, "btnFechar")->click(); });
            };
            QVERIFY(!acesso.executaLogin());  // "&Fechar" ends the program
            QVERIFY(janela);
            QVERIFY(d.texts().isEmpty());
        }
    }

    void usuarioSemDireitoNaoVeOComando() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        ScriptedDialogs d;
        Acoes acoes;
        UserControlJanelas acesso(uc, d);
        // The actions are registered before executaLogin, so the logged-in user's rights are
        // applied to them.
        acesso.setAcoes(acoes.lista);
        acesso.aoAbrirLogin = [&](TfrmLogin& frm) { preencheEAcessa(frm, "OPERADOR", "oper-demo"); };
        QVERIFY(acesso.executaLogin());
        QCOMPARE(acesso.usuarioLogado(), QStringLiteral("OPERADOR"));
        // A command the user has no right to is both hidden and disabled.
        QVERIFY(!acoes["actConfigurarUsuarios"]->isVisible());
        QVERIFY(!acoes["actConfigurarUsuarios"]->isEnabled());
        QVERIFY(!acoes["actConfiguracoes"]->isVisible());
        QVERIFY(!acoes["actProduto"]->isVisible());
        QVERIFY(acoes["actTicketPesagem"]->isVisible());
        QVERIFY(acoes["actTicketPesagem"]->isEnabled());
        // The operator sees exactly the demo operator's command list: every granted command and
        // nothing else.
        QCOMPARE(acoes.visiveis(), int(comandosOperadorDemo().size()));
        // Both events apply the rights; 27 commands: the queue twice each time.
        QCOMPARE(acesso.filaServicada(), 4);
    }

    void senhaErradaRecusada() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        ScriptedDialogs d;
        UserControlJanelas acesso(uc, d);
        // Starts as "?" so that the comparison with an empty QString proves the field was cleared,
        // not just never read.
        QString senhaDepois = QStringLiteral("?");
        bool focoNoUsuario = false;
        acesso.aoAbrirLogin = [&](TfrmLogin& frm) {
            // Captures by reference. The lambda runs while executaLogin is still on the stack, so
            // the captured locals are still alive.
            QTimer::singleShot(0, &frm, [&] {
                filho<QLineEdit>(&frm, "edtUsuario")->setText(QStringLiteral("ADMIN"));
                filho<QLineEdit>(&frm, "edtSenha")->setText(QStringLiteral("errada"));
                filho<QLineEdit>(&frm, "edtSenha")->setFocus();
                filho<QPushButton>(&frm, "btnAcessar")->click();
                // Read right after the refused click: the password field is expected to be empty
                // and the focus back on the user field.
                senhaDepois = filho<QLineEdit>(&frm, "edtSenha")->text();
                focoNoUsuario = frm.focusWidget() == filho<QLineEdit>(&frm, "edtUsuario");
                QVERIFY(frm.isVisible());
                filho<QPushButton>(&frm, "btnFechar")->click();
            });
        };
        QVERIFY(!acesso.executaLogin());
        QCOMPARE(d.texts(), QStringList{QStringLiteral("Usuário ou senha inválidos!")});
        QCOMPARE(senhaDepois, QString());
        QVERIFY(focoNoUsuario);
        // A refused login leaves no session behind.
        QVERIFY(!acesso.sessao());
    }

    void suporteSenhaDoDiaVeTudo() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        ScriptedDialogs d;
        Acoes acoes;
        // Every action is hidden first, so the final count proves that the login made all of them
        // visible again.
        for (QAction* a : acoes.lista) a->setVisible(false);
        UserControlJanelas acesso(uc, d);
        acesso.setAcoes(acoes.lista);
        // The lower-case "q.x." is accepted as the support login. With today's password of the day
        // it grants every command.
        acesso.aoAbrirLogin = [&](TfrmLogin& frm) { preencheEAcessa(frm, "q.x.", uc.senhaDoDiaHoje()); };
        QVERIFY(acesso.executaLogin());
        QCOMPARE(acoes.visiveis(), int(acoes.lista.size()));
    }

    void suporteOutraSenhaEhUsuarioComum() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        ScriptedDialogs d;
        Acoes acoes;
        UserControlJanelas acesso(uc, d);
        acesso.setAcoes(acoes.lista);
        // Signed in with the password of the day, the support changes its password
        // and, after Logoff, signs in with the new one.
        acesso.aoAbrirLogin = [&](TfrmLogin& frm) { preencheEAcessa(frm, "Q.X.", uc.senhaDoDiaHoje()); };
        QVERIFY(acesso.executaLogin());
        // Moves the support account off the password of the day and grants it actLogoff, the only
        // right it will have afterwards.
        QVERIFY(uc.alteraSenha(*acesso.sessao(), uc.senhaDoDiaHoje(), "nova-suporte", "nova-suporte"));
        QVERIFY(uc.concede(acesso.sessao()->idUsuario, QStringLiteral("actLogoff")));
        // The handler is replaced before logoff because logoff opens the login window again
        // through aoAbrirLogin.
        acesso.aoAbrirLogin = [&](TfrmLogin& frm) { preencheEAcessa(frm, "Q.X.", "nova-suporte"); };
        QVERIFY(acesso.logoff());
        // With a stored password instead of the password of the day, the support account is an
        // ordinary user. Only the granted actLogoff is visible, hence the count of 1.
        QVERIFY(!acesso.sessao()->suporteCompleto);
        QCOMPARE(acoes.visiveis(), 1);
        QVERIFY(acoes["actLogoff"]->isVisible());
    }

    void linhaDeComando_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("janela");
        QTest::addColumn<QString>("logado");
        QTest::addColumn<int>("visiveis");
        const int todos = int(comandosControleAcesso().size());
        const int op = int(comandosOperadorDemo().size());
        // Rows: support plus master password, with or without quotes, logs in without a window and
        // sees every command. The operator pair logs in without a window. An empty password, a
        // wrong password, the master password for another login, or another support password each
        // falls back to the window.
        QTest::newRow("suporte e mestra") << "Q.X."
                                          << "Qx#Mestra01" << false << "Q.X." << todos;
        QTest::newRow("suporte entre aspas") << "\"Q.X.\""
                                             << "\"Qx#Mestra01\"" << false << "Q.X." << todos;
        QTest::newRow("operador") << "OPERADOR"
                                  << "oper-demo" << false << "OPERADOR" << op;
        QTest::newRow("so o login") << "OPERADOR"
                                    << "" << true << "" << -1;
        QTest::newRow("senha errada") << "OPERADOR"
                                      << "x" << true << "" << -1;
        QTest::newRow("mestra para outro login") << "ADMIN"
                                                 << "Qx#Mestra01" << true << "" << -1;
        QTest::newRow("suporte outra senha") << "Q.X."
                                             << "Qx#Mestra02" << true << "" << -1;
    }
    void linhaDeComando() {
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(bool, janela);
        QFETCH(int, visiveis);
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        // The master-password rows depend on this default value.
        QCOMPARE(b.cfg.senhaMestra, QStringLiteral("Qx#Mestra01"));  // the default of the settings
        UserControl uc(b.db, b.cfg, m_relogio);
        QCOMPARE(suporte(uc), QStringLiteral("SenhaDoDia"));
        ScriptedDialogs d;
        Acoes acoes;
        UserControlJanelas acesso(uc, d);
        acesso.setAcoes(acoes.lista);
        bool abriu = false;
        // When the window opens it is closed at once, so executaLogin fails. abriu records whether
        // the command-line pair was refused.
        acesso.aoAbrirLogin = [&](TfrmLogin& frm) {
            abriu = true;
            QTimer::singleShot(0, &frm, [&frm] { filho<QPushButton>(&frm, "btnFechar")->click(); });
        };
        const bool ok = acesso.executaLoginArgumentos({login, senha});
        QCOMPARE(abriu, janela);
        // The login succeeds exactly when no window was needed.
        QCOMPARE(ok, !janela);
        // Compared with the "logado" column, which is empty when nobody logged in.
        QTEST(acesso.usuarioLogado(), "logado");
        // Rows with -1 skip the command count.
        if (visiveis >= 0) QCOMPARE(acoes.visiveis(), visiveis);
    }

    void empresaSemAcento() {
        TfrmLogin frm;
        // The second argument is the current company, and it becomes the selected one.
        frm.setEmpresas({QStringLiteral("Cerâmica São João"), QStringLiteral("Mineração Alfa"),
                         QStringLiteral("BETA CALCÁRIO"), QStringLiteral("Xisto Ltda")},
                        QStringLiteral("Mineração Alfa"));
        QCOMPARE(frm.empresa(), QStringLiteral("Mineração Alfa"));
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        auto* cbb = filho<QComboBox>(&frm, "cbbEmpresa");
        cbb->setFocus();
        cbb->lineEdit()->clear();
        // A typed "ç" becomes "c". The filter then keeps the three names containing c regardless
        // of case and accents and drops "Xisto Ltda".
        digita(cbb->lineEdit(), QStringLiteral("ç"));
        QCOMPARE(cbb->lineEdit()->text(), QStringLiteral("c"));
        QCOMPARE(frm.empresasVisiveis(),
                 (QStringList{"Cerâmica São João", "Mineração Alfa", "BETA CALCÁRIO"}));
        // "ÃR" is appended as "AR", keeping the typed case. Only the name containing "CALCÁRIO"
        // still matches.
        digita(cbb->lineEdit(), QStringLiteral("ÃR"));
        QCOMPARE(cbb->lineEdit()->text(), QStringLiteral("cAR"));
        QCOMPARE(frm.empresasVisiveis(), QStringList{QStringLiteral("BETA CALCÁRIO")});
        // The popup is hidden first so Return goes to the line edit. That moves the focus to
        // "&Acessar" without accepting the window.
        cbb->hidePopup();
        QTest::keyClick(cbb->lineEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), filho<QPushButton>(&frm, "btnAcessar"));
        QVERIFY(frm.isVisible());
    }

    // A login with the keyboard alone: the list drops down once on entering the company box, Enter takes
    // the company and moves to "&Acessar" without opening the list again, Enter there confirms.
    void loginSoComTeclado() {
        TfrmLogin frm;
        frm.setEmpresas({QStringLiteral("Cal do Vale"), QStringLiteral("Mineração Alfa")},
                        QStringLiteral("Cal do Vale"));
        QStringList confirmados;
        frm.confirmar = [&](const QString& l, const QString& s, const QString& e) {
            confirmados << l + '/' + s + '/' + e;
            return true;
        };
        frm.show();
        // Activates the window explicitly so that keyboard focus and key events go to it even
        // where show() alone does not activate.
        QApplication::setActiveWindow(&frm);
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        auto* cbb = filho<QComboBox>(&frm, "cbbEmpresa");
        auto* acessar = filho<QPushButton>(&frm, "btnAcessar");
        QTRY_COMPARE(QApplication::focusWidget(), filho<QLineEdit>(&frm, "edtUsuario"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ADMIN"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("admin"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tabbing into the company box drops its list down without any key being pressed.
        QTRY_VERIFY(cbb->view()->isVisible());
        // Down moves from the current "Cal do Vale" to the second entry, which Return then takes.
        QTest::keyClick(cbb->view(), Qt::Key_Down);
        QTest::keyClick(cbb->view(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), acessar);
        QTest::qWait(50);  // the list must stay closed: nothing reopens it later
        QVERIFY(!cbb->view()->isVisible());
        QCOMPARE(frm.empresa(), QStringLiteral("Mineração Alfa"));
        // Back into the box and out with Enter while the list is closed.
        QTest::keyClick(acessar, Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_VERIFY(cbb->view()->isVisible());
        QTest::keyClick(cbb->view(), Qt::Key_Escape);
        QTRY_VERIFY(!cbb->view()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), acessar);
        QVERIFY(!cbb->view()->isVisible());
        // None of the Return presses in the company box reached confirmar.
        QVERIFY(confirmados.isEmpty());
        QTest::keyClick(acessar, Qt::Key_Return);
        // confirmar receives login, password and company. Returning true accepts the window.
        QCOMPARE(confirmados, QStringList{QStringLiteral("ADMIN/admin/Mineração Alfa")});
        QCOMPARE(frm.result(), int(QDialog::Accepted));
    }

    void empresaAtualQuandoNadaMais() {
        TfrmLogin frm;
        // With an empty list, the current company is the only entry shown and is the one selected.
        frm.setEmpresas({}, QStringLiteral("QX Demonstração"));
        QCOMPARE(frm.empresasVisiveis(), QStringList{QStringLiteral("QX Demonstração")});
        QCOMPARE(frm.empresa(), QStringLiteral("QX Demonstração"));
    }

    void textosDaJanela() {
        TfrmLogin frm;
        QCOMPARE(filho<QPushButton>(&frm, "btnAcessar")->text(), QStringLiteral("&Acessar"));
        QCOMPARE(filho<QPushButton>(&frm, "btnFechar")->text(), QStringLiteral("&Fechar"));
        QVERIFY(buttonWithText(&frm, QStringLiteral("Esqueci a senha")));
        QCOMPARE(filho<QLineEdit>(&frm, "edtSenha")->echoMode(), QLineEdit::Password);
    }

private:
    // Compares the exact text, mnemonic ampersands included, of every push button in the window.
    static bool buttonWithText(QWidget* w, const QString& t) {
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == t) return true;
        return false;
    }
};

QTEST_MAIN(TestJanelas)
#include "test_janelas.moc"
