/*
 * Builds the SQL text and named-parameter list of the report and query statements whose shape
 * depends on window options, by appending fixed fragments through the Montagem accumulator. Each
 * public builder opens one Montagem, then adds the base SELECT, then the optional conditions its
 * flags choose, then its GROUP BY or ORDER BY, and ends with take. Two local helpers write the
 * weight columns and the range conditions that both vehicle reports share. montaDescricaoCodigo
 * instead checks the table and field names against the layout list before they reach the text.
 * allBuiltVariants calls the builders over their option combinations so that tests can prepare
 * each statement.
 */
#include "data/sql/builders.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string_view>
#include <tuple>

#include "data/sql/fragments.hpp"
#include "data/sql/layouts.hpp"

namespace qx::sql {

namespace {

// Joins fixed fragments and records the parameters they introduce.
class Montagem {
public:
    // Appends the fragment verbatim and records a listed parameter name only if it is not already
    // present, so a repeated name keeps its first position. For example, adding
    // {"DATAINI","DATAFIM"} and then {"DATAINI"} leaves two names. The search is linear, which
    // suits the few names a statement has, and returning *this lets calls chain.
    Montagem& add(std::string_view fragment, std::initializer_list<std::string_view> params = {}) {
        out_.sql += fragment;
        for (std::string_view p : params)
            if (std::find(out_.params.begin(), out_.params.end(), p) == out_.params.end())
                out_.params.emplace_back(p);
        return *this;
    }
    // Moves the result out and leaves the accumulator moved-from, so each builder calls it once,
    // as its last step.
    BuiltStatement take() { return std::move(out_); }

private:
    BuiltStatement out_;
};

// Weight divisor of the "Peso em Toneladas" option: a decimal division, so that
// the layout's whole-number format rounds the tons as it did.
std::string_view divisor(bool toneladas) { return toneladas ? " / 1000.0" : ""; }

}  // namespace

// Trace with comPeriodo true and Placa: the period WHERE is added, then " AND" and " PLACA =
// :VALOR", giving params DATAINI, DATAFIM, VALOR. Without the period, the same filter opens with "
// WHERE". A Ticket search takes the first branch and ignores comPeriodo, and Nenhum without a
// period leaves no WHERE at all.
BuiltStatement montaConsultaTickets(bool comPeriodo, FiltroConsulta filtro) {
    Montagem m;
    m.add("SELECT * FROM PESAGEM");
    if (filtro == FiltroConsulta::Ticket) {
        m.add(" WHERE CODIGO = :VALOR", {"VALOR"});
    } else {
        if (comPeriodo) m.add(" WHERE DATA >= :DATAINI AND DATA <= :DATAFIM", {"DATAINI", "DATAFIM"});
        // The connective is chosen here, before the switch, so each case below only appends its
        // own condition. Nenhum adds no condition and so needs no connective.
        if (filtro != FiltroConsulta::Nenhum) m.add(comPeriodo ? " AND" : " WHERE");
        switch (filtro) {
            case FiltroConsulta::Placa:
                m.add(" PLACA = :VALOR", {"VALOR"});
                break;
            case FiltroConsulta::Cliente:
                m.add(" COD_CLI = :VALOR", {"VALOR"});
                break;
            case FiltroConsulta::Fornecedor:
                m.add(" COD_FOR = :VALOR", {"VALOR"});
                break;
            case FiltroConsulta::Motorista:
                m.add(" NMOTORISTA = :VALOR", {"VALOR"});
                break;
            // Listed so that every enumerator is handled. Ticket cannot reach this point because
            // the first branch has already taken it.
            case FiltroConsulta::Nenhum:
            case FiltroConsulta::Ticket:
                break;
        }
    }
    m.add(" ORDER BY DATA, CODIGO");
    return m.take();
}

// The first switch picks the SELECT and joins, the middle part adds the shared filters, and the
// second switch adds the ordering or grouping, so both switches must agree on por. The client and
// supplier variants use an INNER JOIN, so tickets without a matching party row drop out. Produto
// uses LEFT JOINs and sums the weights instead.
BuiltStatement montaMovMensal(MovimentoPor por, bool somenteCanceladas, bool faixaCodigo, bool faixaProduto) {
    Montagem m;
    switch (por) {
        case MovimentoPor::Cliente:
            m.add(
                "SELECT P.CODIGO, P.DATA, P.HORAINI, P.HORAFIM, P.COD_CLI AS COD, P.COD_PROD, "
                "P.TARA, P.PESO_BRUTO, P.PESO_LIQUI, P.PLACA, I.DESCRICAO, C.NOME_CLI AS NOME, "
                "C.FANT_CLI AS FANTASIA FROM PESAGEM P "
                "INNER JOIN CLIENTES C ON C.CODIGO_CLI = P.COD_CLI "
                "LEFT JOIN ITEM I ON I.CODITEM = P.COD_PROD");
            break;
        case MovimentoPor::Fornecedor:
            m.add(
                "SELECT P.CODIGO, P.DATA, P.HORAINI, P.HORAFIM, P.COD_FOR AS COD, P.COD_PROD, "
                "P.TARA, P.PESO_BRUTO, P.PESO_LIQUI, P.PLACA, I.DESCRICAO, F.NOME_FOR AS NOME, "
                "F.FANT_FOR AS FANTASIA FROM PESAGEM P "
                "INNER JOIN FORNECED F ON F.CODIGO_FOR = P.COD_FOR "
                "LEFT JOIN ITEM I ON I.CODITEM = P.COD_PROD");
            break;
        case MovimentoPor::Produto:
            m.add(
                "SELECT P.COD_PROD, SUM(P.TARA) AS TARA, SUM(P.PESO_BRUTO) AS PESO_BRUTO, "
                "SUM(P.PESO_LIQUI) AS PESO_LIQUI, P.PLACA, I.DESCRICAO, "
                "trim(P.COD_CLI) || ' - ' || C.NOME_CLI AS CLIENTE, "
                "trim(P.COD_FOR) || ' - ' || F.NOME_FOR AS FORNECEDOR FROM PESAGEM P "
                "LEFT JOIN ITEM I ON I.CODITEM = P.COD_PROD "
                "LEFT JOIN CLIENTES C ON C.CODIGO_CLI = P.COD_CLI "
                "LEFT JOIN FORNECED F ON F.CODIGO_FOR = P.COD_FOR");
            break;
    }
    // Every variant filters by period. This is added after the switch so that it follows whichever
    // FROM and joins were chosen, and P is the ticket alias in all three SELECTs.
    m.add(" WHERE (P.DATA BETWEEN :DATAINI AND :DATAFIM)", {"DATAINI", "DATAFIM"});
    // Exactly one of the two status conditions is always added: cancelled tickets only, or every
    // ticket but those.
    m.add(somenteCanceladas ? " AND (P.STATUS = 'C')" : " AND (P.STATUS <> 'C')");
    // The code range applies only to the party the statement selects by. For Produto, faixaCodigo
    // adds nothing and :CODINI/:CODFIM are never requested.
    if (faixaCodigo && por == MovimentoPor::Cliente)
        m.add(" AND ((P.COD_CLI >= :CODINI) AND (P.COD_CLI <= :CODFIM))", {"CODINI", "CODFIM"});
    if (faixaCodigo && por == MovimentoPor::Fornecedor)
        m.add(" AND ((P.COD_FOR >= :CODINI) AND (P.COD_FOR <= :CODFIM))", {"CODINI", "CODFIM"});
    if (faixaProduto)
        m.add(" AND ((P.COD_PROD >= :PRODINI) AND (P.COD_PROD <= :PRODFIM))", {"PRODINI", "PRODFIM"});
    switch (por) {
        case MovimentoPor::Cliente:
            m.add(" ORDER BY P.COD_CLI, P.COD_PROD, P.DATA");
            break;
        case MovimentoPor::Fornecedor:
            m.add(" ORDER BY P.COD_FOR, P.DATA");
            break;
        case MovimentoPor::Produto:
            // Each non-aggregated column of the Produto SELECT is repeated here, with the
            // concatenations written out in full, so that the grouping matches the selected
            // expressions. The rows then come out per product, plate, client, supplier and
            // description.
            m.add(
                " GROUP BY P.COD_PROD, P.PLACA, trim(P.COD_CLI) || ' - ' || C.NOME_CLI, "
                "trim(P.COD_FOR) || ' - ' || F.NOME_FOR, I.DESCRICAO ORDER BY P.COD_PROD");
            break;
    }
    return m.take();
}

namespace {

// Writes the three weight columns with the optional divisor after each, so with toneladas a tare
// of 25000 reads P.TARA / 1000.0 and gives 25.0. The trailing space separates the list from the
// FROM that the caller appends next.
void pesosVeiculo(Montagem& m, bool toneladas) {
    // Copied into a std::string because std::string_view has no operator+ with string literals.
    const std::string d(divisor(toneladas));
    m.add("P.TARA" + d + " AS TARA, P.PESO_BRUTO" + d + " AS PESO_BRUTO, P.PESO_LIQUI" + d +
          " AS PESO_LIQUI ");
}

// Appends the optional conditions of the vehicle reports after the caller's WHERE, so each one
// starts with AND. With campoParte COD_FOR and faixaParte set, it yields " AND ((P.COD_FOR >=
// :CODINI) AND (P.COD_FOR <= :CODFIM))" and records CODINI, then CODFIM. Parameter order follows
// the call order: party range, then product range, then plate.
void faixasVeiculo(Montagem& m, std::string_view campoParte, bool faixaParte, bool faixaProduto,
                   bool comPlaca) {
    if (faixaParte) {
        m.add(" AND ((P.");
        m.add(campoParte);
        m.add(" >= :CODINI) AND (P.", {"CODINI"});
        m.add(campoParte);
        m.add(" <= :CODFIM))", {"CODFIM"});
    }
    if (faixaProduto)
        m.add(" AND ((P.COD_PROD >= :PRODINI) AND (P.COD_PROD <= :PRODFIM))", {"PRODINI", "PRODFIM"});
    if (comPlaca) m.add(" AND (P.PLACA = :PLACA)", {"PLACA"});
}

}  // namespace

// The fixed prefix ends with a comma and pesosVeiculo ends with a space, so the pieces join into
// one select list followed by FROM. Here the exclusion of cancelled tickets sits in the supplier
// join's ON clause, while the client variant puts it in WHERE. Tickets with an empty supplier code
// are excluded.
BuiltStatement montaMovVeiculoFornecedor(AgrupaVeiculo agrupa, bool toneladas, bool faixaFornecedor,
                                         bool faixaProduto, bool comPlaca) {
    Montagem m;
    m.add(
        "SELECT P.CODIGO, trim(P.COD_PROD) AS COD_PROD, I.DESCRICAO, P.DATA, P.HORAINI, "
        "P.HORAFIM, P.PLACA, trim(P.COD_FOR) AS COD, F.NOME_FOR, ");
    pesosVeiculo(m, toneladas);
    // DATAINI and DATAFIM come first in every variant, before the optional range, product and
    // plate names that faixasVeiculo adds.
    m.add(
        "FROM PESAGEM P LEFT OUTER JOIN ITEM I ON (P.COD_PROD = I.CODITEM) "
        "INNER JOIN FORNECED F ON (P.COD_FOR = F.CODIGO_FOR) AND P.STATUS <> 'C' "
        "WHERE (P.DATA BETWEEN :DATAINI AND :DATAFIM) AND NOT (P.COD_FOR = '')",
        {"DATAINI", "DATAFIM"});
    faixasVeiculo(m, "COD_FOR", faixaFornecedor, faixaProduto, comPlaca);
    // agrupa changes only the sort, putting plate first or supplier first, with product and date
    // following either way.
    m.add(agrupa == AgrupaVeiculo::Placa ? " ORDER BY P.PLACA, P.COD_FOR, P.COD_PROD, P.DATA"
                                         : " ORDER BY P.COD_FOR, P.PLACA, P.COD_PROD, P.DATA");
    return m.take();
}

// Same assembly as the supplier variant, with the client columns and join, and always ordered by
// plate first.
BuiltStatement montaMovVeiculoCliente(bool toneladas, bool faixaCliente, bool faixaProduto, bool comPlaca) {
    Montagem m;
    m.add(
        "SELECT P.CODIGO, P.COD_PROD, I.DESCRICAO, P.DATA, P.HORAINI, P.HORAFIM, P.PLACA, "
        "P.COD_CLI AS COD, C.NOME_CLI, ");
    pesosVeiculo(m, toneladas);
    m.add(
        "FROM PESAGEM P LEFT OUTER JOIN ITEM I ON (P.COD_PROD = I.CODITEM) "
        "INNER JOIN CLIENTES C ON (P.COD_CLI = C.CODIGO_CLI) "
        "WHERE (P.DATA BETWEEN :DATAINI AND :DATAFIM) AND P.STATUS <> 'C' "
        "AND NOT (P.COD_CLI = '')",
        {"DATAINI", "DATAFIM"});
    faixasVeiculo(m, "COD_CLI", faixaCliente, faixaProduto, comPlaca);
    m.add(" ORDER BY P.PLACA, P.COD_CLI, P.COD_PROD, P.DATA");
    return m.take();
}

// The weight column is built first so that the divisor lands after the aggregate. With toneladas
// it reads (sum(PESO_LIQUI)) / 1000.0 AS PESO, so 48000 kg summed on one date gives 48.0.
BuiltStatement montaMovData(bool porPlaca, FiltroParte filtro, bool toneladas, bool comPlaca) {
    Montagem m;
    const std::string peso = "(sum(PESO_LIQUI))" + std::string(divisor(toneladas)) + " AS PESO";
    m.add(porPlaca ? "SELECT PLACA, DATA, " : "SELECT DATA, ");
    m.add(peso);
    m.add(" FROM PESAGEM WHERE (DATA BETWEEN :DATAINI AND :DATAFIM) AND STATUS <> 'C'",
          {"DATAINI", "DATAFIM"});
    // The party filter applies only to the per-date form. With porPlaca true, filtro has no effect
    // and both FiltroParte values give the same text.
    if (!porPlaca)
        m.add(filtro == FiltroParte::Cliente ? " AND (NOT (COD_CLI = ''))" : " AND (NOT (COD_FOR = ''))");
    if (comPlaca) m.add(" AND (PLACA = :PLACA)", {"PLACA"});
    // Per plate, the layout groups by plate: the plate's dates must come together.
    m.add(porPlaca ? " GROUP BY PLACA, DATA ORDER BY PLACA, DATA" : " GROUP BY DATA ORDER BY DATA");
    return m.take();
}

// Entrada reads suppliers and Saida reads clients. Both alias the party table as C and answer
// CODIGO and NOME, so the two results share column names, and the INNER JOIN drops tickets without
// a matching party.
BuiltStatement montaMovimentacoes(TipoMovimento tipo, bool faixaParte) {
    Montagem m;
    // Ordered by every grouped column, in the same order (the rows' order first, then ties by name and item):
    // SQLite then sorts once, for the grouping, instead of again for the order.
    if (tipo == TipoMovimento::Entrada) {
        m.add(
            "SELECT C.CODIGO_FOR AS CODIGO, C.NOME_FOR AS NOME, I.CODITEM, I.DESCRICAO, "
            "sum(P.PESO_LIQUI) AS PESO, P.DATA, P.PLACA FROM PESAGEM P "
            "INNER JOIN FORNECED C ON C.CODIGO_FOR = P.COD_FOR "
            "LEFT JOIN ITEM I ON I.CODITEM = P.COD_PROD "
            "WHERE P.DATA BETWEEN :DATAINI AND :DATAFIM AND P.STATUS <> 'C'",
            {"DATAINI", "DATAFIM"});
        // The optional range must go between the WHERE conditions and the GROUP BY, which is why
        // the GROUP BY is appended only after it.
        if (faixaParte) m.add(" AND C.CODIGO_FOR BETWEEN :PARTEINI AND :PARTEFIM", {"PARTEINI", "PARTEFIM"});
        m.add(
            " GROUP BY P.DATA, C.CODIGO_FOR, P.PLACA, C.NOME_FOR, I.CODITEM, I.DESCRICAO "
            "ORDER BY P.DATA, C.CODIGO_FOR, P.PLACA, C.NOME_FOR, I.CODITEM, I.DESCRICAO");
    } else {
        m.add(
            "SELECT C.CODIGO_CLI AS CODIGO, C.NOME_CLI AS NOME, I.CODITEM, I.DESCRICAO, "
            "sum(P.PESO_LIQUI) AS PESO, P.DATA, P.PLACA FROM PESAGEM P "
            "INNER JOIN CLIENTES C ON C.CODIGO_CLI = P.COD_CLI "
            "LEFT JOIN ITEM I ON I.CODITEM = P.COD_PROD "
            "WHERE P.DATA BETWEEN :DATAINI AND :DATAFIM AND P.STATUS <> 'C'",
            {"DATAINI", "DATAFIM"});
        if (faixaParte) m.add(" AND C.CODIGO_CLI BETWEEN :PARTEINI AND :PARTEFIM", {"PARTEINI", "PARTEFIM"});
        m.add(
            " GROUP BY P.DATA, C.CODIGO_CLI, P.PLACA, C.NOME_CLI, I.CODITEM, I.DESCRICAO "
            "ORDER BY P.DATA, C.CODIGO_CLI, P.PLACA, C.NOME_CLI, I.CODITEM, I.DESCRICAO");
    }
    return m.take();
}

// Every join except the carrier join is INNER, so a ticket appears only when its client, silo,
// box, furnace and item all match, while the carrier may be absent. DADOSSIS is joined on 1=1,
// pairing each ticket row with each DADOSSIS row to supply EMPRESA. WHERE 1=1 lets each optional
// filter start with AND, and only tickets with a positive gross weight are listed.
BuiltStatement montaClienteSilo(AgrupaSilo agrupa, bool comPeriodo, bool comCliente, bool comSilo) {
    Montagem m;
    // ESPECI is cast to an integer and mapped through the shared CASE list of fixed codes. A code
    // outside that list gives two blanks.
    m.add(
        "SELECT P.CODIGO AS CODPESAGEM, P.TARA, P.PESO_BRUTO, P.PESO_LIQUI, S.NO_SILO, "
        "P.PLACA, P.TIPPESAGEM, P.DATA, F.COD_FORNO, F.NOME_FORNO, S.DESCRICAO, "
        "CASE CAST(P.ESPECI AS INTEGER) " QX_SQL_ESPECIES_FIXAS
        "ELSE '  ' END AS ESPECIE, "
        "P.QTD_ESPECI, "
        "C.CODIGO_CLI || ' - ' || rtrim(C.NOME_CLI) || 'UF : ' || C.ESTADO_CLI AS CLIENTE, "
        "I.CODITEM || ' - ' || I.DESCRICAO AS PRODUTO, "
        "T.CODIGO_TRA || ' - ' || T.NOME_TRA AS TRANSPORTADORA, "
        "rtrim(T.CIDADE_TRA) || ' UF : ' || T.ESTADO_TRA AS CIDADE, "
        "D.EMPRESA "
        "FROM PESAGEM P "
        "INNER JOIN CLIENTES C ON C.CODIGO_CLI = P.COD_CLI "
        "INNER JOIN SISILO S ON S.COD_SILO = P.COD_SILO "
        "INNER JOIN SIBOX B ON B.COD_BOX = S.BOX "
        "INNER JOIN SIFORNO F ON F.COD_FORNO = B.FORNO "
        "INNER JOIN ITEM I ON trim(I.CODITEM) = trim(P.COD_PROD) "
        "LEFT JOIN SIESTTRA T ON T.CODIGO_TRA = P.TRANSP "
        "INNER JOIN DADOSSIS D ON 1=1 "
        "WHERE 1=1 AND P.PESO_BRUTO > 0");
    if (comPeriodo) m.add(" AND P.DATA BETWEEN :DATAINI AND :DATAFIM", {"DATAINI", "DATAFIM"});
    // The client and silo columns are cast to INTEGER and compared with integer parameters, so the
    // match is numeric rather than textual.
    if (comCliente) m.add(" AND CAST(C.CODIGO_CLI AS INTEGER) = :CLIENTE", {"CLIENTE"});
    if (comSilo) m.add(" AND CAST(S.NO_SILO AS INTEGER) = :SILO", {"SILO"});
    // Each grouping sorts by its key first and then puts the newest ticket first, by descending
    // ticket code. CLIENTE is the alias of the code-and-name concatenation, so clients sort by
    // their code text.
    switch (agrupa) {
        case AgrupaSilo::Cliente:
            m.add(" ORDER BY CLIENTE, CODPESAGEM DESC");
            break;
        case AgrupaSilo::Silo:
            m.add(" ORDER BY S.NO_SILO, CODPESAGEM DESC");
            break;
        case AgrupaSilo::Forno:
            m.add(" ORDER BY F.COD_FORNO, CODPESAGEM DESC");
            break;
    }
    return m.take();
}

// A client code '   12' is padded by printf('%-5s') to five characters and its blanks are
// replaced, giving '00012 - '. An empty or NULL code falls to the ELSE and gives an empty string.
// Net weight is divided by 1000.0 so that the tons keep their decimals.
BuiltStatement montaTicketsPeriodo(bool comPlaca) {
    Montagem m;
    // The client code keeps the ERP's five positions: its blanks, leading or
    // trailing, become zeros.
    m.add(
        "SELECT P.CODIGO, P.DATA, "
        "CASE WHEN P.COD_CLI <> '' THEN replace(printf('%-5s', P.COD_CLI), ' ', '0') || ' - ' "
        "ELSE '' END AS COD_CLI, "
        "C.NOME_CLI, (P.PESO_LIQUI / 1000.0) AS PESO_LIQUI, P.HORAINI, P.HORAFIM, P.PLACA "
        "FROM PESAGEM P LEFT JOIN CLIENTES C ON C.CODIGO_CLI = P.COD_CLI "
        "WHERE P.DATA BETWEEN :DATAINI AND :DATAFIM",
        {"DATAINI", "DATAFIM"});
    if (comPlaca) m.add(" AND P.PLACA = :PLACA", {"PLACA"});
    m.add(" ORDER BY P.DATA, P.HORAINI");
    return m.take();
}

// The returned text uses the layout's own table name rather than the caller's spelling, so
// "clientes.dbf" becomes CLIENTES. The field names are upper-cased after hasField has matched them
// without regard to case. Only names that pass all three checks reach the SQL.
std::optional<BuiltStatement> montaDescricaoCodigo(std::string_view tabela, std::string_view chave,
                                                   std::string_view descricao) {
    const TableLayout* layout = findLayout(tabela);
    if (!layout || !hasField(layout->table, chave) || !hasField(layout->table, descricao))
        return std::nullopt;
    // Each char is cast to unsigned char before std::toupper, since passing a negative char value
    // is undefined behaviour.
    auto maiusculas = [](std::string_view nome) {
        std::string out(nome);
        for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
        return out;
    };
    return BuiltStatement{"SELECT " + maiusculas(descricao) + " FROM " + std::string(layout->table) +
                              " WHERE " + maiusculas(chave) + " = :CODIGO",
                          {"CODIGO"}};
}

// Adds 134 statements: 12 ticket queries (six filters by two period flags), 24 monthly, 48 vehicle
// (two supplier groupings plus one client variant for each of 16 flag sets), 16 by date, 4 daily
// movements, 24 silo, 2 ticket listings and 4 description lookups. Names encode enum values as
// integers and flags as 0 or 1, for example "consulta.tickets[filtro=1,periodo=0]".
std::vector<BuiltVariant> allBuiltVariants() {
    std::vector<BuiltVariant> v;
    auto flag = [](bool b) { return b ? "1" : "0"; };
    // Walks the enumerators by integer from Nenhum (0) up to Ticket, so this loop depends on
    // Ticket staying the last value of FiltroConsulta.
    for (int f = 0; f <= static_cast<int>(FiltroConsulta::Ticket); ++f)
        for (bool per : {false, true})
            v.push_back({"consulta.tickets[filtro=" + std::to_string(f) + ",periodo=" + flag(per) + "]",
                         montaConsultaTickets(per, static_cast<FiltroConsulta>(f))});
    for (auto por : {MovimentoPor::Cliente, MovimentoPor::Fornecedor, MovimentoPor::Produto})
        for (bool canc : {false, true})
            for (bool cod : {false, true})
                for (bool prod : {false, true})
                    v.push_back({"relatorio.movMensal[por=" + std::to_string(static_cast<int>(por)) +
                                     ",canceladas=" + flag(canc) + ",codigo=" + flag(cod) +
                                     ",produto=" + flag(prod) + "]",
                                 montaMovMensal(por, canc, cod, prod)});
    for (bool ton : {false, true})
        for (bool parte : {false, true})
            for (bool prod : {false, true})
                for (bool placa : {false, true}) {
                    const std::string opts = std::string("ton=") + flag(ton) + ",parte=" + flag(parte) +
                                             ",produto=" + flag(prod) + ",placa=" + flag(placa);
                    // The option text is built once and shared by the two supplier groupings and
                    // the client variant of the same flags.
                    for (auto ag : {AgrupaVeiculo::Placa, AgrupaVeiculo::Fornecedor})
                        v.push_back({"relatorio.movVeiculoFornecedor[agrupa=" +
                                         std::to_string(static_cast<int>(ag)) + "," + opts + "]",
                                     montaMovVeiculoFornecedor(ag, ton, parte, prod, placa)});
                    v.push_back({"relatorio.movVeiculoCliente[" + opts + "]",
                                 montaMovVeiculoCliente(ton, parte, prod, placa)});
                }
    for (bool porPlaca : {false, true})
        for (auto fil : {FiltroParte::Cliente, FiltroParte::Fornecedor})
            for (bool ton : {false, true})
                for (bool placa : {false, true})
                    v.push_back({std::string("relatorio.movData[porPlaca=") + flag(porPlaca) +
                                     ",filtro=" + std::to_string(static_cast<int>(fil)) +
                                     ",ton=" + flag(ton) + ",placa=" + flag(placa) + "]",
                                 montaMovData(porPlaca, fil, ton, placa)});
    for (auto tipo : {TipoMovimento::Entrada, TipoMovimento::Saida})
        for (bool parte : {false, true})
            v.push_back({"relatorio.movimentacoes[tipo=" + std::to_string(static_cast<int>(tipo)) +
                             ",parte=" + flag(parte) + "]",
                         montaMovimentacoes(tipo, parte)});
    for (auto ag : {AgrupaSilo::Cliente, AgrupaSilo::Silo, AgrupaSilo::Forno})
        for (bool per : {false, true})
            for (bool cli : {false, true})
                for (bool silo : {false, true})
                    v.push_back({"relatorio.clienteSilo[agrupa=" + std::to_string(static_cast<int>(ag)) +
                                     ",periodo=" + flag(per) + ",cliente=" + flag(cli) +
                                     ",silo=" + flag(silo) + "]",
                                 montaClienteSilo(ag, per, cli, silo)});
    for (bool placa : {false, true})
        v.push_back(
            {std::string("relatorio.ticketsPeriodo[placa=") + flag(placa) + "]", montaTicketsPeriodo(placa)});
    // The descriptions the search bindings show beside a code.
    for (const auto& [tabela, chave, descricao] : {std::tuple{"CLIENTES", "CODIGO_CLI", "NOME_CLI"},
                                                   {"FORNECED", "CODIGO_FOR", "NOME_FOR"},
                                                   {"ITEM", "CODITEM", "DESCRICAO"},
                                                   {"SIESTTRA", "CODIGO_TRA", "NOME_TRA"}})
        v.push_back({std::string("pesquisa.descricao[") + tabela + "]",
                     *montaDescricaoCodigo(tabela, chave, descricao)});
    // Each description lookup above names a table and fields that the layout list holds (CLIENTES,
    // FORNECED, ITEM and SIESTTRA with their code and name columns), so each optional dereferenced
    // there holds a statement.
    return v;
}

}  // namespace qx::sql
