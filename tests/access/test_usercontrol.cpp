// The access control on a real embedded database: the support account's first
// and later starts, logins, rights, profiles, password change, the log and the
// signed-in list, and hostile login names handled as data.

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QtTest>

#include "access/esquema.h"
#include "access/senhas.h"
#include "access/usercontrol.h"
#include "bancoteste.h"

using namespace qx;

// Every slot builds its own database from the fixed clock at 12 Dec 2026 08:30, so the password of
// the day is the same on every run. Slots that log in as ADMIN or OPERADOR pass true as the second
// BancoTeste argument. Those that pass nothing start with an empty user table.
class TestUserControl : public QObject {
    Q_OBJECT

    FixedClock m_relogio{QDateTime(QDate(2026, 12, 12), QTime(8, 30))};

    // Returns the row count of UCTabUsers, or -1 when the query yields no row.
    static int contaUsuarios(QSqlDatabase& db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT COUNT(*) FROM UCTabUsers"));
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void tabelasCriadas() {
        BancoTeste b(m_relogio);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        QVERIFY(tabelasAcessoExistem(b.db));
        for (const QString& t : tabelasAcesso()) QVERIFY2(b.db.tables().contains(t), qPrintable(t));
        // A second run of the installer on the same file changes nothing.
        const auto instalado = instalaAcesso(b.cfg, {}, m_relogio);
        QVERIFY2(instalado, qPrintable(instalado.erro()));
    }

    void primeiroInicioCriaSuporte() {
        BancoTeste b(m_relogio);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        // The table is empty before suporte() runs. The first call creates Q.X. and reports
        // "Criado"; the second reports "SenhaDoDia" and adds no row.
        QCOMPARE(contaUsuarios(b.db), 0);
        QCOMPARE(suporte(uc), QStringLiteral("Criado"));
        const auto s = uc.usuarioPorLogin(QStringLiteral("Q.X."));
        QVERIFY(s);
        QCOMPARE(s->nome, QStringLiteral("Q.X."));
        QVERIFY(s->privilegiado);
        QCOMPARE(s->idPerfil, 0);
        QCOMPARE(s->email, b.cfg.emailSuporte);
        // Created with the initial password, kept as a hash.
        QSqlQuery q(b.db);
        QVERIFY(q.exec(QStringLiteral("SELECT UCPassword FROM UCTabUsers")) && q.next());
        // What is stored is a value that confereHashSenha accepts for senhaInicial, not the
        // password text itself.
        QVERIFY(confereHashSenha(b.cfg.senhaInicial, q.value(0).toString()));
        // finish releases the result set before suporte() touches the same row again.
        q.finish();
        // The second start sets the password of the day (computed, not stored).
        QCOMPARE(suporte(uc), QStringLiteral("SenhaDoDia"));
        QCOMPARE(contaUsuarios(b.db), 1);
        QVERIFY(q.exec(QStringLiteral("SELECT UCPassword FROM UCTabUsers")) && q.next());
        // After the second start the column holds only the kMarcaSenhaDoDia marker, compared after
        // trimming, and never today's password.
        QCOMPARE(q.value(0).toString().trimmed(), QString::fromLatin1(kMarcaSenhaDoDia));
        QVERIFY(!q.value(0).toString().contains(uc.senhaDoDiaHoje()));
        q.finish();
        // Once the password of the day is set, the initial password no longer logs in.
        QVERIFY(!uc.entra(QStringLiteral("Q.X."), b.cfg.senhaInicial));
        const auto sessao = uc.entra(QStringLiteral("Q.X."), uc.senhaDoDiaHoje());
        QVERIFY2(sessao, qPrintable(sessao.erro()));
        QVERIFY(sessao->suporteCompleto);
        // The next day yesterday's password is refused.
        FixedClock amanha(m_relogio.now().addDays(1));
        UserControl uc2(b.db, b.cfg, amanha);
        QVERIFY(!uc2.entra(QStringLiteral("Q.X."), uc.senhaDoDiaHoje()));
    }

    void erroDoSuporteSemBanco() {
        // With a default-constructed QSqlDatabase, suporte() returns error text whose first line
        // is the fixed message ending in CRLF.
        UserControl uc(QSqlDatabase(), configuracaoAcessoPadrao(), m_relogio);
        QVERIFY(suporte(uc).startsWith(QStringLiteral("Erro ao Criar usuário Suporte!\r\n")));
    }

    void loginEDireitos() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        // A wrong password gets the generic refusal message, and an unknown login is refused too.
        QCOMPARE(uc.entra(QStringLiteral("OPERADOR"), QStringLiteral("errada")).erro(),
                 QStringLiteral("Usuário ou senha inválidos!"));
        QVERIFY(!uc.entra(QStringLiteral("NINGUEM"), QStringLiteral("oper-demo")));
        // Lowercase "operador" finds OPERADOR, because logins compare without regard to case.
        const auto op = uc.entra(QStringLiteral("operador"), QStringLiteral("oper-demo"));
        QVERIFY2(op, qPrintable(op.erro()));
        QVERIFY(!op->suporteCompleto);
        QVERIFY(op->direitos.contains(QStringLiteral("actTicketPesagem")));
        QVERIFY(!op->direitos.contains(QStringLiteral("actConfigurarUsuarios")));
        QVERIFY(!op->direitos.contains(QStringLiteral("actConfiguracoes")));
        const auto adm = uc.entra(QStringLiteral("ADMIN"), QStringLiteral("admin-demo"));
        QVERIFY(adm);
        QVERIFY(adm->direitos.contains(QStringLiteral("actConfigurarUsuarios")));
        // Signed in twice, listed twice; logoff takes one out.
        QCOMPARE(uc.conectados().size(), 2);
        uc.sai(*op);
        QCOMPARE(uc.conectados().size(), 1);
        QCOMPARE(uc.conectados().first().login, QStringLiteral("ADMIN"));
        // The log names the refusals and the logins, never a password.
        const auto log = uc.log();
        // At least five entries: two refusals, two accepted logins and one logoff. Neither
        // password used in this test may appear in any message.
        QVERIFY(log.size() >= 5);
        for (const RegistroLog& r : log) {
            QVERIFY(!r.msg.contains(QStringLiteral("oper-demo")));
            QVERIFY(!r.msg.contains(QStringLiteral("errada")));
        }
    }

    // Sessions of programs of this machine that are gone leave the signed-in list at the next login;
    // live ones, other machines' and those without a process id stay.
    void sessoesOrfas() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        QVERIFY(uc.conectados().isEmpty());  // adds the process column when missing
        // "true" exits at once, which gives the pid of a process of this machine that is already
        // gone.
        QProcess morto;
        morto.start(QStringLiteral("true"));
        QVERIFY(morto.waitForStarted(5000));
        // The pid is read before waitForFinished, because QProcess reports 0 once the process has
        // finished.
        const qint64 pidFinado = morto.processId();
        QVERIFY(morto.waitForFinished(5000));
        QProcess vivo;
        vivo.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(vivo.waitForStarted(5000));
        const QString aqui = QSysInfo::machineHostName();
        struct Linha {
            const char* id;
            QString maquina;
            QVariant pid;
        };
        // Four rows for user 1: a dead pid on this host, a live pid on this host, the dead pid
        // under another machine name, and a null pid. The int-typed empty QVariant binds as SQL
        // NULL.
        const Linha linhas[] = {{"{morto}", aqui, pidFinado},
                                {"{vivo}", aqui, vivo.processId()},
                                {"{outra-maquina}", QStringLiteral("outra-estacao"), pidFinado},
                                {"{sem-pid}", aqui, QVariant(QMetaType::fromType<int>())}};
        for (const Linha& l : linhas) {
            QSqlQuery q(b.db);
            q.prepare(
                QStringLiteral("INSERT INTO UCTabUsersLogged (UCIdLogon, UCIdUser, UCApplicationId, "
                               "UCMachineName, UCData, UCPid) VALUES (?, 1, 'QX Balança', ?, ?, ?)"));
            q.addBindValue(QLatin1String(l.id));
            q.addBindValue(l.maquina);
            q.addBindValue(m_relogio.now());
            q.addBindValue(l.pid);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // Listing alone prunes nothing: all four rows are still there until a login runs.
        QCOMPARE(uc.conectados().size(), 4);
        const auto op = uc.entra(QStringLiteral("OPERADOR"), QStringLiteral("oper-demo"));
        QVERIFY2(op, qPrintable(op.erro()));
        QStringList ids;
        for (const UsuarioConectado& c : uc.conectados()) ids << c.idLogon;
        ids.sort();
        // After the login only the dead local session is gone, and the new session appears with
        // this test process's pid.
        QCOMPARE(ids, (QStringList{op->idLogon, "{outra-maquina}", "{sem-pid}", "{vivo}"}));
        for (const UsuarioConectado& c : uc.conectados())
            if (c.idLogon == op->idLogon) QCOMPARE(c.pid, QCoreApplication::applicationPid());
        // Killing sleep turns {vivo} into an orphan. An explicit removeSessoesOrfas then removes
        // just that row and returns 1.
        vivo.kill();
        QVERIFY(vivo.waitForFinished(5000));
        QCOMPARE(uc.removeSessoesOrfas(), 1);
        QCOMPARE(uc.conectados().size(), 3);
    }

    void revogaEConcede() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        const int id = uc.usuarioPorLogin(QStringLiteral("OPERADOR"))->id;
        QVERIFY(uc.revoga(id, QStringLiteral("actTicketPesagem")));
        QVERIFY(uc.concede(id, QStringLiteral("actConfiguracoes")));
        // Granting the same right a second time still succeeds, and the count query below proves
        // it leaves one row.
        QVERIFY(uc.concede(id, QStringLiteral("actConfiguracoes")));  // twice: one row
        const auto s = uc.entra(QStringLiteral("OPERADOR"), QStringLiteral("oper-demo"));
        QVERIFY(!s->direitos.contains(QStringLiteral("actTicketPesagem")));
        QVERIFY(s->direitos.contains(QStringLiteral("actConfiguracoes")));
        QSqlQuery q(b.db);
        QVERIFY(q.prepare(
            QStringLiteral("SELECT COUNT(*) FROM UCTabRights WHERE UCIdUser = ? AND UCCompName = ?")));
        q.addBindValue(id);
        q.addBindValue(QStringLiteral("actConfiguracoes"));
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void perfil() {
        BancoTeste b(m_relogio);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        // A profile is a Usuario with perfil set, created with no password. Its id becomes a
        // user's idPerfil, and the user's effective rights are the profile's plus the user's own.
        Usuario p;
        p.perfil = true;
        p.nome = QStringLiteral("Balanceiros");
        const auto perfil = uc.criaUsuario(p, {});
        QVERIFY2(perfil, qPrintable(perfil.erro()));
        const int idPerfil = *perfil;
        QVERIFY(uc.defineDireitos(idPerfil,
                                  {QStringLiteral("actTicketPesagem"), QStringLiteral("actCheckList")}));
        Usuario u;
        u.login = QStringLiteral("JOAO");
        u.nome = QStringLiteral("João");
        u.idPerfil = idPerfil;
        const auto joao = uc.criaUsuario(u, QStringLiteral("joao1234"));
        QVERIFY2(joao, qPrintable(joao.erro()));
        QVERIFY(uc.concede(*joao, QStringLiteral("actLogoff")));
        // Worked case: the profile's actTicketPesagem and actCheckList plus JOAO's own actLogoff
        // give three rights.
        QCOMPARE(uc.direitosEfetivos(*joao),
                 (QSet<QString>{"actTicketPesagem", "actCheckList", "actLogoff"}));
        // Login names compare without regard to case, accented letters included.
        Usuario acentuado;
        acentuado.login = acentuado.nome = QStringLiteral("Conceição");
        const auto ceicao = uc.criaUsuario(acentuado, QStringLiteral("ceicao-1"));
        QVERIFY2(ceicao, qPrintable(ceicao.erro()));
        // Uppercase "CONCEIÇÃO" matches the stored "Conceição", so case is ignored for accented
        // letters as well.
        QVERIFY(uc.entra(QStringLiteral("CONCEIÇÃO"), QStringLiteral("ceicao-1")));
        // A profile cannot sign in.
        QVERIFY(!uc.entra(QStringLiteral("Balanceiros"), QString()));
        // Same login twice refused; too short a password refused.
        Usuario outro = u;
        QCOMPARE(uc.criaUsuario(outro, QStringLiteral("outra123")).erro(),
                 QStringLiteral("Login já cadastrado!"));
        outro.login = QStringLiteral("MARIA");
        // "ab" is refused as too short, while the six-character "ceicao-1" style passwords above
        // are accepted.
        QVERIFY(!uc.criaUsuario(outro, QStringLiteral("ab")));
    }

    void desativado() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        const int id = uc.usuarioPorLogin(QStringLiteral("OPERADOR"))->id;
        // With the account off, the correct password gets the inactive message; turning it back on
        // lets the same login in.
        QVERIFY(uc.ativa(id, false));
        QCOMPARE(uc.entra(QStringLiteral("OPERADOR"), QStringLiteral("oper-demo")).erro(),
                 QStringLiteral("Usuário inativo! Procure o administrador do sistema."));
        QVERIFY(uc.ativa(id, true));
        QVERIFY(uc.entra(QStringLiteral("OPERADOR"), QStringLiteral("oper-demo")));
    }

    void alteraSenha() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        const auto s = uc.entra(QStringLiteral("OPERADOR"), QStringLiteral("oper-demo"));
        QVERIFY(s);
        // A wrong current password fails with its message, and mismatched new passwords also fail.
        // Only the third call changes the password, after which the old one is refused.
        QCOMPARE(
            uc.alteraSenha(*s, QStringLiteral("errada"), QStringLiteral("nova-1"), QStringLiteral("nova-1"))
                .erro(),
            QStringLiteral("Senha atual não confere!"));
        QVERIFY(!uc.alteraSenha(*s, QStringLiteral("oper-demo"), QStringLiteral("nova-1"),
                                QStringLiteral("nova-2")));
        QVERIFY(uc.alteraSenha(*s, QStringLiteral("oper-demo"), QStringLiteral("nova-1"),
                               QStringLiteral("nova-1")));
        QVERIFY(!uc.entra(QStringLiteral("OPERADOR"), QStringLiteral("oper-demo")));
        QVERIFY(uc.entra(QStringLiteral("OPERADOR"), QStringLiteral("nova-1")));
    }

    // The support account with any password but the password of the day is an
    // ordinary user: its rights decide.
    void suporteComOutraSenha() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        const int id = uc.usuarioPorLogin(QStringLiteral("Q.X."))->id;
        // defineSenha replaces the password of the day with an ordinary one. With it, Q.X. gets
        // exactly the rights granted to it, here only actSobre.
        QVERIFY(uc.defineSenha(id, QStringLiteral("outra-senha")));
        QVERIFY(uc.concede(id, QStringLiteral("actSobre")));
        const auto s = uc.entra(QStringLiteral("Q.X."), QStringLiteral("outra-senha"));
        QVERIFY2(s, qPrintable(s.erro()));
        QVERIFY(!s->suporteCompleto);
        QCOMPARE(s->direitos, QSet<QString>{QStringLiteral("actSobre")});
    }

    void loginHostil_data() {
        // Each row is a login made of quotes, comment marks or SQL keywords, and each must be
        // handled as plain text.
        QTest::addColumn<QString>("login");
        QTest::newRow("aspa") << QStringLiteral("O'Brien");
        QTest::newRow("aspas duplas") << QStringLiteral("\"ADMIN\"");
        QTest::newRow("or 1=1") << QStringLiteral("' OR '1'='1");
        QTest::newRow("drop") << QStringLiteral("x'; DROP TABLE UCTabUsers; --");
        QTest::newRow("comentario") << QStringLiteral("ADMIN'--");
    }
    void loginHostil() {
        QFETCH(QString, login);
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        // The hostile login with a hostile password gets the ordinary refusal, and the access
        // tables still exist afterwards.
        QCOMPARE(uc.entra(login, QStringLiteral("' OR '1'='1")).erro(),
                 QStringLiteral("Usuário ou senha inválidos!"));
        QVERIFY(tabelasAcessoExistem(b.db));
        const int antes = contaUsuarios(b.db);
        // The same text is a valid login name, stored and found as data.
        Usuario u;
        u.login = login;
        u.nome = login;
        const auto id = uc.criaUsuario(u, QStringLiteral("senha-1"));
        QVERIFY2(id, qPrintable(id.erro()));
        QCOMPARE(contaUsuarios(b.db), antes + 1);
        const auto s = uc.entra(login, QStringLiteral("senha-1"));
        QVERIFY2(s, qPrintable(s.erro()));
        QCOMPARE(s->login, login);
        // The new user's password does not let ADMIN in, so the login text matched only its own
        // row.
        QVERIFY(!uc.entra(QStringLiteral("ADMIN"), QStringLiteral("senha-1")));
    }

    void nenhumaSenhaEmClaroNoArquivo() {
        BancoTeste b(m_relogio, true);
        QVERIFY2(b.ok(), qPrintable(b.erro));
        UserControl uc(b.db, b.cfg, m_relogio);
        QCOMPARE(suporte(uc), QStringLiteral("SenhaDoDia"));
        QVERIFY(uc.entra(QStringLiteral("ADMIN"), QStringLiteral("admin-demo")));
        // The database is closed before the file is read, then its raw bytes are searched for
        // every password used: both demo passwords, today's password and the initial one.
        b.db.close();
        QFile f(caminhoBancoAcesso(b.cfg));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.contains("admin-demo"));
        QVERIFY(!bytes.contains("oper-demo"));
        QVERIFY(!bytes.contains(uc.senhaDoDiaHoje().toUtf8()));
        QVERIFY(!bytes.contains(b.cfg.senhaInicial.toUtf8()));
    }

    void falhaDeConexao() {
        BancoTeste::preparaLocks();
        QTemporaryDir dir;
        ConfiguracaoAcesso c = configuracaoAcessoPadrao();
        // A folder that does not exist makes the connection fail with erroBanco set. The message
        // then names the missing file, followed by the ϵ separator and the details.
        c.diretorio = dir.path() + QStringLiteral("/nao-existe");
        c.usuario = QStringLiteral("SYSDBA");
        FalhaConexao falha;
        {
            QSqlDatabase db = abreConexaoAcesso(c, QStringLiteral("falha"), &falha);
            QVERIFY(!db.isOpen());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("falha"));
        QVERIFY(falha.erroBanco);
        QVERIFY(mensagemFalhaConexao(falha).startsWith(
            QStringLiteral("Erro o iniciar o Controle de Usuários (QXZUNQUC.FDB não encontrado)!ϵ")));
        // For a failure that is not a database error, the text is the generic message, then ϵ,
        // then the detail "x".
        QVERIFY(mensagemFalhaConexao({false, QStringLiteral("x")}) ==
                QStringLiteral("Erro ao iniciar o controle dos usuários!ϵx"));
    }

    void caminhoDoBanco_data() {
        QTest::addColumn<QString>("diretorio");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("texto");
        // A named host and a colon prefix the path, and Windows separators are kept. "ip/port" is
        // prefixed the same way, while "local" yields the bare path.
        QTest::newRow("windows") << "d:\\sis"
                                 << "servidor"
                                 << "servidor:d:\\sis\\SENHA\\QXZUNQUC.FDB";
        QTest::newRow("porta") << "/srv/sis"
                               << "10.0.0.5/3051"
                               << "10.0.0.5/3051:/srv/sis/SENHA/QXZUNQUC.FDB";
        QTest::newRow("local") << "/home/qx/sis"
                               << "local"
                               << "/home/qx/sis/SENHA/QXZUNQUC.FDB";
    }
    void caminhoDoBanco() {
        ConfiguracaoAcesso c;
        QFETCH(QString, diretorio);
        QFETCH(QString, ip);
        c.diretorio = diretorio;
        c.ip = ip;
        // QTEST compares the result with the current row's "texto" column.
        QTEST(textoConexaoAcesso(c), "texto");
    }
};

QTEST_GUILESS_MAIN(TestUserControl)
#include "test_usercontrol.moc"
