// The ticket e-mail end to end against a real SMTP server on loopback: the three secure modes, every
// check and refusal with its message in order, the client and supplier paths.
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>

#include "mail/emailticket.h"
#include "mail/mensagemmime.h"
#include "mail/validaemail.h"
#include "smtpteste.h"
#include "tests/support/empresateste.h"

using namespace qx;
namespace m = qx::msgEmail;

namespace {

// kLogin is configured as the SMTP login and as the company e-mail. It is also the login the test
// servers demand. confereMensagem expects it as both the envelope sender and the From address.
const QString kLogin = QStringLiteral("balanca@qx.com.br");
// kSenha is given to the client settings and to the servers alike, so a login only fails where a
// row changes it. recusas also checks that this text appears in no box.
const QString kSenha = QStringLiteral("s3gr3do");
// kEmpresa becomes DadosSisEmpresa. It is expected as the From display name and inside the body
// that confereMensagem rebuilds.
const QString kEmpresa = QStringLiteral("MINERAÇÃO SUL");
// kTicket is set on each new EmailTicket in init. Its number 000123 drives the expected subject
// and the attachment name ticket_000123.pdf.
const DadosTicketEmail kTicket{QStringLiteral("000123"), QStringLiteral("ABC1D23"),
                               QStringLiteral("JOÃO DA SILVA")};

// The scripted operator, with the wait window's openings and closings in the same record as the boxes.
class Operador : public ScriptedDialogs {
public:
    // Calls the base first so ScriptedDialogs still fills waitTexts, which the tests read, and
    // then logs the call in shown beside the boxes. An empty text is treated as closing the
    // window.
    void mostraAguarde(const QString& text) override {
        ScriptedDialogs::mostraAguarde(text);
        shown.push_back({QStringLiteral("aguarde"), text});
    }
    // Returns the box texts in the order they were shown, with every wait-window entry left out.
    QStringList caixas() const {
        QStringList out;
        for (const auto& s : shown)
            if (s.kind != QLatin1String("aguarde")) out << s.text;
        return out;
    }
    // Every box came with the wait window closed, and the window never stays open at the end.
    bool aguardeFechadoNasCaixas() const {
        // A non-empty wait text opens the window and an empty one closes it. A box seen while it
        // is open fails: [aguarde "x", box] gives false, while [aguarde "x", aguarde "", box]
        // gives true.
        bool aberto = false;
        for (const auto& s : shown) {
            if (s.kind == QLatin1String("aguarde"))
                aberto = !s.text.isEmpty();
            else if (aberto)
                return false;
        }
        return !aberto;
    }
};

}  // namespace

// init gives each test row a fresh company fixture, operator and EmailTicket. The certificates and
// the plain server m_aberto live for the whole run, so received-message counts are compared with a
// count taken before the call, never with zero.
class TestEnvio : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void modosSeguros_data();
    void modosSeguros();
    void recusas_data();
    void recusas();
    void verificacoes_data();
    void verificacoes();
    void cliente_data();
    void cliente();
    void fornecedor_data();
    void fornecedor();

private:
    void configura(int ssl, int tls, int porta);
    void enviaAoCliente(const QString& codigo);
    void confereMensagem(const smtpteste::Recebida& r, const QStringList& destinatarios);

    // m_certs is created once in initTestCase. Its CA file is written into SmtpArquivoCA by every
    // configura call.
    smtpteste::Certificados m_certs;
    // Started once and never stopped between rows, so its received list grows across tests.
    std::unique_ptr<smtpteste::Servidor> m_aberto;  // plain, no login: for the checks and the client paths
    std::unique_ptr<EmpresaTeste> m_e;
    std::unique_ptr<Operador> m_op;
    std::unique_ptr<EmailTicket> m_email;
    // m_geraPdf is read by the PDF callback handed to EmailTicket. The "pdf" rows of verificacoes
    // clear it, and init sets it back for the next row.
    bool m_geraPdf = true;
};

void TestEnvio::initTestCase() {
    // cria returns an error text, empty on success. QVERIFY2 prints it so a setup failure says
    // why.
    const QString erro = m_certs.cria();
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    // Started in plain mode with no certificates and no required login. Its port is the default
    // that init configures.
    m_aberto = std::make_unique<smtpteste::Servidor>();
    const QString e2 = m_aberto->inicia(QStringLiteral("plain"));
    QVERIFY2(e2.isEmpty(), qPrintable(e2));
}

void TestEnvio::init() {
    m_e = std::make_unique<EmpresaTeste>();
    QVERIFY(m_e->abre());
    m_op = std::make_unique<Operador>();
    // Reset here because a verificacoes row may have left it false.
    m_geraPdf = true;
    TDM& dm = *m_e->dm;
    // The PDF folder lives under the fixture's base and is created up front. Only the "pasta do
    // PDF ausente" row points it at a missing path.
    dm.DiretorioPDF = m_e->base.filePath(QStringLiteral("pdf"));
    QVERIFY(QDir().mkpath(dm.DiretorioPDF));
    dm.DadosSisEmail = kLogin;
    dm.DadosSisEmpresa = kEmpresa;
    dm.BalTEma.clear();
    // The default is no SSL and no TLS on m_aberto's port. modosSeguros and recusas call configura
    // again with their own values.
    configura(0, 0, m_aberto->porta);
    // The callback is what EmailTicket calls with the PDF path. It writes a small real PDF there
    // unless m_geraPdf is false, so the attachment can be checked against the file byte for byte.
    m_email = std::make_unique<EmailTicket>(dm, *m_op, [this](const QString& arquivo) {
        if (m_geraPdf) QVERIFY(smtpteste::escrevePdf(arquivo, QStringLiteral("Ticket 000123")));
    });
    m_email->setTicket(kTicket);
}

void TestEnvio::cleanup() {
    // Released in reverse order of creation: the e-mail object first, then the fixture whose dm it
    // was built with.
    m_email.reset();
    m_e.reset();
}

// configura rewrites every SMTP setting, so per-scenario changes in recusas must come after it.
// The host is always loopback. The timeout is in seconds, as the "mudo" row shows by expecting
// "tempo limite de 1 segundo" after setting 1.
void TestEnvio::configura(int ssl, int tls, int porta) {
    TDM& dm = *m_e->dm;
    dm.SmtpHost = QStringLiteral("127.0.0.1");
    dm.SmtpPorta = porta;
    dm.SmtpLogin = kLogin;
    dm.SmtpSenha = kSenha;
    dm.SmtpSSL = ssl;
    dm.SmtpTLS = tls;
    dm.SmtpTimeout = 5;
    dm.SmtpArquivoCA = m_certs.ca();
}

void TestEnvio::enviaAoCliente(const QString& codigo) {
    // Goes through the same handler as the send button, with a client code instead of a typed
    // address list.
    m_email->btnEnvioEmailClick(codigo);
    // Every box must have been shown with the wait window closed, and the window must end closed.
    QVERIFY(m_op->aguardeFechadoNasCaixas());
}

// Checks the JSON record the test server keeps for one delivered message. The envelope recipients
// and the To header must both equal the list, in its order.
void TestEnvio::confereMensagem(const smtpteste::Recebida& r, const QStringList& destinatarios) {
    const QJsonObject& j = r.json;
    QCOMPARE(j["mail_from"].toString(), kLogin);
    QCOMPARE(r.lista("rcpt_tos"), destinatarios);
    QCOMPARE(r.lista("to"), destinatarios);
    QCOMPARE(j["from_nome"].toString(), kEmpresa);
    QCOMPARE(j["from_endereco"].toString(), kLogin);
    QCOMPARE(j["subject"].toString(), QStringLiteral("Ticket de Pesagem Balança: 000123"));
    QCOMPARE(j["content_type"].toString(), QStringLiteral("multipart/mixed"));
    QCOMPARE(j["charset"].toString(), QStringLiteral("ISO-8859-1"));
    // Only the date part is fixed. The zone suffix is the last five characters of dataCabecalho
    // for the fixture clock (for example "-0300"), so the check holds in any machine time zone.
    QCOMPARE(j["date"].toString(), QStringLiteral("Fri, 15 Mar 2024 10:00:00 ") +
                                       QString::fromLatin1(dataCabecalho(m_e->clock.now()).right(5)));
    // Part 0 is the text and part 1 the PDF attachment, in that order.
    const QJsonObject texto = r.parte(0), anexo = r.parte(1);
    QCOMPARE(texto["charset"].toString().toLower(), QStringLiteral("iso-8859-1"));
    const QString corpo = texto["texto"].toString();
    // The body must be exactly what corpoEmailTicket builds from the ticket, the company name, an
    // empty company text and the same clock time.
    QCOMPARE(corpo, corpoEmailTicket(kTicket, kEmpresa, QString(), m_e->clock.now()));
    QVERIFY(corpo.contains(QStringLiteral("\r\nEnviado em: 15/03/2024 - 10:00:00")));
    QCOMPARE(anexo["arquivo"].toString(), QStringLiteral("ticket_000123.pdf"));
    QCOMPARE(anexo["content_type"].toString(), QStringLiteral("application/pdf"));
    // The decoded attachment must equal the file the callback just wrote, so the message carries
    // this attempt's PDF.
    QFile pdf(QDir(m_e->dm->DiretorioPDF).filePath(QStringLiteral("ticket_000123.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = QByteArray::fromBase64(anexo["base64"].toString().toLatin1());
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(bytes, pdf.readAll());
}

// modo is how the test server listens, ssl and tls are the client settings, servidorPedeLogin
// makes the server require kLogin, and cifrado is the expected TLS and login outcome.
void TestEnvio::modosSeguros_data() {
    QTest::addColumn<QString>("modo");
    QTest::addColumn<int>("ssl");
    QTest::addColumn<int>("tls");
    QTest::addColumn<bool>("servidorPedeLogin");
    QTest::addColumn<bool>("cifrado");
    // A plain connection never carries the login, whatever SmtpSSL says.
    QTest::newRow("sem SSL") << "plain" << 0 << 0 << false << false;
    // SmtpSSL 4 with SmtpTLS 0 against a plain server still goes out unencrypted and without a
    // login.
    QTest::newRow("SSL sem TLS") << "plain" << 4 << 0 << false << false;
    QTest::newRow("STARTTLS") << "starttls" << 1 << 1 << true << true;
    QTest::newRow("STARTTLS obrigatorio") << "starttls" << 3 << 3 << true << true;
    // A "tls" server is encrypted from the first byte. The settings pair SSL 4 with TLS 2 for it.
    QTest::newRow("TLS implicito") << "tls" << 4 << 2 << true << true;
    // The old SSL 2 and SSL 3 choices get TLS 1.2 or newer.
    QTest::newRow("SSL 2 legado") << "starttls" << 2 << 1 << true << true;
    QTest::newRow("SSL 2/3 legado implicito") << "tls" << 3 << 2 << true << true;
}

void TestEnvio::modosSeguros() {
    QFETCH(QString, modo);
    QFETCH(int, ssl);
    QFETCH(int, tls);
    QFETCH(bool, servidorPedeLogin);
    QFETCH(bool, cifrado);
    // Each row gets its own server, with a certificate for the name "servidor" signed by m_certs.
    smtpteste::Servidor s;
    const QString erro =
        s.inicia(modo, &m_certs, QStringLiteral("servidor"), servidorPedeLogin ? kLogin : QString(), kSenha);
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    configura(ssl, tls, s.porta);
    enviaAoCliente(QStringLiteral("12"));
    // Success shows exactly one box, kEnviado.
    QCOMPARE(m_op->caixas(), QStringList{m::kEnviado});
    // The first wait window always shows kAguarde.
    QCOMPARE(m_op->waitTexts.first(), m::kAguarde);
    // espera takes a message count and waits for it: here the first and only message.
    QVERIFY(s.espera(1));
    const auto r = s.recebidas().first();
    // Client 12 of the fixture has two addresses, and they go out in this order.
    confereMensagem(r, {QStringLiteral("compras@acme.com.br"), QStringLiteral("fiscal@acme.com.br")});
    QCOMPARE(r.json["tls"].toBool(), cifrado);
    // Authenticated exactly when encrypted: the login is only sent over TLS.
    QCOMPARE(r.json["autenticado"].toBool(), cifrado);
    if (cifrado) QCOMPARE(r.json["login"].toString(), kLogin);
}

void TestEnvio::recusas_data() {
    QTest::addColumn<QString>("cenario");
    // prefixos holds the expected boxes in order. Each is matched by prefix because the rest
    // carries details such as the port.
    QTest::addColumn<QStringList>("prefixos");
    const QString erro = m::kErro;
    QTest::newRow("certificado de outro nome")
        << "outro" << QStringList{erro + "o certificado do servidor SMTP 127.0.0.1:", m::kSemConexao};
    QTest::newRow("autoridade desconhecida")
        << "sem-ca" << QStringList{erro + "o certificado do servidor SMTP 127.0.0.1:", m::kSemConexao};
    QTest::newRow("servidor sem STARTTLS")
        << "sem-starttls" << QStringList{erro + "o servidor SMTP 127.0.0.1:", m::kSemConexao};
    QTest::newRow("senha recusada") << "senha-errada"
                                    << QStringList{erro + "o servidor SMTP recusou o login e a senha",
                                                   m::kSemConexao};
    // A plain server that requires a login, with SSL and TLS both 0. The client does not send the
    // login over plain text, so the send fails with a single kFalhaEnvio box.
    QTest::newRow("login exigido em conexao aberta")
        << "login-em-aberto" << QStringList{m::kFalhaEnvio + "o servidor SMTP exige autenticação"};
    QTest::newRow("servidor mudo") << "mudo"
                                   << QStringList{erro + "o servidor SMTP 127.0.0.1:", m::kSemConexao};
    QTest::newRow("porta fechada") << "fechada"
                                   << QStringList{erro + "o servidor SMTP 127.0.0.1:", m::kSemConexao};
}

void TestEnvio::recusas() {
    QFETCH(QString, cenario);
    QFETCH(QStringList, prefixos);
    smtpteste::Servidor s;
    // Used only by "mudo" and "fechada". It accepts connections but never speaks, and for
    // "fechada" it is closed after taking a port, so nothing listens there.
    QTcpServer mudo;
    int porta = 0;
    if (cenario == "mudo" || cenario == "fechada") {
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        porta = mudo.serverPort();
        if (cenario == "fechada") mudo.close();
    } else {
        // Implicit TLS for the two certificate rows, plain for "sem-starttls" and
        // "login-em-aberto", and STARTTLS for "senha-errada".
        const bool tls = cenario == "outro" || cenario == "sem-ca";
        const QString modo = tls                                                         ? "tls"
                             : cenario == "sem-starttls" || cenario == "login-em-aberto" ? "plain"
                                                                                         : "starttls";
        // The server's certificate name is "outro" only in that row. With an empty login
        // ("sem-starttls") the server asks for no authentication.
        const QString erro = s.inicia(modo, &m_certs, cenario == "outro" ? "outro" : "servidor",
                                      cenario == "sem-starttls" ? QString() : kLogin, kSenha);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        porta = s.porta;
    }
    // TLS setting 2 for implicit TLS, 0 for the open-connection row and 1 otherwise. SSL is 4
    // except in the open-connection row. For example, "sem-starttls" runs a plain server with
    // settings 4/1, so the client asks for STARTTLS and the box must name it.
    const int tls = cenario == "outro" || cenario == "sem-ca" ? 2 : cenario == "login-em-aberto" ? 0 : 1;
    configura(cenario == "login-em-aberto" ? 0 : 4, tls, porta);
    // These changes follow configura because it would overwrite them.
    if (cenario == "sem-ca") m_e->dm->SmtpArquivoCA.clear();
    if (cenario == "senha-errada") m_e->dm->SmtpSenha = QStringLiteral("outra");
    // A one-second timeout keeps the silent-server row short, and the box must state that limit.
    if (cenario == "mudo") m_e->dm->SmtpTimeout = 1;
    enviaAoCliente(QStringLiteral("12"));
    const QStringList caixas = m_op->caixas();
    // The counts must match before positions are compared, so an extra or missing box fails even
    // if the prefixes match.
    QCOMPARE(caixas.size(), prefixos.size());
    for (int i = 0; i < caixas.size(); ++i)
        QVERIFY2(caixas[i].startsWith(prefixos[i]), qPrintable(caixas[i]));
    if (cenario == "mudo")
        QVERIFY2(caixas[0].contains(QLatin1String("tempo limite de 1 segundo")), qPrintable(caixas[0]));
    if (cenario == "sem-starttls")
        QVERIFY2(caixas[0].contains(QLatin1String("STARTTLS")), qPrintable(caixas[0]));
    // The password never shows in a message.
    for (const QString& c : caixas) QVERIFY(!c.contains(kSenha));
    // For "mudo" and "fechada", s was never started and its list is empty. In the other rows this
    // confirms nothing was delivered.
    QVERIFY(s.recebidas().isEmpty());
}

// Each row breaks one setting and expects exactly one box naming it. Nothing reaches the server.
void TestEnvio::verificacoes_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QStringList>("caixas");
    QTest::newRow("remetente invalido") << "SmtpLogin"
                                        << "balanca@" << QStringList{m::kRemetenteInvalido};
    // An empty login passes the sender rule and stops at the settings check.
    QTest::newRow("login vazio") << "SmtpLogin"
                                 << "" << QStringList{m::kSemConfiguracao};
    QTest::newRow("senha em branco") << "SmtpSenha"
                                     << "  " << QStringList{m::kSemConfiguracao};
    QTest::newRow("pasta do PDF ausente") << "DiretorioPDF"
                                          << "/nao/existe" << QStringList{m::kSemDiretorioPdf};
    QTest::newRow("e-mail da empresa vazio") << "DadosSisEmail"
                                             << " " << QStringList{m::kSemEmailEmpresa};
    // An empty host is reported as no connection, not as missing settings.
    QTest::newRow("servidor em branco") << "SmtpHost"
                                        << "" << QStringList{m::kSemConexao};
    QTest::newRow("PDF nao gerado") << "pdf"
                                    << "" << QStringList{m::kSemPdf};
    // A file left by an earlier try is not sent in place of a new one.
    QTest::newRow("PDF antigo") << "pdf"
                                << "antigo" << QStringList{m::kSemPdf};
}

void TestEnvio::verificacoes() {
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    QFETCH(QStringList, caixas);
    TDM& dm = *m_e->dm;
    if (campo == "SmtpLogin") dm.SmtpLogin = valor;
    if (campo == "SmtpSenha") dm.SmtpSenha = valor;
    if (campo == "DiretorioPDF") dm.DiretorioPDF = valor;
    if (campo == "DadosSisEmail") dm.DadosSisEmail = valor;
    if (campo == "SmtpHost") dm.SmtpHost = valor;
    // Both "pdf" rows turn off the callback. "antigo" also pre-writes a file at the expected name,
    // which must still be refused.
    if (campo == "pdf") {
        m_geraPdf = false;
        if (valor == "antigo")
            QVERIFY(smtpteste::escrevePdf(QDir(dm.DiretorioPDF).filePath("ticket_000123.pdf"), "antigo"));
    }
    // m_aberto keeps earlier tests' messages, so only growth counts.
    const int antes = m_aberto->recebidas().size();
    // Calls EnviaEmailTicket directly with a one-address list ending in a separator. Every row
    // must return false.
    QVERIFY(!m_email->EnviaEmailTicket(QStringLiteral("compras@acme.com.br;")));
    QVERIFY(m_op->aguardeFechadoNasCaixas());
    QCOMPARE(m_op->caixas(), caixas);
    QCOMPARE(m_op->waitTexts.first(), m::kAguarde);
    QCOMPARE(m_aberto->recebidas().size(), antes);
}

// email and email2 replace client 34's addresses, "=" keeps the fixture's values, and an empty
// destinatarios means nothing may be sent.
void TestEnvio::cliente_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("email2");
    QTest::addColumn<QStringList>("caixas");
    QTest::addColumn<QStringList>("destinatarios");
    const QString fica = QStringLiteral("=");  // the fixture's address stays
    // A blank code is refused before any lookup.
    QTest::newRow("sem cliente") << " " << fica << fica << QStringList{m::kClienteVazio} << QStringList{};
    QTest::newRow("cliente inexistente")
        << "999" << fica << fica << QStringList{m::clienteNaoEncontrado("999")} << QStringList{};
    QTest::newRow("cliente sem e-mail")
        << "100" << fica << fica << QStringList{m::clienteSemEmail("100")} << QStringList{};
    QTest::newRow("dois enderecos") << "12" << fica << fica << QStringList{m::kEnviado}
                                    << QStringList{"compras@acme.com.br", "fiscal@acme.com.br"};
    // With EMAIL empty, EMAIL2 alone is used.
    QTest::newRow("so o segundo endereco")
        << "34"
        << ""
        << "sj2@mineracao.com.br" << QStringList{m::kEnviado} << QStringList{"sj2@mineracao.com.br"};
    // The address goes out lowercased and without the trailing space.
    QTest::newRow("maiusculas e branco")
        << "34"
        << "SJ@Mineracao.COM.br "
        << "" << QStringList{m::kEnviado} << QStringList{"sj@mineracao.com.br"};
    // The ç makes the client address invalid, so nothing is sent.
    QTest::newRow("cedilha") << "34" << QStringLiteral("cobrança@mineracao.com.br") << ""
                             << QStringList{m::kEmailClienteInvalido} << QStringList{};
}

void TestEnvio::cliente() {
    QFETCH(QString, codigo);
    QFETCH(QString, email);
    QFETCH(QString, email2);
    QFETCH(QStringList, caixas);
    QFETCH(QStringList, destinatarios);
    if (email != QLatin1String("=")) {
        QSqlQuery q(m_e->dm->AdsConnection1());
        QVERIFY(q.prepare("UPDATE CLIENTES SET EMAIL = ?, EMAIL2 = ? WHERE CODIGO_CLI = ?"));
        q.addBindValue(email);
        q.addBindValue(email2);
        // The key is written with leading spaces, the form client 34 has in CODIGO_CLI, while the
        // rows look it up as "34".
        q.addBindValue(QStringLiteral("   34"));
        QVERIFY(q.exec());
    }
    const int antes = m_aberto->recebidas().size();
    enviaAoCliente(codigo);
    QCOMPARE(m_op->caixas(), caixas);
    if (destinatarios.isEmpty()) {
        QCOMPARE(m_aberto->recebidas().size(), antes);
        return;
    }
    QVERIFY(m_aberto->espera(antes + 1));
    // Only the envelope recipients are checked here; modosSeguros and fornecedor check the full
    // message.
    QCOMPARE(m_aberto->recebidas().at(antes).lista("rcpt_tos"), destinatarios);
}

void TestEnvio::fornecedor_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QStringList>("destinatarios");
    // Supplier 7 has an address, 21 has none and 999 does not exist.
    QTest::newRow("com e-mail") << "7" << QStringList{"vendas@pedreira7.com.br"};
    QTest::newRow("sem e-mail") << "21" << QStringList{};
    QTest::newRow("inexistente") << "999" << QStringList{};
}

void TestEnvio::fornecedor() {
    QFETCH(QString, codigo);
    QFETCH(QStringList, destinatarios);
    const int antes = m_aberto->recebidas().size();
    m_email->EnviaEmailFornecedor(codigo);
    if (destinatarios.isEmpty()) {
        // Nothing at all: no wait window, no box, no message.
        QVERIFY(m_op->shown.empty());
        QCOMPARE(m_aberto->recebidas().size(), antes);
        return;
    }
    // A supplier with an address gets the same single success box as a client.
    QCOMPARE(m_op->caixas(), QStringList{m::kEnviado});
    QVERIFY(m_aberto->espera(antes + 1));
    // The full message check applies, with the supplier's one address as the recipient list.
    confereMensagem(m_aberto->recebidas().at(antes), destinatarios);
}

QTEST_MAIN(TestEnvio)
#include "test_envio.moc"
