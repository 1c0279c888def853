// The installer command: its refusals, a demo database, a second run that
// changes nothing, and no password in its output.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestInstalador : public QObject {
    Q_OBJECT

    QTemporaryDir m_locks;

    // Exit code and the merged stdout and stderr of one run. When the process does not finish,
    // codigo stays -1 and texto stays empty.
    struct Saida {
        int codigo = -1;
        QString texto;
    };

    // Starts the setup executable named by QX_ACCESS_SETUP with the given arguments and waits up
    // to 60 s. Its environment is the system environment plus the lock directory plus env, and env
    // entries override variables of the same name.
    Saida roda(const QStringList& args, const QMap<QString, QString>& env = {}) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("FIREBIRD_LOCK"), m_locks.path());
        for (auto it = env.begin(); it != env.end(); ++it) e.insert(it.key(), it.value());
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QX_ACCESS_SETUP), args);
        // A run that fails to start or times out returns the default Saida, so any later
        // comparison against 0 or 2 fails.
        if (!p.waitForFinished(60000)) return {};
        return {p.exitCode(), QString::fromUtf8(p.readAll())};
    }

private slots:
    // With neither --diretorio nor --ini, the installer exits with code 2.
    void semDiretorio() { QCOMPARE(roda({}).codigo, 2); }

    void demoSemSenhas() {
        QTemporaryDir dir;
        // --demo without the demo password variables is refused with code 2 and creates no
        // database file.
        QCOMPARE(roda({QStringLiteral("--diretorio"), dir.path(), QStringLiteral("--demo")}).codigo, 2);
        QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/SENHA/QXZUNQUC.FDB")));
    }

    void demo() {
        QTemporaryDir dir;
        const QMap<QString, QString> senhas{
            {QStringLiteral("QX_DEMO_SENHA_ADMIN"), QStringLiteral("adm-secreta")},
            {QStringLiteral("QX_DEMO_SENHA_OPERADOR"), QStringLiteral("op-secreta")}};
        const QString raiz = dir.path() + QStringLiteral("/sis");
        // The passwords reach the installer only through the environment, so the check that
        // "secreta" is absent from the output is meaningful.
        const Saida a = roda({QStringLiteral("--diretorio"), raiz, QStringLiteral("--demo")}, senhas);
        QVERIFY2(a.codigo == 0, qPrintable(a.texto));
        QVERIFY(QFileInfo::exists(raiz + QStringLiteral("/SENHA/QXZUNQUC.FDB")));
        QVERIFY(a.texto.contains(QStringLiteral("Usuário ADMIN criado")));
        QVERIFY(a.texto.contains(QStringLiteral("Usuário OPERADOR criado")));
        QVERIFY(!a.texto.contains(QStringLiteral("secreta")));
        // A second run on the same directory must still exit with 0 and report that the user
        // already exists instead of creating it again.
        const Saida b = roda({QStringLiteral("--diretorio"), raiz, QStringLiteral("--demo")}, senhas);
        QVERIFY2(b.codigo == 0, qPrintable(b.texto));
        QVERIFY(b.texto.contains(QStringLiteral("Usuário ADMIN já existe.")));
    }

    void doBalancaIni() {
        QTemporaryDir dir;
        const QString ini = dir.path() + QStringLiteral("/Balanca.ini");
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // CRLF line ends, and a diretorio value with a trailing slash. The database is expected
        // under that directory's SENHA subfolder.
        f.write(QStringLiteral("[UserControl]\r\nIP=local\r\ndiretorio=%1/erp/\r\nusuario=SYSDBA\r\n")
                    .arg(dir.path())
                    .toUtf8());
        f.close();
        const Saida a = roda({QStringLiteral("--ini"), ini});
        QVERIFY2(a.codigo == 0, qPrintable(a.texto));
        QVERIFY(QFileInfo::exists(dir.path() + QStringLiteral("/erp/SENHA/QXZUNQUC.FDB")));
    }
};

QTEST_GUILESS_MAIN(TestInstalador)
#include "test_instalador.moc"
