/*
 * Holds the field layouts of the system's own tables and of the ERP tables it reads, as
 * space-separated NAME:TYPE[width[.decimals]] lists whose third member is true for the tables the
 * system creates and false for the ERP ones. findLayout locates a table case-insensitively after
 * removing any .DBF ending. fieldsOf and hasField parse that layout's list through parseFields,
 * which splits on spaces and passes each item to campo. Nothing is cached, so each call reparses
 * the list, and a malformed item throws std::invalid_argument.
 */
#include "data/sql/layouts.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace qx::sql {

namespace {

// TIPPESAGEM, NMOTORISTA and VINCULO of PESAGEM are character fields the
// original layout lists with decimal counts 3, 2 and 2. In a character
// descriptor that byte is the high byte of the width for Clipper-family
// readers (the ERP's engine among them), which would read 778, 552 and 513;
// they are written with 0 so that every reader sees widths 10, 40 and 1.
constexpr TableLayout kLayouts[] = {
    // ---- Tables the system creates ----------------------------------------------------------
    {"FILA",
     "CODIGO:N6 PESO:N11 DATA:D HORA:C8 PLACA:C8 TIPPESAGEM:N5 TIPOCARGA:N5 CODCLIENTE:C5 CODFOR:C5 "
     "CODPRODUTO:CI QTDE:C6 APESO:C6 ESPECIE:N6 QTD_ESPECI:C5 STATUS:N6 NOMEMOT:C40 COD_SILO:N3 "
     "QTD_ESTIM:N10 "
     "CODTRANS:C5 ACOP01:C8 ACOP02:C8 PLACA2:C8 UF2_PLACA:C2 PLACA3:C8 UF3_PLACA:C2 TRANSP:C5 NOTA_FISCA:C8 "
     "HORAINI:C8 HORAFIM:C8 UF_PLACA:C2 ESPECI:C1 OBS:C200 VRUNITP:N14.3 PESO_BRUTO:N11 PESO_LIQUI:N11 "
     "TARA:N11 USUARIO:C10",
     true},
    {"VEICULO",
     "CODIGO:C5 PLACA:C8 PLACA2:C8 PLACA3:C8 COD_CLI:C5 COD_FOR:C5 NOME:C30 NOME_MOT:C40 ANO:C4 MARCA:C30 "
     "TARA:N6 TRANSP:C5 CARGAMAX:N6 CARGA_EST:N10.2 TIPO:C1 PLACA_UF:C2 UF2_PLACA:C2 UF3_PLACA:C2 "
     "CARGAMX:N10.2",
     true},
    {"PESAGEM",
     "CODIGO:C6 PESO_BRUTO:N11 PESO_LIQUI:N11 TARA:N11 DATA:D HORAINI:C8 HORAFIM:C8 PLACA:C8 COD_PROD:CI "
     "COD_CLI:C5 COD_FOR:C5 TIPPESAGEM:C10 NMOTORISTA:C40 NOTA_FISCA:C6 TIPCARGA:C10 IMPRESSAO:C1 VINCULO:C1 "
     "ESPECIE:N6 TRANSP:C5 ESPECI:C10 QTD_ESPECI:C5 COD_SILO:N3 UF_PLACA:C2 ACOP01:C8 ACOP02:C8 PLACA2:C8 "
     "UF2_PLACA:C2 PLACA3:C8 UF3_PLACA:C2 QTD_ESTIM:N12.2 STATUS:C1 USUARIO:C12 VRUNITP:N14.3 OBS:C200",
     true},
    {"SICHKLIST",
     "CODIGO:N8 NO_TICKET:C6 DATA:D HORA:C5 COD_TRANS:C5 PLACA:C8 MOTORISTA:C150 TIPO_VEI:N2 TPVEIOU:C50 "
     "EST_CAR:N2 ESTCAROU:C50 CARFORR:C1 VEIAPROV:C1 OBSVEIC:C100 COD_PRO:CI ESP_PRO:N2 ESPPROOU:C50 "
     "COLCALCAR:N2 COLCALOU:C50 GRANULOMET:N2 SITUACBAL:N2 ESTADOCOL:N2 MATCONFER:C1 PESCONFER:C1 SEMUMID:C1 "
     "OBSPRO:C100",
     true},
    {"SISILO", "COD_SILO:N3 NO_SILO:N3 BOX:N3 CAPACIDADE:N10.2 STATUS_SIL:C1 DESCRICAO:C80", true},
    {"SIBOX", "COD_BOX:N3 NO_BOX:N3 FORNO:N3 NOME_BOX:C80 STATUS_BOX:C1", true},
    {"SIFORNO", "COD_FORNO:N3 NOME_FORNO:C20", true},
    {"SILOTBAL", "CODIGO_LOT:C6 DATA_LOT:D", true},
    {"SILOTSAL", "LOTE:C6 SILO:N3 SALDO_ATU:N10.2 LIBERADO:L RESERVADO:L", true},
    // ---- ERP tables, with the columns the system uses ---------------------------------------
    {"CLIENTES",
     "CODIGO_CLI:C5 NOME_CLI:C50 FANT_CLI:C30 CIDADE_CLI:C30 ESTADO_CLI:C2 STATUS_CLI:C1 CODTAB_CLI:C5 "
     "CDTRA_CLI:C5 EMAIL:C60 EMAIL2:C60 RET_ISS:C1 BAIRRO_CLI:C30 END_CLI:C50 NRO_CLI:C10 CEP_CLI:C9 "
     "FONE_CLI:C15 CPF_CLI:C14 CGC_CLI:C18 INSEST_CLI:C15 CONCEITO:C1",
     false},
    {"FORNECED",
     "CODIGO_FOR:C5 NOME_FOR:C50 FANT_FOR:C30 EMAIL:C60 CIDADE_FOR:C30 ESTADO_FOR:C2 STATUS_FOR:C1 "
     "CGC_FOR:C18 END_FOR:C50 NRO_FOR:C10 BAIRRO_FOR:C30 CEP_FOR:C9 FONE_FOR:C15 CPF_FOR:C14 INSEST_FOR:C15",
     false},
    {"SIGRUPO", "CODIGO_GRU:C3 DESC_GRU:C40", false},
    {"ITEM",
     "CODITEM:C5 DESCRICAO:C50 UNIDADE:C3 SALATUAL:N14.3 STATUS_ITM:C1 VENDANORM:N14.2 DESCNUM:C10 GRUPO:C3 "
     "CDTRIBI:C3 CODTRIBUT:C3 COD_NCM:C10 ESTMAXIMO:N14.3 ESTMINIMO:N14.3 PESO_BRU:N14.3 PESO_LIQ:N14.3 "
     "ULTAQUIS:D",
     false},
    {"SIESTTP", "CODITEM:C5 CODCAD_TP:C5 STATUS:C1 PRECO_TP:N14.4", false},
    {"SIESTTRA",
     "CODIGO_TRA:C5 NOME_TRA:C50 PESOB_VEI:N14.2 PLACA_TRA:C8 CIDADE_TRA:C30 ESTADO_TRA:C2 END_TRA:C50 "
     "FONE_TRA:C15 CGC_TRA:C18",
     false},
    {"DADOSSIS",
     "EMPRESA:C50 END:C50 NUMERO:C10 COMPL:C20 BAIRRO:C30 CIDADE:C30 UF:C2 TELEFONE:C15 CGC:C14 INSEST:C15 "
     "CEP:C9 EMAIL:C60 TIPONF:C1 CFG_CADESP:C1 TAM_ITEM:N2 BAL_T_EMA:C200",
     false},
    {"SESPECIE", "CODIGO_ESP:N6 NOME_ESP:C20 USUARIO:C11", false},
    {"SEPECIE", "CODIGO_ESP:N6 NOME_ESP:C20", false},
    {"SICRTC", "CODIGO_CRT:C6 SERIE_CRT:C3 DATA_CRT:D VALOR_CRT:N14.2", false},
    {"SINF", "CODIGO_NF:C6 SERIE_NF:C3 DATA_NF:D COD_CLI:C5 TICK_PES:C6 VRTOTAL_NF:N14.2", false},
    {"SIPRONFS", "CODIGO_NF:C6 SERIE_NF:C3 CODITEM:C5 QTDE:N14.3 VALOR:N14.2", false},
    {"SIRBMOV",
     "CODIGO_RB:C6 NUMERO_DOC:C6 COD_CLI:C5 DT_EMISSAO:D DT_VENC:D DTBASE_RB:D VR_TITULO:N14.2 VALOR:N14.2 "
     "NO_PARCELA:N3 TIPO_REG:N3 SITUAC_RB:C1 COD_DOC:C6 COD_TDC:C3 COD_HIST:N4 COD_CCUSTO:C5 CX_INTEGRA:N1 "
     "NO_REG:N10 REG_BAN:N10 REG_LAN:N10 USUARIO:C11 VR_DESC:N14.2 VR_DEVO:N14.2 VR_IRRF:N14.2 "
     "VR_JUROS:N14.2 VR_MULTA:N14.2 VR_TXBOL:N14.2",
     false},
    {"SICHAVES", "U_PESAG:C6 U_RECEB:N10 U_NF:N10 U_ORC:N10", false},
    {"SIESTORC",
     "CODIGO_ORC:C6 DATA:D PEDIDO:C10 CLIENTE:C5 TIPO_ORC:C1 PROD_01:C5 PROD_02:C5 PROD_03:C5 PROD_04:C5 "
     "PROD_05:C5 VALOR_01:N14.2 VALOR_02:N14.2 VALOR_03:N14.2 VALOR_04:N14.2 VALOR_05:N14.2 SALDO_01:N14.3 "
     "SALDO_02:N14.3 SALDO_03:N14.3 SALDO_04:N14.3 SALDO_05:N14.3",
     false},
};

// Case-insensitive comparison of equal-length names; each char goes through unsigned char before
// std::toupper, so high bytes are well defined.
bool igual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Drops a trailing .DBF in any case, but only when something precedes it: "Item.dbf" gives "Item",
// while ".DBF" alone stays as it is.
std::string_view semExtensao(std::string_view nome) {
    if (nome.size() > 4 && igual(nome.substr(nome.size() - 4), ".DBF")) nome.remove_suffix(4);
    return nome;
}

// Reads the whole text as a decimal int. An empty text, trailing characters such as "14x", or a
// value beyond int range throws, and the message names the full item.
int numeroDe(std::string_view texto, std::string_view item) {
    int n = 0;
    const auto [fim, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (ec != std::errc() || fim != texto.data() + texto.size() || texto.empty())
        throw std::invalid_argument("field list: cannot read \"" + std::string(item) + "\"");
    return n;
}

xbase::FieldSpec campo(std::string_view item, int itemWidth) {
    const size_t dois = item.find(':');
    if (dois == std::string_view::npos || dois == 0 || dois + 1 >= item.size())
        throw std::invalid_argument("field list: cannot read \"" + std::string(item) + "\"");
    xbase::FieldSpec f;
    f.name = std::string(item.substr(0, dois));
    f.type = item[dois + 1];
    const std::string_view tam = item.substr(dois + 2);
    if (f.type == 'D') {
        f.length = 8;
    } else if (f.type == 'L') {
        f.length = 1;
    } else if (tam == "I") {
        f.length = static_cast<uint16_t>(std::max(itemWidth, 0));
    } else {
        // Without a dot, find returns npos and substr(0, npos) takes the whole size text as the
        // length, leaving decimals unset here.
        const size_t ponto = tam.find('.');
        f.length = static_cast<uint16_t>(numeroDe(tam.substr(0, ponto), item));
        if (ponto != std::string_view::npos)
            f.decimals = static_cast<uint8_t>(numeroDe(tam.substr(ponto + 1), item));
    }
    return f;
}

}  // namespace

// The span views the static array, so it stays valid for the whole run of the program.
std::span<const TableLayout> tableLayouts() { return kLayouts; }

// Linear search in declaration order. The returned pointer points into the static array, and the
// result is nullptr for an unknown table.
const TableLayout* findLayout(std::string_view table) {
    table = semExtensao(table);
    for (const TableLayout& l : kLayouts)
        if (igual(l.table, table)) return &l;
    return nullptr;
}

std::vector<xbase::FieldSpec> parseFields(std::string_view list, int itemWidth) {
    std::vector<xbase::FieldSpec> out;
    size_t i = 0;
    // Spaces are skipped one at a time, so repeated, leading or trailing spaces produce no empty
    // items.
    while (i < list.size()) {
        if (list[i] == ' ') {
            ++i;
            continue;
        }
        // For the last item, find returns npos, which is clamped to the list size so that the item
        // runs to the end.
        const size_t fim = std::min(list.find(' ', i), list.size());
        out.push_back(campo(list.substr(i, fim - i), itemWidth));
        i = fim;
    }
    return out;
}

// Throws for a table with no layout, whereas hasField answers false in that case.
std::vector<xbase::FieldSpec> fieldsOf(std::string_view table, int itemWidth) {
    const TableLayout* l = findLayout(table);
    if (!l) throw std::invalid_argument("no layout for table " + std::string(table));
    return parseFields(l->fields, itemWidth);
}

// Reparses the whole field list with parseFields's default item width and compares names
// case-insensitively. Only the names matter here, so the width does not affect the answer.
bool hasField(std::string_view table, std::string_view field) {
    const TableLayout* l = findLayout(table);
    if (!l) return false;
    for (const xbase::FieldSpec& f : parseFields(l->fields))
        if (igual(f.name, field)) return true;
    return false;
}

}  // namespace qx::sql
