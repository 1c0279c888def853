// "Esqueci a senha" on a real embedded database and a real SMTP server on loopback: the one-time password
// is sent to the user's e-mail, works once and for a limited time, and the login that uses it chooses a new
// password before going on; users who cannot have one get the usual message.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

#include "access/senhas.h"
#include "access/ui/tfrmalterarsenha.h"
#include "access/ui/tfrmlogin.h"
#include "access/ui/usercontroljanelas.h"
#include "access/usercontrol.h"
#include "bancoteste.h"
#include "mail/emailtexto.h"
#include "tests/mail/smtpteste.h"
#include "tests/support/moduloteste.h"

using namespace qx;

namespace {

// The test user's e-mail and password, used by criaMaria and by the later checks.
const QString kEmail = QStringLiteral("maria@acme.com.br");
const QString kSenha = QStringLiteral("maria-123");

// Creates an upper-case user with the fixed password. Only the e-mail and the inactive flag vary.
Resultado<int> criaMaria(UserControl& uc, const QString& email = kEmail, bool inativo = false) {
    Usuario u;
    u.nome = QStringLiteral("Maria");
    u.login = QStringLiteral("MARIA");
    u.email = email;
    u.inativo = inativo;
    return uc.criaUsuario(u, kSenha);
}

// Counts temporary-password rows. A missing table counts as 0, and a failed query returns -1 so it
// cannot pass as 0 or 1.
int linhasSenhaTemporaria(QSqlDatabase& db) {
    if (!db.tables().contains(QStringLiteral("UCTABSENHATEMP"), Qt::CaseInsensitive)) return 0;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM UCTabSenhaTemp")) && q.next() ? q.value(0).toInt()
                                                                                     : -1;
}

// Runs acao on the window of type T once it is the active modal window (at most 5 s).
template <class T>
void quandoAbrir(std::function<void(T*)> acao) {
    // The timer and the step live in shared_ptrs so each retry can schedule a copy of the same
    // step. The step holds its own shared_ptr, and that cycle is broken by setting *passo to
    // nullptr when the action has run or when 5 s have passed.
    auto inicio = std::make_shared<QElapsedTimer>();
    inicio->start();
    auto passo = std::make_shared<std::function<void()>>();
    *passo = [acao, inicio, passo] {
        // Checks every 5 ms whether the active modal window is of type T, and runs acao on it at
        // most once.
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            acao(w);
            *passo = nullptr;
        } else if (inicio->elapsed() < 5000) {
            QTimer::singleShot(5, *passo);
        } else {
            *passo = nullptr;
        }
    };
    QTimer::singleShot(0, *passo);
}

}  // namespace

class TestSenhaTemporaria : public QObject {
    Q_OBJECT

    FixedClock m_relogio{QDateTime(QDate(2026, 12, 12), QTime(8, 30))};

private slots:
    void valeUmaVezEPedeNovaSenha() {
        BancoTeste b(m_relogio);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        const auto maria = criaMaria(uc);
        QVERIFY2(maria, qPrintable(maria.erro()));
        // The lower-case login is accepted. The result carries the user's e-mail, a 10-character
        // password, and a validity of now plus kMinutosSenhaTemporaria minutes.
        const auto t = uc.criaSenhaTemporaria(QStringLiteral("maria"));
        QVERIFY2(t, qPrintable(t.erro()));
        QCOMPARE(t->email, kEmail);
        QCOMPARE(t->senha.size(), 10);
        QCOMPARE(t->validade, m_relogio.now().addSecs(UserControl::kMinutosSenhaTemporaria * 60));
        // Only its hash is kept.
        QSqlQuery q(b.db);
        // Only a hash is stored: it verifies against the password without containing it.
        QVERIFY(q.exec(QStringLiteral("SELECT UCHash FROM UCTabSenhaTemp")) && q.next());
        QVERIFY(confereHashSenha(t->senha, q.value(0).toString()));
        QVERIFY(!q.value(0).toString().contains(t->senha));
        // Releases the query before entra uses the same connection.
        q.finish();

        auto s = uc.entra(QStringLiteral("MARIA"), t->senha);
        QVERIFY2(s, qPrintable(s.erro()));
        // A login with the temporary password opens a session that must choose a new password.
        QVERIFY(s->trocaSenha);
        uc.sai(*s);
        // Used once: refused the second time, and the old password now asks for a new one too.
        QVERIFY(!uc.entra(QStringLiteral("MARIA"), t->senha));
        s = uc.entra(QStringLiteral("MARIA"), kSenha);
        QVERIFY(s && s->trocaSenha);
        // A new password whose confirmation differs is refused.
        QVERIFY(!uc.defineNovaSenha(*s, QStringLiteral("nova-1234"), QStringLiteral("outra-1234")));
        const auto definida =
            uc.defineNovaSenha(*s, QStringLiteral("nova-1234"), QStringLiteral("nova-1234"));
        QVERIFY2(definida, qPrintable(definida.erro()));
        uc.sai(*s);
        s = uc.entra(QStringLiteral("MARIA"), QStringLiteral("nova-1234"));
        QVERIFY(s && !s->trocaSenha);
        uc.sai(*s);
        // After the new password is set, the old one no longer logs in.
        QVERIFY(!uc.entra(QStringLiteral("MARIA"), kSenha));
    }

    void venceNoTempo() {
        BancoTeste b(m_relogio);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        // A separate clock so that advancing it here does not move m_relogio, which the other
        // tests use.
        FixedClock relogio(m_relogio.now());
        UserControl uc(b.db, b.cfg, relogio);
        QVERIFY(criaMaria(uc));
        const auto t = uc.criaSenhaTemporaria(QStringLiteral("MARIA"));
        QVERIFY(t);
        // A newer request replaces the earlier password.
        const auto t2 = uc.criaSenhaTemporaria(QStringLiteral("MARIA"));
        QVERIFY(t2);
        // Two requests leave a single row, and the first password no longer works.
        QCOMPARE(linhasSenhaTemporaria(b.db), 1);
        QVERIFY(!uc.entra(QStringLiteral("MARIA"), t->senha));
        // One second past the validity the password is refused and its row is deleted. The normal
        // password then logs in without asking for a new one.
        relogio.advanceSeconds(UserControl::kMinutosSenhaTemporaria * 60 + 1);
        QVERIFY(!uc.entra(QStringLiteral("MARIA"), t2->senha));
        QCOMPARE(linhasSenhaTemporaria(b.db), 0);
        const auto s = uc.entra(QStringLiteral("MARIA"), kSenha);
        QVERIFY(s && !s->trocaSenha);
        uc.sai(*s);
    }

    void semSenhaTemporaria_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("inativo");
        // Rows: an unknown login, a user without e-mail, an inactive user and the support account
        // all get no temporary password.
        QTest::newRow("usuario desconhecido") << "NINGUEM" << kEmail << false;
        QTest::newRow("sem e-mail") << "MARIA"
                                    << "" << false;
        QTest::newRow("inativo") << "MARIA" << kEmail << true;
        QTest::newRow("suporte") << "Q.X." << kEmail << false;
    }

    void semSenhaTemporaria() {
        QFETCH(QString, login);
        QFETCH(QString, email);
        QFETCH(bool, inativo);
        BancoTeste b(m_relogio);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        QCOMPARE(suporte(uc), QStringLiteral("Criado"));
        QVERIFY(criaMaria(uc, email, inativo));
        QVERIFY(!uc.criaSenhaTemporaria(login));
        // Through the login window's button: the usual message, nothing sent.
        ScriptedDialogs d;
        UserControlJanelas acesso(uc, d);
        int enviados = 0;
        // Counts send attempts. None is expected for these rows.
        acesso.enviaEmail = [&](const QString&, const QString&, const QString&) {
            ++enviados;
            return Sucesso();
        };
        // Every refusal shows the same message, sends nothing and leaves no row.
        acesso.esqueciSenha(login);
        QCOMPARE(d.texts(), QStringList{UserControlJanelas::mensagemSemRecuperacao()});
        QCOMPARE(enviados, 0);
        QCOMPARE(linhasSenhaTemporaria(b.db), 0);
    }

    void enviadaPorEmailEUsadaNoLogin() {
        BancoTeste b(m_relogio);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        QVERIFY(criaMaria(uc));
        smtpteste::Servidor servidor;
        // A local SMTP server on loopback. An empty return value means it started.
        const QString erro = servidor.inicia(QStringLiteral("plain"));
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        ModuloTeste<> modulo;
        modulo.clock.set(m_relogio.now());
        TDM& dm = modulo.modulo();
        ScriptedDialogs& d = modulo.dialogs;
        // Points the mail settings at the loopback server.
        dm.SmtpHost = QStringLiteral("127.0.0.1");
        dm.SmtpPorta = servidor.porta;
        dm.SmtpLogin = dm.DadosSisEmail = QStringLiteral("balanca@qx.com.br");
        dm.SmtpSenha = QStringLiteral("segredo");
        dm.DadosSisEmpresa = QStringLiteral("MINERAÇÃO SUL");
        UserControlJanelas acesso(uc, d);
        acesso.enviaEmail = [&](const QString& para, const QString& assunto, const QString& corpo) {
            return enviaEmailTexto(dm, para, assunto, corpo);
        };
        acesso.esqueciSenha(QStringLiteral("maria"));
        QCOMPARE(d.texts().size(), 1);
        // The message shows the e-mail masked, keeping only its first letter and its domain.
        QVERIFY2(d.texts().first().startsWith(
                     QStringLiteral("Uma senha temporária foi enviada para m***@acme.com.br.")),
                 qPrintable(d.texts().first()));
        // Waits for one received mail, checks its recipient and subject, and reads the temporary
        // password from the body text with the regular expression.
        QVERIFY(servidor.espera(1));
        const auto r = servidor.recebidas().first();
        QCOMPARE(r.lista("rcpt_tos"), QStringList{kEmail});
        QCOMPARE(r.json["subject"].toString(), QStringLiteral("Senha temporária de acesso"));
        const auto m = QRegularExpression(QStringLiteral("Senha temporária: (\\S+)"))
                           .match(r.parte(0)["texto"].toString());
        QVERIFY(m.hasMatch());
        const QString temporaria = m.captured(1);

        // The login with it asks for the new password (no current one) before the session starts.
        QCOMPARE(suporte(uc), QStringLiteral("Criado"));  // a start before this one
        bool pediuSoNova = false;
        // The watcher is armed before the login is clicked, because the password-change window
        // opens modally during that click. A hidden current-password field shows that only the new
        // password is asked for.
        acesso.aoAbrirLogin = [&](TfrmLogin& frm) {
            quandoAbrir<TfrmAlterarSenha>([&](TfrmAlterarSenha* nova) {
                pediuSoNova = nova->findChild<QLineEdit*>(QStringLiteral("edtAtual"))->isHidden();
                nova->findChild<QLineEdit*>(QStringLiteral("edtNova"))
                    ->setText(QStringLiteral("maria-nova-1"));
                nova->findChild<QLineEdit*>(QStringLiteral("edtConfirma"))
                    ->setText(QStringLiteral("maria-nova-1"));
                nova->findChild<QPushButton*>(QStringLiteral("btnConfirma"))->click();
            });
            // The login is filled in and clicked on a zero timer, once the login window's loop is
            // running.
            QTimer::singleShot(0, &frm, [&frm, temporaria] {
                frm.findChild<QLineEdit*>(QStringLiteral("edtUsuario"))->setText(QStringLiteral("MARIA"));
                frm.findChild<QLineEdit*>(QStringLiteral("edtSenha"))->setText(temporaria);
                frm.findChild<QPushButton*>(QStringLiteral("btnAcessar"))->click();
            });
        };
        QVERIFY(acesso.executaLogin());
        QVERIFY(pediuSoNova);
        QCOMPARE(acesso.usuarioLogado(), QStringLiteral("MARIA"));
        // The new password chosen in the window is now the stored one, and it asks for no further
        // change.
        const auto s = uc.entra(QStringLiteral("MARIA"), QStringLiteral("maria-nova-1"));
        QVERIFY(s && !s->trocaSenha);
        uc.sai(*s);
    }

    void envioRecusadoDescartaASenha() {
        BancoTeste b(m_relogio);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        QVERIFY(criaMaria(uc));
        ScriptedDialogs d;
        UserControlJanelas acesso(uc, d);
        // The sender reports failure. The message carries the reason, and the temporary password
        // row is removed.
        acesso.enviaEmail = [](const QString&, const QString&, const QString&) {
            return Sucesso(Falha(QStringLiteral("o servidor SMTP recusou a conexão")));
        };
        acesso.esqueciSenha(QStringLiteral("MARIA"));
        QCOMPARE(d.texts(),
                 QStringList{QStringLiteral("Não foi possível enviar a senha temporária por e-mail: "
                                            "o servidor SMTP recusou a conexão")});
        QCOMPARE(linhasSenhaTemporaria(b.db), 0);
    }
};

QTEST_MAIN(TestSenhaTemporaria)
#include "test_senhatemporaria.moc"
