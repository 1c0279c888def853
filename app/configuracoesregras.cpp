/*
 * Holds the settings window's rules as plain functions over strings and small structs, so the
 * window only moves texts between its widgets and these functions. The escolhas lists fix the
 * positions that other functions take as int, such as the model or e-mail preset position.
 * Serial-line values pass from the file through linhaParaTela to the window, and back through
 * linhaParaArquivo, which starts from the current file values. A save then passes a filled
 * ValoresConfiguracao to gravacoes, which returns every section, key and value in writing order.
 */
#include "app/configuracoesregras.h"

#include "data/configuracao.h"

namespace qx {

namespace {

// Each item is read as UTF-8, so accented choices such as "Não" or "Automática" keep their
// letters.
QStringList lista(std::initializer_list<const char*> itens) {
    QStringList out;
    for (const char* i : itens) out << QString::fromUtf8(i);
    return out;
}

const char* const kCnpjSandoveria = "44.812.530/0001-72";
const char* const kCnpjMarvento = "63.208.417/0001-55";
const char* const kCnpjDolmira = "38.165.402/0001-93";

// Raw port and driver names of the stop bits, by position of "1", "1,5", "2".
const char* const kStopBits[3] = {"S1", "S1eMeio", "S2"};

// Gives -1 when the text is not in the list; callers check for a negative result before calling
// at().
int posicao(const QStringList& l, const QString& texto) { return int(l.indexOf(texto)); }

}  // namespace

namespace escolhas {
QStringList portas() { return lista({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}); }
QStringList baudRates() {
    return lista({"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000",
                  "128000", "256000"});
}
QStringList dataBits() { return lista({"4", "5", "6", "7", "8"}); }
QStringList paridades() { return lista({"pNone", "pOdd", "pEven", "pMark", "pSpace"}); }
QStringList stopBits() { return lista({"1", "1,5", "2"}); }
QStringList fluxos() { return lista({"fcNone", "fcXON_XOFF", "fcRTS_CTS", "fcDSR_DTR"}); }
QStringList indices() { return lista({"NSX", "CDX"}); }
QStringList tiposImpressora() { return lista({"Matricial", "Laser/Jato Tinta"}); }
QStringList tabelas() { return lista({"Tabela de Itens", "Item"}); }
QStringList geradores() {
    return lista({"Fast Report/Matricial-Laser", "Ticket Pesagem Cal", "Ticket Pesagem Cal - Matrical"});
}
QStringList simNao() { return lista({"Sim", "Não"}); }
QStringList pesagens() { return lista({"Automática", "Manual", "Socket"}); }
QStringList modelos() {
    return lista({"Toledo", "Alfa Digital", "Digitron", "Sem Balança", "Jundiaí", "Saturno", "Saturno DLL",
                  "Toledo 9091"});
}
// Gives ten entries, "01-Segundo" then "02 - Segundos" to "10 - Segundos"; positions 0..9 here are
// the range that tempoDaPosicao and posicaoDoTempo clamp to.
QStringList tempos() {
    QStringList out{QStringLiteral("01-Segundo")};
    for (int i = 2; i <= 10; ++i) out << QStringLiteral("%1 - Segundos").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}
QStringList ordenacoes() { return lista({"Código", "Alfabética"}); }
QStringList ssl() { return lista({"Não Usa", "SSv1", "SSv2", "SSv23", "SSv3"}); }
QStringList tls() { return lista({"Não Suportado", "Explicito", "Implicito", "Requerido"}); }
QStringList emailsPadrao() {
    return lista({"Gmail", "Hotmail", "Yahoo.com", "Velox", "IPhotel / LocaWeb", "Terra", "Yahoo.com.br"});
}
}  // namespace escolhas

// The tax id chooses a company's own key only for Fast and Matricial; Cal is the same for every
// company, and an empty or unknown tax id gives FAST or PELTRAK.
QString geradorAoGravar(Gerador g, const QString& cnpj) {
    switch (g) {
        case Gerador::Fast:
            return cnpj == QLatin1String(kCnpjSandoveria) ? QStringLiteral("SANDOVERIA")
                                                          : QStringLiteral("FAST");
        case Gerador::Cal:
            return QStringLiteral("CAL");
        case Gerador::Matricial:
            if (cnpj == QLatin1String(kCnpjMarvento)) return QStringLiteral("MARVENTO");
            if (cnpj == QLatin1String(kCnpjDolmira)) return QStringLiteral("DOLMIRA");
            if (cnpj == QLatin1String(kCnpjSandoveria)) return QStringLiteral("SANDOVERIA");
            return QStringLiteral("PELTRAK");
    }
    // Only reached with a value outside the three enumerators, such as a cast int.
    return QStringLiteral("FAST");
}

// For Fast the file always gets FAST, even where the running program took a tax-id key on saving.
// For Matricial it gets only what geradorAoEscolher gives, so a tax id that geradorAoGravar alone
// maps to its own key is stored as PELTRAK.
QString geradorNoArquivo(Gerador g, const QString& cnpj) {
    if (g == Gerador::Matricial) return geradorAoEscolher(g, cnpj);
    return g == Gerador::Cal ? QStringLiteral("CAL") : QStringLiteral("FAST");
}

QString geradorAoEscolher(Gerador g, const QString& cnpj) {
    if (g == Gerador::Matricial)
        return cnpj == QLatin1String(kCnpjMarvento) ? QStringLiteral("MARVENTO") : QStringLiteral("PELTRAK");
    return g == Gerador::Cal ? QStringLiteral("CAL") : QStringLiteral("FAST");
}

// Case and surrounding spaces are ignored, so " cal " shows Cal; FAST, SANDOVERIA, an empty key
// and any unknown key all show Fast.
Gerador geradorDaChave(const QString& chave) {
    const QString k = chave.trimmed().toUpper();
    if (k == QLatin1String("CAL")) return Gerador::Cal;
    // DOLMIRA is set only by the third choice: showing the first would turn it into FAST at the next save.
    if (k == QLatin1String("MARVENTO") || k == QLatin1String("PELTRAK") || k == QLatin1String("DOLMIRA"))
        return Gerador::Matricial;
    return Gerador::Fast;
}

// Positions index escolhas::modelos(); every other position leaves the line as it is. The texts
// match entries of the choice lists, so the window can select them directly.
std::optional<LinhaModelo> linhaDoModelo(int modelo) {
    switch (modelo) {
        case 4:  // Jundiaí
            return LinhaModelo{QStringLiteral("9600"), QStringLiteral("8"), QStringLiteral("pOdd"),
                               QStringLiteral("2"), QStringLiteral("fcNone")};
        case 5:  // Saturno
            return LinhaModelo{QStringLiteral("4800"), QStringLiteral("8"), QStringLiteral("pNone"),
                               QStringLiteral("2"), QStringLiteral("fcNone")};
        case 7:  // Toledo 9091
            return LinhaModelo{QStringLiteral("4800"), QStringLiteral("7"), QStringLiteral("pEven"),
                               QStringLiteral("2"), QStringLiteral("fcNone")};
        default:
            return std::nullopt;
    }
}

// Positions index escolhas::emailsPadrao(); position 6 and any position out of range take the
// default branch. Where tls is nullopt, the window keeps its current TLS choice.
PresetEmail presetEmail(int emailPadrao) {
    switch (emailPadrao) {
        case 0:
            return {QStringLiteral("smtp.gmail.com"), 465, 4, 2};
        case 1:
            return {QStringLiteral("smtp-mail.outlook.com"), 25, 4, 3};
        case 2:
            return {QStringLiteral("smtp.mail.yahoo.com"), 25, 0, std::nullopt};
        case 3:
            return {QStringLiteral("smtp.oi.com.br"), 25, 0, 3};
        case 4:
            return {QStringLiteral("smtp.locaweb.com.br"), 25, 0, 0};
        case 5:
            return {QStringLiteral("smtp.terra.com.br"), 25, 4, 0};
        default:
            return {QStringLiteral("smtp.mail.yahoo.com.br"), 25, 0, std::nullopt};
    }
}

// The port is upper-cased so that a stored "com3" selects "COM3". A StopBits text that matches
// none of the three stored names shows "1"; for example, "S2" shows "2" and an empty value shows
// "1".
LinhaTela linhaParaTela(const LinhaArquivo& a) {
    LinhaTela t;
    t.porta = a.Porta.trimmed().toUpper();
    t.baud = a.BaudRate.trimmed();
    t.dataBits = a.DataBits.trimmed();
    t.paridade = a.Parity.trimmed();
    t.stopBits = QStringLiteral("1");
    for (int i = 0; i < 3; ++i)
        if (a.StopBits.trimmed() == QLatin1String(kStopBits[i])) t.stopBits = escolhas::stopBits().at(i);
    t.fluxo = a.FlowControl.trimmed();
    return t;
}

// Starts from the current values, so a value that fails a check keeps what the file had instead of
// becoming empty. The port is always taken as shown.
LinhaArquivo linhaParaArquivo(const LinhaTela& t, bool portaBruta, const LinhaArquivo& atual) {
    LinhaArquivo a = atual;
    a.Porta = t.porta;
    if (escolhas::baudRates().contains(t.baud)) a.BaudRate = t.baud;
    // The raw port takes 5 to 8 data bits; the driver refuses 4 at start-up with its own message.
    if (!portaBruta || t.dataBits != QLatin1String("4")) a.DataBits = t.dataBits;
    // A parity outside the list leaves the current Parity; a match is written with the list's own
    // spelling.
    const int par = posicao(escolhas::paridades(), t.paridade);
    if (par >= 0) a.Parity = escolhas::paridades().at(par);
    const int stop = posicao(escolhas::stopBits(), t.stopBits);
    // The shown stop bits are turned back into stored names by position: "1,5" is at 1 and is
    // written as "S1eMeio".
    if (stop >= 0) a.StopBits = QLatin1String(kStopBits[stop]);
    const int fluxo = posicao(escolhas::fluxos(), t.fluxo);
    // On the raw port, flow control is always fcNone, whatever is shown; an unknown flow text also
    // gives fcNone.
    a.FlowControl = portaBruta || fluxo < 0 ? QStringLiteral("fcNone") : escolhas::fluxos().at(fluxo);
    return a;
}

// Position 3 gives (3 + 1) * 1000 = 4000 ms, the struct's default; -5 is clamped to 0 and gives
// 1000.
int tempoDaPosicao(int posicao) { return (qBound(0, posicao, 9) + 1) * 1000; }
// 4000 ms gives position 3; 500 ms gives -1 and is clamped to 0, and 15000 ms gives 14, clamped to
// 9.
int posicaoDoTempo(int ms) { return qBound(0, ms / 1000 - 1, 9); }

std::vector<Gravacao> gravacoes(const ValoresConfiguracao& v) {
    // Flags are written as "S" or "N".
    auto sn = [](bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); };
    const QString ap = QStringLiteral("Apollo"), com = QStringLiteral("Comunicacao"),
                  out = QStringLiteral("Outros"), bal = QStringLiteral("Balanca"),
                  mail = QStringLiteral("CONFIGMAIL");
    std::vector<Gravacao> g = {
        {ap, QStringLiteral("BDNome"), v.diretorio},
        {com, QStringLiteral("Porta"), v.linha.Porta},
        {com, QStringLiteral("BaudRate"), v.linha.BaudRate},
        {com, QStringLiteral("DataBits"), v.linha.DataBits},
        {com, QStringLiteral("Parity"), v.linha.Parity},
        {com, QStringLiteral("StopBits"), v.linha.StopBits},
        {com, QStringLiteral("FlowControl"), v.linha.FlowControl},
    };
    // The [Linux] key is written only when both the port name and the trimmed path are non-empty.
    // It goes between [Comunicacao] and the rest, so the writing order depends on this branch.
    if (!v.portaLinux.isEmpty() && !v.caminhoLinux.trimmed().isEmpty())
        g.push_back({QStringLiteral("Linux"), v.portaLinux, v.caminhoLinux.trimmed()});
    const std::vector<Gravacao> resto = {
        {out, QStringLiteral("OrdPesagem"), v.ordPesagem},
        {out, QStringLiteral("EnviarEmailTicketFornecedor"), sn(v.enviarEmailFornecedor)},
        {out, QStringLiteral("ExibirAbaTerminalConsulta"), sn(v.exibirAbaTerminal)},
        {bal, QStringLiteral("BalancaNF"), sn(v.balancaNF)},
        {bal, QStringLiteral("TipoImp"), v.laser ? QStringLiteral("Laser") : QStringLiteral("Matricial")},
        {QStringLiteral("Impressao"), QStringLiteral("Gerador"), v.geradorArquivo},
        {QStringLiteral("Registro"), QStringLiteral("Tabela"), v.tabela},
        {ap, QStringLiteral("Indice"), v.indice},
        {bal, QStringLiteral("Modelo"), v.modelo},
        {bal, QStringLiteral("ControleSilo"), sn(v.controleSilo)},
        {bal, QStringLiteral("OrdemCarregamento"), sn(v.ordemCarregamento)},
        {bal, QStringLiteral("FilaPesagem"), sn(v.filaPesagem)},
        {bal, QStringLiteral("ControleLote"), sn(v.controleLote)},
        {bal, QStringLiteral("PesagemAut"), v.pesagemAut},
        {bal, QStringLiteral("TempoIntervalo"), QString::number(v.tempoIntervalo)},
        {bal, QStringLiteral("TaraFixa"), sn(v.taraFixa)},
        {mail, QStringLiteral("SMTP"), v.smtp},
        {mail, QStringLiteral("PORTA"), QString::number(v.portaSmtp)},
        {mail, QStringLiteral("LOGIN"), v.login},
        {mail, QStringLiteral("SSL"), QString::number(v.ssl)},
        {mail, QStringLiteral("TLS"), QString::number(v.tls)},
        {mail, QStringLiteral("SENHA"), embaralhaSenha(v.senha)},
        {mail, QStringLiteral("TIMEOUT"), QString::number(v.timeout)},
        {mail, QStringLiteral("EMAILPADRAO"), QString::number(v.emailPadrao)},
    };
    // Appended after the optional Linux key so that the remaining keys keep their fixed order.
    g.insert(g.end(), resto.begin(), resto.end());
    return g;
}

}  // namespace qx
