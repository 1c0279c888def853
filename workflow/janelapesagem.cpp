/*
 * Pure functions that turn window state into values: bar enablement from a state number and the
 * current row's position, ordered enable and read-only changes for fields, form contents when
 * clearing and when showing a stored ticket, Brazilian-locale weight and money text, the
 * receivable group and its title value, code padding, and the species and type selectors.
 * configuraBotoes holds the bar rules; barraInicial builds on it, and barraAposNavegar adjusts a
 * bar that already exists. mostraPesagem relies on tipoMostrado, textoPeso and codigoCadastro and
 * gets names from NomesPesagem. All parsing and formatting share the one locale from brasil().
 */
#include "workflow/janelapesagem.h"

#include <QLocale>
#include <cmath>

namespace qx {

namespace {

const QLocale& brasil() {
    // Function-local static, built on the first call and reused by every later call.
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

void navegacaoPorPosicao(BarraPesagem& b, const PosicaoVista& pos) {
    const bool linha = pos.temLinha;
    b[Botao::Primeiro] = linha && !pos.inicio;
    b[Botao::Anterior] = linha && !pos.inicio;
    b[Botao::Proximo] = linha && !pos.fim;
    b[Botao::Ultimo] = linha && !pos.fim;
}

void fixaEdicao(BarraPesagem& b, bool editando) {
    b[Botao::Incluir] = !editando;
    b[Botao::Alterar] = !editando;
    b[Botao::Excluir] = !editando;
    b[Botao::Gravar] = editando;
    b[Botao::Cancelar] = editando;
}

void fixaExtras(BarraPesagem& b, bool on) {
    b[Botao::GeraNota] = on;
    b[Botao::CheckList] = on;
    b[Botao::EnvioEmail] = on;
    b[Botao::Fechar] = on;
}

}  // namespace

BarraPesagem configuraBotoes(int estado, const BarraPesagem& atual, const PosicaoVista& pos,
                             bool tabelaTemLinhas, bool semLote) {
    BarraPesagem b = atual;
    switch (estado) {
        case 1:
        case 3:
            fixaEdicao(b, true);
            // A default PosicaoVista has no row, so all four navigation buttons go off while
            // editing.
            navegacaoPorPosicao(b, PosicaoVista{});
            fixaExtras(b, false);
            b.placasEditaveis = true;
            // State 1 turns the codes on; state 3 keeps whatever the current bar had.
            b.codigosHabilitados = estado == 1 || b.codigosHabilitados;
            break;
        case 2:
        case 4:
            fixaEdicao(b, false);
            navegacaoPorPosicao(b, pos);
            fixaExtras(b, true);
            b.placasEditaveis = false;
            // State 4 with no current row also turns off the commands that need a ticket.
            if (estado == 4 && !pos.temLinha) {
                b[Botao::Alterar] = b[Botao::Excluir] = false;
                b[Botao::GeraNota] = b[Botao::CheckList] = b[Botao::EnvioEmail] = false;
            }
            break;
        case 5:
            fixaEdicao(b, false);
            break;
        // Any state outside 1 to 5 returns the bar unchanged, so the final adjustments below are
        // skipped too.
        default:
            return atual;
    }
    // Applied after the switch, so it overrides every state.
    if (semLote) b[Botao::Incluir] = b[Botao::Alterar] = false;
    // Follows Incluir after the semLote override: with semLote, or while editing, both go off even
    // when the table has rows.
    b[Botao::Visualizar] = b[Botao::Imprimir] = b[Botao::Incluir] && tabelaTemLinhas;
    return b;
}

BarraPesagem barraInicial(const PosicaoVista& pos, bool tabelaTemLinhas, bool semLote) {
    BarraPesagem b = configuraBotoes(4, BarraPesagem{}, pos, tabelaTemLinhas, semLote);
    // Incluir and Fechar are not in the list, so they keep what state 4 gave them.
    if (!pos.temLinha) {
        for (Botao x : {Botao::Primeiro, Botao::Alterar, Botao::Excluir, Botao::Anterior, Botao::Proximo,
                        Botao::Ultimo, Botao::Visualizar, Botao::Imprimir, Botao::EnvioEmail,
                        Botao::CheckList, Botao::GeraNota, Botao::Gravar, Botao::Cancelar})
            b[x] = false;
    }
    return b;
}

BarraPesagem barraAposNavegar(const BarraPesagem& atual, const PosicaoVista& pos) {
    BarraPesagem b = atual;
    navegacaoPorPosicao(b, pos);
    // Moving through rows leaves Gravar and Cancelar off whatever the bar had before.
    b[Botao::Gravar] = b[Botao::Cancelar] = false;
    return b;
}

int larguraBotoes(bool checkListVisivel, bool geraNotaVisivel) {
    const int visiveis = int(checkListVisivel) + int(geraNotaVisivel);
    return visiveis == 2 ? 57 : visiveis == 1 ? 60 : 63;
}

AjustesCampos habilitaIdentificacao(bool on) {
    AjustesCampos a;
    // The time stays disabled: it is always written by the save, never typed.
    for (Campo c : {Campo::Data, Campo::Cliente, Campo::Fornecedor, Campo::Produto, Campo::Transportadora,
                    Campo::TipoPesagem, Campo::Silo})
        a.append({c, on, std::nullopt});
    for (Campo c : {Campo::Placa, Campo::Motorista, Campo::Especie, Campo::Quantidade})
        a.append({c, std::nullopt, !on});
    return a;
}

AjustesCampos habilitaEdicao(bool on) {
    AjustesCampos a;
    // Every field is first set read-only as the opposite of on. Later entries override it because
    // the list is applied in order: names and totals stay read-only, and the four receivable and
    // time fields are disabled.
    for (int i = 0; i < kQuantosCampos; ++i) a.append({Campo(i), std::nullopt, !on});
    for (Campo c : {Campo::DescricaoProduto, Campo::NumeroTicket, Campo::NomeCliente, Campo::NomeFornecedor,
                    Campo::NomeTransportadora, Campo::PesoMaximo, Campo::UfPlaca, Campo::ValorTitulo,
                    Campo::Liquido, Campo::DescricaoSilo})
        a.append({c, std::nullopt, true});
    for (Campo c : {Campo::Hora, Campo::TipoDocumento, Campo::Vencimento, Campo::ValorUnitario})
        a.append({c, false, std::nullopt});
    a.append({Campo::Status, on, std::nullopt});
    a.append({Campo::HabilitaPesquisa, true, false});
    return a;
}

FormularioPesagem limpaCampos(const FormularioPesagem& atual, bool controleSilo) {
    // Fields not copied take the struct defaults, for example status "A" and quantity "1".
    FormularioPesagem f;
    f.numeroTicket = atual.numeroTicket;
    f.data = atual.data;
    f.placa = atual.placa;
    f.tipo = atual.tipo;
    f.siloVisivel = atual.siloVisivel;
    // With silo control the silo is cleared; without it the silo carries over.
    if (!controleSilo) {
        f.silo = atual.silo;
        f.descricaoSilo = atual.descricaoSilo;
    }
    return f;
}

TipoMostrado tipoMostrado(const QString& tipCarga) {
    const QString t = tipCarga.trimmed();
    const QString u = t.toUpper();
    // TIPCARGA holds 10 characters: "Nota Fiscal" is stored cut to "Nota Fisca".
    if (u == QLatin1String("CARGA") || u == QLatin1String("NOTA FISCAL") || u == QLatin1String("NOTA FISCA"))
        return {TipoPesagem::Carga, true};
    if (u == QLatin1String("LIVRE")) return {TipoPesagem::Livre, true};
    // Compared case-sensitively on the trimmed text, with the accent.
    if (t == QStringLiteral("Média")) return {TipoPesagem::Media, true};
    if (u == QLatin1String("TICKET")) return {TipoPesagem::Ticket, true};
    // Any other text, including empty and "DESCARGA", shows as Descarga with the silo hidden.
    return {TipoPesagem::Descarga, false};
}

FormularioPesagem mostraPesagem(const Pesagem& p, NomesPesagem& nomes, bool controleSilo) {
    FormularioPesagem f;
    f.numeroTicket = p.codigo;
    f.data = p.data.isValid() ? p.data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    f.hora = p.horaFim;
    f.bruto = textoPeso(p.pesoBruto);
    f.tara = textoPeso(p.tara);
    f.liquido = textoPeso(p.pesoLiquido);
    f.cliente = p.codCliente;
    f.fornecedor = p.codFornecedor;
    f.produto = p.codProduto;
    f.transportadora = p.transportadora;
    f.motorista = p.motorista;
    f.ufPlaca = p.ufPlaca;
    f.placa2 = p.placa2;
    f.placa3 = p.placa3;
    f.obs = p.obs;
    f.status = p.status.trimmed().isEmpty() ? QStringLiteral("A") : p.status.trimmed().toUpper();
    // A trailer's state is shown only when its plate is not blank.
    f.ufPlaca2 = p.placa2.trimmed().isEmpty() ? QString() : p.ufPlaca2;
    f.ufPlaca3 = p.placa3.trimmed().isEmpty() ? QString() : p.ufPlaca3;
    f.placa = p.placa;
    const TipoMostrado tipo = tipoMostrado(p.tipCarga);
    f.tipo = int(tipo.tipo);
    // Client and supplier codes are padded to 5 for the lookup; the carrier code is passed as
    // stored.
    if (!f.cliente.isEmpty()) f.nomeCliente = nomes.nomeCliente(codigoCadastro(f.cliente));
    if (!f.fornecedor.isEmpty()) f.nomeFornecedor = nomes.nomeFornecedor(codigoCadastro(f.fornecedor));
    if (!f.transportadora.isEmpty()) {
        f.nomeTransportadora = nomes.nomeTransportadora(f.transportadora);
        f.pesoMaximo = nomes.pesoMaximoTransportadora(f.transportadora);
    }
    f.especie = p.especie;
    if (!p.qtdEspecie.trimmed().isEmpty()) f.quantidade = p.qtdEspecie.trimmed();
    if (!f.produto.isEmpty()) f.descricaoProduto = nomes.descricaoProduto(f.produto);
    f.siloVisivel = controleSilo && tipo.siloVisivel;
    if (controleSilo) {
        // A silo code of 0 or less shows as empty, with no description lookup.
        f.silo = p.codSilo > 0 ? QString::number(p.codSilo) : QString();
        if (p.codSilo > 0) f.descricaoSilo = nomes.descricaoSilo(p.codSilo);
    }
    return f;
}

// std::llround rounds halves away from zero: 12499.5 becomes "12500".
QString textoPeso(double kg) { return QString::number(std::llround(kg)); }

double pesoDeTexto(const QString& texto) {
    bool ok = false;
    // The Brazilian locale reads "12.500" as 12500; text it cannot read gives 0.
    const double v = brasil().toDouble(texto.trimmed(), &ok);
    return ok ? v : 0.0;
}

QString liquidoDe(const QString& tara, const QString& bruto) {
    // Blank text counts as 0: tara "8000" and bruto "20500" give "12500", and a blank tara gives
    // the gross.
    return textoPeso(pesoDeTexto(bruto) - pesoDeTexto(tara));
}

QString textoValor(double v) { return brasil().toString(v, 'f', 2); }

std::optional<double> valorDeTexto(const QString& texto) {
    QString t = texto.trimmed();
    t.remove(QStringLiteral("R$")).remove(QLatin1Char(' '));
    // A blank field, or one holding only the currency sign, is 0 and not nullopt.
    if (t.isEmpty()) return 0.0;
    bool ok = false;
    double v = brasil().toDouble(t, &ok);
    // Text the locale rejects is tried again with every '.' removed, so dots count only as
    // thousands marks.
    if (!ok) {
        QString semMilhar = t;
        semMilhar.remove(QLatin1Char('.'));
        v = brasil().toDouble(semMilhar, &ok);
    }
    if (!ok) return std::nullopt;
    return v;
}

Receber enabledReceber(TipoPesagem tipo, const QDate& dataTicket, const QString& codProduto, bool balancaNF,
                       const std::optional<double>& precoVenda, const Receber& atual) {
    Receber r;
    // Any type other than Ticket returns a default group, dropping the current values.
    if (tipo != TipoPesagem::Ticket) return r;
    r = atual;
    r.grupoHabilitado = true;
    r.tipoDocumento = QStringLiteral("199");
    r.vencimentoHabilitado = true;
    r.valorUnitarioHabilitado = true;
    r.vencimento =
        dataTicket.isValid() ? dataTicket.addDays(30).toString(QStringLiteral("dd/MM/yyyy")) : QString();
    r.precoFixoVisivel = balancaNF || atual.precoFixoVisivel;
    // Without a product or a price, the current unit price is kept.
    if (!codProduto.trimmed().isEmpty() && precoVenda) r.valorUnitario = textoValor(*precoVenda);
    return r;
}

std::optional<QString> valorTitulo(const QString& liquido, const QString& valorUnitario, bool precoFixo) {
    const std::optional<double> unitario = valorDeTexto(valorUnitario);
    if (!unitario) return std::nullopt;
    if (precoFixo) return textoValor(*unitario);
    // Net in kg over 1000 times the unit price: net "12500" and unit "80,00" give 12.5 x 80 =
    // 1000, shown as "1.000,00".
    const double v = pesoDeTexto(liquido) / 1000.0 * *unitario;
    if (!std::isfinite(v)) return std::nullopt;
    return textoValor(v);
}

QString codigoItem(const QString& codigo, int tamItem) {
    // rightJustified does not truncate, so a code longer than tamItem stays whole; "42" at width 5
    // becomes "   42".
    return codigo.trimmed().rightJustified(tamItem, QLatin1Char(' '));
}

QString codigoCadastro(const QString& codigo) { return codigo.trimmed().rightJustified(5, QLatin1Char(' ')); }

ListaEspecies listaEspecies(const QString& cfgCadEsp, const QList<LinhaEspecie>& linhas) {
    ListaEspecies l;
    if (cfgCadEsp.trimmed().toUpper() == QLatin1String("S")) {
        if (!linhas.isEmpty()) {
            // The value is the code minus one, so code 1 becomes item value 0.
            for (const LinhaEspecie& e : linhas) l.itens.append({e.codigo - 1, e.nome.trimmed()});
            return l;
        }
        // Set only when the configuration is "S" and the table has no rows; the fixed list then
        // uses its positions as values.
        l.avisoFixas = true;
    }
    const QStringList& fixas = especiesFixas();
    for (int i = 0; i < fixas.size(); ++i) l.itens.append({i, fixas[i]});
    return l;
}

QList<ItemEspecie> listaTipos(bool balancaNF) {
    QList<ItemEspecie> l;
    for (TipoPesagem t : tiposOferecidos(balancaNF)) l.append({int(t), legendaTipo(t, balancaNF)});
    return l;
}

bool excluirCancela(const QString& empresaCNPJ) {
    return empresaCNPJ.trimmed() == QLatin1String("44.812.530/0001-72");
}

}  // namespace qx
