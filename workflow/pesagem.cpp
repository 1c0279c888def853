/*
 * Maps the ticket's weighing type, weighing form, status and species between selector values,
 * captions and the codes stored in PESAGEM, and copies a whole ticket row between a DbfTable
 * record and a Pesagem value. The caption and offer functions depend on the BalancaNF mode, while
 * the stored TIPCARGA text does not, so a ticket reads back the same in either mode. lePesagem and
 * escrevePesagem work on the table's current record; positioning, appending, editing and posting
 * stay with the caller.
 */
#include "workflow/pesagem.h"

#include "data/dbftable.h"

namespace qx {

QString legendaTipo(TipoPesagem tipo, bool balancaNF) {
    // Each mode shows three of the five values and the other two come out empty, so a stored Média
    // ticket has no caption in normal mode.
    switch (tipo) {
        case TipoPesagem::Carga:
            return balancaNF ? QStringLiteral("Nota Fiscal") : QStringLiteral("Carga");
        case TipoPesagem::Descarga:
            return balancaNF ? QString() : QStringLiteral("Descarga");
        case TipoPesagem::Livre:
            return balancaNF ? QString() : QStringLiteral("Livre");
        case TipoPesagem::Media:
            return balancaNF ? QStringLiteral("Média") : QString();
        case TipoPesagem::Ticket:
            return balancaNF ? QStringLiteral("Ticket") : QString();
    }
    // Reached only for a value outside the enumerators, such as an integer cast to TipoPesagem.
    return {};
}

QList<TipoPesagem> tiposOferecidos(bool balancaNF) {
    // This is the selector's item order, not the enum's: with BalancaNF the second item is Média,
    // value 3.
    if (balancaNF) return {TipoPesagem::Carga, TipoPesagem::Media, TipoPesagem::Ticket};
    return {TipoPesagem::Carga, TipoPesagem::Descarga, TipoPesagem::Livre};
}

// The text does not depend on the mode, so Carga is stored as "Carga" even when the selector shows
// "Nota Fiscal".
QString textoTipCarga(TipoPesagem tipo) {
    switch (tipo) {
        case TipoPesagem::Carga:
            return QStringLiteral("Carga");
        case TipoPesagem::Descarga:
            return QStringLiteral("Descarga");
        case TipoPesagem::Livre:
            return QStringLiteral("Livre");
        case TipoPesagem::Media:
            return QStringLiteral("Média");
        case TipoPesagem::Ticket:
            return QStringLiteral("Ticket");
    }
    return {};
}

TipoPesagem tipoDeTipCarga(const QString& texto) {
    // Trimmed because the stored text may carry the field's blank padding; the match is
    // case-sensitive, so "descarga" reads as Carga.
    const QString t = texto.trimmed();
    if (t == QLatin1String("Descarga")) return TipoPesagem::Descarga;
    if (t == QLatin1String("Livre")) return TipoPesagem::Livre;
    // QStringLiteral reads the literal as UTF-8, so the é is compared as one character.
    if (t == QStringLiteral("Média")) return TipoPesagem::Media;
    if (t == QLatin1String("Ticket")) return TipoPesagem::Ticket;
    // Carga is the fallback, which also covers "Nota Fiscal" and empty text.
    return TipoPesagem::Carga;
}

// Every other type, Carga included, weighs the tare first.
bool primeiraPesagemEhBruto(TipoPesagem tipo) { return tipo == TipoPesagem::Descarga; }

QString legendaForma(FormaPesagem forma) {
    switch (forma) {
        case FormaPesagem::Desconectado:
            return QStringLiteral("Desconectado");
        case FormaPesagem::Automatica:
            return QStringLiteral("Automática");
        case FormaPesagem::Manual:
            return QStringLiteral("Manual");
        case FormaPesagem::Socket:
            return QStringLiteral("Socket");
    }
    return {};
}

FormaPesagem formaDeCodigo(const QString& codigo) {
    // Case and blanks are ignored, so " a" gives Automatica; Desconectado never comes back from a
    // code.
    const QString c = codigo.trimmed().toUpper();
    if (c == QLatin1String("A")) return FormaPesagem::Automatica;
    if (c == QLatin1String("S")) return FormaPesagem::Socket;
    return FormaPesagem::Manual;
}

QString codigoForma(FormaPesagem forma) {
    if (forma == FormaPesagem::Automatica) return QStringLiteral("A");
    if (forma == FormaPesagem::Socket) return QStringLiteral("S");
    // Desconectado and Manual share "M", so a Desconectado form read back through formaDeCodigo
    // becomes Manual.
    return QStringLiteral("M");
}

QString legendaStatus(const QString& codigo) {
    const QString c = codigo.trimmed().toUpper();
    if (c == QLatin1String("P")) return QStringLiteral("Pendente");
    if (c == QLatin1String("C")) return QStringLiteral("Cancelado");
    // Empty text, "A" and any unknown code all show Ativo; "p" counts as P after upper-casing.
    return QStringLiteral("Ativo");
}

const QStringList& especiesFixas() {
    // A species is stored by its position in this list, so inserting or reordering entries changes
    // what stored tickets mean.
    static const QStringList lista{
        QStringLiteral("GRANEL"),           QStringLiteral("BIG BAGS T"), QStringLiteral("BIG BAGS BVC"),
        QStringLiteral("PALLETS"),          QStringLiteral("CONTAINERS"), QStringLiteral("SACO"),
        QStringLiteral("1,5 MM"),           QStringLiteral("2,0 MM"),     QStringLiteral("3,0 MM"),
        QStringLiteral("4,0 MM"),           QStringLiteral("FILLER"),     QStringLiteral("RAFIA NOVA 25 KG"),
        QStringLiteral("RAFIA NOVA 50 KG"), QStringLiteral("BIG BAG")};
    return lista;
}

Pesagem lePesagem(DbfTable& t) {
    Pesagem p;
    // Every text is trimmed of the blanks its field width may leave; numbers are taken as read.
    p.codigo = t.text(QStringLiteral("CODIGO")).trimmed();
    p.data = t.date(QStringLiteral("DATA"));
    p.horaIni = t.text(QStringLiteral("HORAINI")).trimmed();
    p.horaFim = t.text(QStringLiteral("HORAFIM")).trimmed();
    p.pesoBruto = t.number(QStringLiteral("PESO_BRUTO"));
    p.tara = t.number(QStringLiteral("TARA"));
    p.pesoLiquido = t.number(QStringLiteral("PESO_LIQUI"));
    p.placa = t.text(QStringLiteral("PLACA")).trimmed();
    p.ufPlaca = t.text(QStringLiteral("UF_PLACA")).trimmed();
    p.placa2 = t.text(QStringLiteral("PLACA2")).trimmed();
    p.ufPlaca2 = t.text(QStringLiteral("UF2_PLACA")).trimmed();
    p.placa3 = t.text(QStringLiteral("PLACA3")).trimmed();
    p.ufPlaca3 = t.text(QStringLiteral("UF3_PLACA")).trimmed();
    p.codProduto = t.text(QStringLiteral("COD_PROD")).trimmed();
    p.codCliente = t.text(QStringLiteral("COD_CLI")).trimmed();
    p.codFornecedor = t.text(QStringLiteral("COD_FOR")).trimmed();
    p.transportadora = t.text(QStringLiteral("TRANSP")).trimmed();
    p.motorista = t.text(QStringLiteral("NMOTORISTA")).trimmed();
    p.notaFiscal = t.text(QStringLiteral("NOTA_FISCA")).trimmed();
    p.tipCarga = t.text(QStringLiteral("TIPCARGA")).trimmed();
    p.tipPesagem = t.text(QStringLiteral("TIPPESAGEM")).trimmed();
    p.status = t.text(QStringLiteral("STATUS")).trimmed();
    p.obs = t.text(QStringLiteral("OBS")).trimmed();
    p.vinculo = t.text(QStringLiteral("VINCULO")).trimmed();
    p.impressao = t.text(QStringLiteral("IMPRESSAO")).trimmed();
    p.usuario = t.text(QStringLiteral("USUARIO")).trimmed();
    // ESPECIE and COD_SILO are cast to int, dropping any fraction: 3.7 becomes 3.
    p.especie = static_cast<int>(t.number(QStringLiteral("ESPECIE")));
    p.qtdEspecie = t.text(QStringLiteral("QTD_ESPECI")).trimmed();
    p.codSilo = static_cast<int>(t.number(QStringLiteral("COD_SILO")));
    p.qtdEstimada = t.number(QStringLiteral("QTD_ESTIM"));
    p.valorUnitario = t.number(QStringLiteral("VRUNITP"));
    return p;
}

Sucesso escrevePesagem(DbfTable& t, const Pesagem& p) {
    // Pointers avoid copying each string; the array holds one entry per text field, written in
    // this order.
    const std::pair<const char*, const QString*> textos[] = {{"CODIGO", &p.codigo},
                                                             {"HORAINI", &p.horaIni},
                                                             {"HORAFIM", &p.horaFim},
                                                             {"PLACA", &p.placa},
                                                             {"UF_PLACA", &p.ufPlaca},
                                                             {"PLACA2", &p.placa2},
                                                             {"UF2_PLACA", &p.ufPlaca2},
                                                             {"PLACA3", &p.placa3},
                                                             {"UF3_PLACA", &p.ufPlaca3},
                                                             {"COD_PROD", &p.codProduto},
                                                             {"COD_CLI", &p.codCliente},
                                                             {"COD_FOR", &p.codFornecedor},
                                                             {"TRANSP", &p.transportadora},
                                                             {"NMOTORISTA", &p.motorista},
                                                             {"NOTA_FISCA", &p.notaFiscal},
                                                             {"TIPCARGA", &p.tipCarga},
                                                             {"TIPPESAGEM", &p.tipPesagem},
                                                             {"STATUS", &p.status},
                                                             {"OBS", &p.obs},
                                                             {"VINCULO", &p.vinculo},
                                                             {"IMPRESSAO", &p.impressao},
                                                             {"USUARIO", &p.usuario},
                                                             {"QTD_ESPECI", &p.qtdEspecie}};
    for (const auto& [campo, valor] : textos)
        if (auto r = t.setText(QLatin1String(campo), *valor); !r) return r;
    // The ints especie and codSilo widen to double so they can share this array with the weights.
    const std::pair<const char*, double> numeros[] = {
        {"PESO_BRUTO", p.pesoBruto}, {"TARA", p.tara},        {"PESO_LIQUI", p.pesoLiquido},
        {"ESPECIE", p.especie},      {"COD_SILO", p.codSilo}, {"QTD_ESTIM", p.qtdEstimada},
        {"VRUNITP", p.valorUnitario}};
    for (const auto& [campo, valor] : numeros)
        if (auto r = t.setNumber(QLatin1String(campo), valor); !r) return r;
    // ESPECI repeats ESPECIE as text, so species 6 is written as "6".
    if (auto r = t.setText(QStringLiteral("ESPECI"), QString::number(p.especie)); !r) return r;
    // DATA goes last, and its outcome is the function's result.
    return t.setDate(QStringLiteral("DATA"), p.data);
}

}  // namespace qx
