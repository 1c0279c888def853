// The ERP tables of the demo company, with the columns the weighing system reads from them.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "dados.hpp"
#include "tabelas.hpp"

namespace demo {

namespace fs = std::filesystem;

// ---- Dates and texts ------------------------------------------------------------------------

std::string Data::iso() const {
    // "%04d-%02d-%02d" gives ten characters for a four-digit year, which fits the 16-byte buffer.
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", ano, mes, dia);
    return b;
}

Data Data::mais(int dias) const {
    using namespace std::chrono;
    // The chrono calendar types carry extra days into the next month or year, and negative dias go
    // backwards, so day 31 of a 31-day month plus 1 becomes day 1 of the following month.
    const sys_days d = sys_days{year{ano} / month{unsigned(mes)} / day{unsigned(dia)}} + days{dias};
    const year_month_day r{d};
    return {int(r.year()), int(unsigned(r.month())), int(unsigned(r.day()))};
}

Data hoje() {
    // Gives the local calendar date. tm_year counts from 1900 and tm_mon from 0, hence the
    // offsets.
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string cnpj(long long base) {
    std::string d = zeros(long(base % 1000000000000LL), 12);
    // Only the lowest 12 digits of base are kept. Each pass weighs the digits so far from pesoIni
    // down to 2, then from 9 down to 2 again. The first pass covers 12 digits with
    // 5,4,3,2,9,...,2; the second covers 13 digits, the first check digit included, with
    // 6,5,4,3,2,9,...,2.
    for (int pesoIni : {5, 6}) {
        int soma = 0, peso = pesoIni;
        for (char c : d) {
            soma += (c - '0') * peso;
            peso = peso == 2 ? 9 : peso - 1;
        }
        // A remainder of 0 or 1 gives check digit 0 and any other r gives 11 − r, so r = 7 gives
        // 4.
        const int r = soma % 11;
        d += char('0' + (r < 2 ? 0 : 11 - r));
    }
    return d;
}

std::string slug(const std::string& utf8) {
    // Two-byte UTF-8 forms of the accented letters, each with the plain lower-case letter that
    // replaces it.
    static const std::pair<const char*, char> acentos[] = {
        {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"é", 'e'}, {"ê", 'e'}, {"í", 'i'}, {"ó", 'o'},
        {"ô", 'o'}, {"õ", 'o'}, {"ú", 'u'}, {"ç", 'c'}, {"Á", 'a'}, {"À", 'a'}, {"Â", 'a'}, {"Ã", 'a'},
        {"É", 'e'}, {"Ê", 'e'}, {"Í", 'i'}, {"Ó", 'o'}, {"Ô", 'o'}, {"Õ", 'o'}, {"Ú", 'u'}, {"Ç", 'c'}};
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // ASCII letters and digits are kept in lower case, and anything else, such as spaces or
        // punctuation, is dropped, so slug("SÃO JOÃO") gives "saojoao".
        if (c < 0x80) {
            if (std::isalnum(c)) out += char(std::tolower(c));
            ++i;
            continue;
        }
        bool achou = false;
        for (const auto& [de, para] : acentos)
            if (utf8.compare(i, 2, de) == 0) {
                out += para;
                achou = true;
                break;
            }
        // An unmatched byte of 0x80 or more is skipped alone. Continuation bytes never match an
        // entry, since every entry starts with a lead byte, so the rest of an unknown character is
        // also skipped byte by byte.
        i += achou ? 2 : 1;
    }
    return out;
}

namespace {

struct Cidade {
    const char* nome;
    const char* uf;
    const char* cep;
};
// clientes draws from all twenty cities, fornecedores only from the first ten (all MG) and
// transportadores from the first twelve (MG and SP).
const Cidade kCidades[] = {
    {"ARCOS", "MG", "35588-000"},          {"PAINS", "MG", "35582-000"},
    {"FORMIGA", "MG", "35570-000"},        {"DORESÓPOLIS", "MG", "35595-000"},
    {"IGUATAMA", "MG", "38910-000"},       {"SETE LAGOAS", "MG", "35700-000"},
    {"PEDRO LEOPOLDO", "MG", "33600-000"}, {"BELO HORIZONTE", "MG", "30130-000"},
    {"DIVINÓPOLIS", "MG", "35500-000"},    {"UBERLÂNDIA", "MG", "38400-000"},
    {"ITAPEVA", "SP", "18400-000"},        {"SOROCABA", "SP", "18010-000"},
    {"CAMPINAS", "SP", "13010-000"},       {"RIBEIRÃO PRETO", "SP", "14010-000"},
    {"PONTA GROSSA", "PR", "84010-000"},   {"CASTRO", "PR", "84165-000"},
    {"CURITIBA", "PR", "80010-000"},       {"RIO VERDE", "GO", "75901-000"},
    {"GOIÂNIA", "GO", "74003-000"},        {"CAMPO GRANDE", "MS", "79002-000"},
};
const char* kRamos[] = {"AGROPECUÁRIA", "CONSTRUTORA", "MINERAÇÃO", "SIDERÚRGICA", "COOPERATIVA",
                        "CERÂMICA",     "INDÚSTRIA",   "COMERCIAL", "DEPÓSITO",    "USINA",
                        "FAZENDA",      "ARGAMASSAS",  "SANEAMENTO"};
const char* kNomes[] = {"SANTA HELENA", "BOA VISTA",  "SÃO JOÃO",     "RIO VERDE",  "PARAÍSO",
                        "TRÊS IRMÃOS",  "SERRA AZUL", "VALE DO SOL",  "PRIMAVERA",  "SANTA LUZIA",
                        "BELA VISTA",   "ESPERANÇA",  "MONTE ALEGRE", "NOVA ERA",   "ALIANÇA",
                        "PIONEIRA",     "ESTRELA",    "AURORA",       "CAMPO BELO", "SÃO JORGE"};
const char* kSufixos[] = {"LTDA", "S/A", "EIRELI", "LTDA ME", "LTDA EPP"};
const char* kRuas[] = {"RUA DAS FLORES",     "AV. BRASIL",     "RUA SETE DE SETEMBRO", "RODOVIA MG-050",
                       "AV. GETÚLIO VARGAS", "RUA TIRADENTES", "ESTRADA MUNICIPAL",    "RUA DO COMÉRCIO"};
const char* kBairros[] = {"CENTRO", "DISTRITO INDUSTRIAL", "ZONA RURAL", "JARDIM AMÉRICA", "VILA NOVA"};

struct Produto {
    const char* descricao;
    const char* unidade;
    const char* grupo;
    const char* ncm;
    double preco;
};
// A product's position, counted from 1, is its CODITEM. vendas and the orders index this array
// with item − 1, and the group codes match the SIGRUPO rows written in itens.
const Produto kProdutos[] = {
    {"CAL VIRGEM CALCÍTICA GRANEL", "TON", "001", "25221000", 520.0},
    {"CAL VIRGEM DOLOMÍTICA GRANEL", "TON", "001", "25221000", 495.0},
    {"CAL VIRGEM MOÍDA", "TON", "001", "25221000", 560.0},
    {"CAL VIRGEM PEDRA 4-10 MM", "TON", "001", "25221000", 540.0},
    {"CAL VIRGEM PEDRA 10-40 MM", "TON", "001", "25221000", 530.0},
    {"CAL VIRGEM MICROPULVERIZADA", "TON", "001", "25221000", 610.0},
    {"CAL VIRGEM BIG BAG 1 T", "BAG", "001", "25221000", 585.0},
    {"CAL DOLOMÍTICA SIDERÚRGICA", "TON", "001", "25221000", 470.0},
    {"FINOS DE CAL VIRGEM", "TON", "001", "25221000", 310.0},
    {"CAL HIDRATADA CH-I 20 KG", "SC", "002", "25222000", 18.9},
    {"CAL HIDRATADA CH-II 20 KG", "SC", "002", "25222000", 16.5},
    {"CAL HIDRATADA CH-III 20 KG", "SC", "002", "25222000", 14.2},
    {"CAL HIDRATADA GRANEL", "TON", "002", "25222000", 640.0},
    {"CAL HIDRATADA BIG BAG 1 T", "BAG", "002", "25222000", 690.0},
    {"CAL HIDRATADA 8 KG", "SC", "002", "25222000", 9.9},
    {"CAL HIDRATADA PINTURA 5 KG", "SC", "002", "25222000", 8.5},
    {"CAL AGRÍCOLA 25 KG", "SC", "002", "25222000", 15.8},
    {"CALCÁRIO CALCÍTICO FILLER", "TON", "004", "25210000", 145.0},
    {"CALCÁRIO DOLOMÍTICO PRNT 90", "TON", "003", "25210000", 118.0},
    {"CALCÁRIO DOLOMÍTICO PRNT 80", "TON", "003", "25210000", 98.0},
    {"CALCÁRIO CALCÍTICO PRNT 85", "TON", "003", "25210000", 105.0},
    {"CALCÁRIO AGRÍCOLA GRANEL", "TON", "003", "25210000", 85.0},
    {"CALCÁRIO AGRÍCOLA 50 KG", "SC", "003", "25210000", 9.5},
    {"CALCÁRIO MOÍDO 1,5 MM", "TON", "004", "25210000", 120.0},
    {"CALCÁRIO MOÍDO 2,0 MM", "TON", "004", "25210000", 115.0},
    {"CALCÁRIO MOÍDO 3,0 MM", "TON", "004", "25210000", 110.0},
    {"CALCÁRIO MOÍDO 4,0 MM", "TON", "004", "25210000", 108.0},
    {"PEDRA CALCÁRIA BRITADA 1", "TON", "004", "25171000", 72.0},
    {"PEDRA CALCÁRIA BRITADA 2", "TON", "004", "25171000", 70.0},
    {"PEDRISCO CALCÁRIO", "TON", "004", "25171000", 68.0},
    {"PÓ CALCÁRIO", "TON", "004", "25210000", 45.0},
    {"CALCÁRIO SIDERÚRGICO 10-50 MM", "TON", "004", "25210000", 92.0},
    {"CALCÁRIO PARA VIDRO", "TON", "004", "25210000", 160.0},
    {"CALCÁRIO RAÇÃO ANIMAL", "TON", "004", "25210000", 175.0},
    {"CARBONATO DE CÁLCIO 325 MESH", "TON", "004", "28365000", 390.0},
    {"CARBONATO DE CÁLCIO 200 MESH", "TON", "004", "28365000", 340.0},
    {"CALCÁRIO RAFIA 25 KG", "SC", "003", "25210000", 6.9},
    {"CALCÁRIO RAFIA 50 KG", "SC", "003", "25210000", 11.5},
    {"GESSO AGRÍCOLA", "TON", "003", "25202010", 135.0},
    {"ÓXIDO DE MAGNÉSIO", "TON", "004", "25199010", 1850.0},
};

// Writes seven characters: three letters, a digit, a letter and two digits, with no dash. Each
// character takes one draw, so every call moves the shared sequence on by seven.
std::string placa(std::mt19937& r) {
    std::string p;
    for (int i = 0; i < 3; ++i) p += char('A' + r() % 26);
    p += char('0' + r() % 10);
    p += char('A' + r() % 26);
    p += char('0' + r() % 10);
    p += char('0' + r() % 10);
    return p;
}

// Uses prefix "37" for MG, "15" for SP and "42" for any other state, followed by "3", three
// digits, "-" and four digits.
std::string telefone(std::mt19937& r, const char* uf) {
    const std::string ddd = std::string(uf) == "MG" ? "37" : std::string(uf) == "SP" ? "15" : "42";
    return "(" + ddd + ")3" + zeros(long(r() % 1000), 3) + "-" + zeros(long(r() % 10000), 4);
}

// Expects the 14 digits cnpj returns and punctuates them as XX.XXX.XXX/XXXX-XX.
std::string formataCnpj(const std::string& d) {
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" +
           d.substr(12, 2);
}

// These counts tie the tables together. Client carrier codes are drawn from 1 to kTransportadores,
// and both the silo table and the daily balances run over kSilos silos.
constexpr int kClientes = 200, kFornecedores = 50, kTransportadores = 20, kSilos = 8;

void clientes(const fs::path& dir, std::mt19937& r) {
    auto t = criaTabela(dir, "CLIENTES.DBF",
                        {{"INDCODCL", "CODIGO_CLI", ""},
                         {"INDNOMCL", "NOME_CLI", ""},
                         {"INDCGCCL", "CGC_CLI", ""},
                         {"INDFATCL", "FANT_CLI", ""},
                         {"INDCPFCL", "CPF_CLI", ""}});
    int n = 0;
    for (size_t s = 0; n < kClientes; ++s) {
        const char* ramo = kRamos[s % std::size(kRamos)];
        const char* nome = kNomes[s % std::size(kNomes)];  // (s mod 13, s mod 20): 260 distinct pairs
        ++n;
        // A braced list is evaluated left to right, so the draws follow the order of the fields
        // below. Adding or moving a field that draws from r changes every later value, in this
        // table and in the tables written after it.
        const Cidade& c = kCidades[r() % std::size(kCidades)];
        // The domain joins the name's slug, the first five characters of the ramo slug, and n.
        // Client 1 has "SANTA HELENA" and "AGROPECUÁRIA", so it gets "santahelena-agrop1.example".
        const std::string dominio =
            slug(nome) + "-" + slug(ramo).substr(0, 5) + std::to_string(n) + ".example";
        // Every 37th client is inactive: codes 37, 74, 111, 148 and 185.
        const bool inativo = n % 37 == 0;
        // CODTAB_CLI takes 1 to 3, the price tables itens writes, and CDTRA_CLI takes 00001 to
        // 00020, the carrier codes. The CNPJ base grows by 79,190,000 per client, starting at
        // 100,079,190,001 for client 1, so no two clients share one.
        grava(*t, {{"CODIGO_CLI", direita(std::to_string(n), 5)},
                   {"NOME_CLI", std::string(ramo) + " " + nome + " " + kSufixos[r() % std::size(kSufixos)]},
                   {"FANT_CLI", std::string(nome)},
                   {"CIDADE_CLI", c.nome},
                   {"ESTADO_CLI", c.uf},
                   {"STATUS_CLI", inativo ? "I" : "A"},
                   {"CODTAB_CLI", direita(std::to_string(1 + r() % 3), 5)},
                   {"CDTRA_CLI", zeros(long(1 + r() % kTransportadores), 5)},
                   {"EMAIL", "compras@" + dominio},
                   {"EMAIL2", n % 3 == 0 ? "financeiro@" + dominio : ""},
                   {"RET_ISS", "N"},
                   {"BAIRRO_CLI", kBairros[r() % std::size(kBairros)]},
                   {"END_CLI", kRuas[r() % std::size(kRuas)]},
                   {"NRO_CLI", std::to_string(10 + r() % 990)},
                   {"CEP_CLI", c.cep},
                   {"FONE_CLI", telefone(r, c.uf)},
                   {"CGC_CLI", formataCnpj(cnpj(100000000000LL + 7919LL * n * 10000 + 1))},
                   {"INSEST_CLI", zeros(long(r() % 1000000000), 13)},
                   {"CONCEITO", std::string(1, "ABC"[r() % 3])}});
    }
    t->commit();
}

void fornecedores(const fs::path& dir, std::mt19937& r) {
    static const char* ramos[] = {"MINERADORA", "PEDREIRA",   "CARVOARIA",   "SACARIA",  "POSTO",
                                  "LENHA",      "AUTO PEÇAS", "TRANSPORTES", "ELÉTRICA", "REFRATÁRIOS"};
    auto t = criaTabela(dir, "FORNECED.DBF",
                        {{"LFCODFOR", "CODIGO_FOR", ""},
                         {"LFNOMFOR", "NOME_FOR", ""},
                         {"LFFATFOR", "FANT_FOR", ""},
                         {"LFCGCFOR", "CGC_FOR", ""}});
    // Supplier n takes ramo (n − 1) mod 10 and name 3n mod 20, so all 20 names are used. The ramo,
    // the name and the suffix n mod 5 all repeat every 20 suppliers, so only the code, e-mail and
    // CGC tell suppliers n and n + 20 apart.
    for (int n = 1; n <= kFornecedores; ++n) {
        const char* ramo = ramos[(n - 1) % std::size(ramos)];
        const char* nome = kNomes[(n * 3) % std::size(kNomes)];
        const Cidade& c = kCidades[r() % 10];
        // Suppliers 23 and 46 are inactive (n % 23 == 0).
        grava(*t, {{"CODIGO_FOR", direita(std::to_string(n), 5)},
                   {"NOME_FOR", std::string(ramo) + " " + nome + " " + kSufixos[n % std::size(kSufixos)]},
                   {"FANT_FOR", std::string(ramo) + " " + nome},
                   {"EMAIL", "vendas@" + slug(ramo) + "-" + slug(nome) + std::to_string(n) + ".example"},
                   {"CIDADE_FOR", c.nome},
                   {"ESTADO_FOR", c.uf},
                   {"STATUS_FOR", n % 23 == 0 ? "I" : "A"},
                   {"CGC_FOR", formataCnpj(cnpj(200000000000LL + 6007LL * n * 10000 + 1))},
                   {"END_FOR", kRuas[r() % std::size(kRuas)]},
                   {"NRO_FOR", std::to_string(1 + r() % 2000)},
                   {"BAIRRO_FOR", kBairros[r() % std::size(kBairros)]},
                   {"CEP_FOR", c.cep},
                   {"FONE_FOR", telefone(r, c.uf)},
                   {"INSEST_FOR", zeros(long(r() % 1000000000), 13)}});
    }
    t->commit();
}

void itens(const fs::path& dir, const Data& hoje, std::mt19937& r) {
    // Group codes 001 to 004 are the ones kProdutos refers to.
    auto g = criaTabela(dir, "SIGRUPO.DBF");
    grava(*g, {{"CODIGO_GRU", "001"}, {"DESC_GRU", "CAL VIRGEM"}});
    grava(*g, {{"CODIGO_GRU", "002"}, {"DESC_GRU", "CAL HIDRATADA"}});
    grava(*g, {{"CODIGO_GRU", "003"}, {"DESC_GRU", "CORRETIVOS AGRÍCOLAS"}});
    grava(*g, {{"CODIGO_GRU", "004"}, {"DESC_GRU", "CALCÁRIO INDUSTRIAL"}});
    g->commit();
    auto t =
        criaTabela(dir, "ITEM.DBF",
                   {{"CODITEM", "CODITEM", ""}, {"SIDESCIT", "DESCRICAO", ""}, {"SIORIGIT", "DESCNUM", ""}});
    int n = 0;
    for (const Produto& p : kProdutos) {
        ++n;
        const bool saco = std::string(p.unidade) == "SC";
        // Sacks get a weight of 20 and every other unit 1000.
        const double peso = saco ? 20 : std::string(p.unidade) == "BAG" ? 1000 : 1000;
        // The stock is drawn from r: 500 to 20,499 for sacks and 50 to 3,049 for other units. Item
        // 37 is the only inactive one.
        grava(*t, {{"CODITEM", direita(std::to_string(n), 5)},
                   {"DESCRICAO", p.descricao},
                   {"UNIDADE", p.unidade},
                   {"SALATUAL", numero(saco ? 500 + r() % 20000 : 50 + r() % 3000, 3)},
                   {"STATUS_ITM", n == 37 ? "I" : "A"},
                   {"VENDANORM", numero(p.preco, 2)},
                   {"DESCNUM", "QX" + zeros(n, 4)},
                   {"GRUPO", p.grupo},
                   {"CDTRIBI", "T01"},
                   {"CODTRIBUT", "000"},
                   {"COD_NCM", p.ncm},
                   {"ESTMAXIMO", numero(saco ? 40000 : 5000, 3)},
                   {"ESTMINIMO", numero(saco ? 2000 : 200, 3)},
                   {"PESO_BRU", numero(peso, 3)},
                   {"PESO_LIQ", numero(peso, 3)},
                   {"ULTAQUIS", hoje.mais(-int(r() % 90)).iso()}});
    }
    t->commit();
    // Three price tables; table 3 leaves a few items out.
    auto tp = criaTabela(dir, "SIESTTP.DBF", {{"SICODTP", "CODCAD_TP+CODITEM", ""}});
    // Table 1 holds the base price, table 2 is 5% lower and table 3 10% lower, with items 9, 18,
    // 27 and 36 marked "N" in table 3. Item 1, at 520.00, gives 520, 494 and 468.
    for (int tab = 1; tab <= 3; ++tab)
        for (int i = 1; i <= int(std::size(kProdutos)); ++i)
            grava(*tp, {{"CODITEM", direita(std::to_string(i), 5)},
                        {"CODCAD_TP", direita(std::to_string(tab), 5)},
                        {"STATUS", tab == 3 && i % 9 == 0 ? "N" : "S"},
                        {"PRECO_TP", numero(kProdutos[i - 1].preco * (1.0 - 0.05 * (tab - 1)), 4)}});
    tp->commit();
}

void transportadores(const fs::path& dir, std::mt19937& r) {
    static const char* nomes[] = {"RÁPIDO OESTE", "TRANSCAL",     "RODOMINAS",     "CARGAS PESADAS",
                                  "BOI BRANCO",   "TRANSPAINS",   "GRANELEIRO",    "SERRA NEGRA",
                                  "LOG ARCOS",    "EXPRESSO SUL", "TRÊS PONTAS",   "TRANSVALE",
                                  "CARRETEIROS",  "ROTA 354",     "TRANSFORMIGA",  "CAMINHO REAL",
                                  "BITREM",       "SOL NASCENTE", "TRANSDOLOMITA", "NOVA ROTA"};
    static const int pesos[] = {23000, 41500, 45000, 48500, 57000, 74000};
    auto t = criaTabela(dir, "SIESTTRA.DBF", {{"SICODTRA", "CODIGO_TRA", ""}, {"SINOMTRA", "NOME_TRA", ""}});
    // Carrier n gets nomes[n − 1], so the 20 names cover kTransportadores exactly. Its code,
    // zeros(n, 5), is what the clients' CDTRA_CLI refers to, and its city comes from the first
    // twelve entries.
    for (int n = 1; n <= kTransportadores; ++n) {
        const Cidade& c = kCidades[r() % 12];
        grava(*t, {{"CODIGO_TRA", zeros(n, 5)},
                   {"NOME_TRA", std::string("TRANSPORTADORA ") + nomes[n - 1] + " LTDA"},
                   {"PESOB_VEI", numero(pesos[r() % std::size(pesos)], 2)},
                   {"PLACA_TRA", placa(r)},
                   {"CIDADE_TRA", c.nome},
                   {"ESTADO_TRA", c.uf},
                   {"END_TRA", kRuas[r() % std::size(kRuas)]},
                   {"FONE_TRA", telefone(r, c.uf)},
                   {"CGC_TRA", formataCnpj(cnpj(300000000000LL + 4001LL * n * 10000 + 1))}});
    }
    t->commit();
}

void empresa(const fs::path& dir) {
    // Writes the single company record. Its CGC holds cnpj's bare 14 digits, without the
    // punctuation the other tables get from formataCnpj.
    auto t = criaTabela(dir, "DADOSSIS.DBF");
    grava(*t, {{"EMPRESA", "CAL E CALCÁRIO DEMONSTRAÇÃO LTDA"},
               {"END", "RODOVIA MG-050"},
               {"NUMERO", "KM 210"},
               {"COMPL", "PÁTIO DA BALANÇA"},
               {"BAIRRO", "ZONA RURAL"},
               {"CIDADE", "ARCOS"},
               {"UF", "MG"},
               {"TELEFONE", "(37)3351-0000"},
               {"CGC", cnpj(123456780001LL)},
               {"INSEST", "0012345670088"},
               {"CEP", "35588-000"},
               {"EMAIL", "balanca@cal-demonstracao.example"},
               {"TIPONF", "1"},
               {"CFG_CADESP", "S"},
               {"TAM_ITEM", "5"},
               {"BAL_T_EMA", "Prezado cliente, segue em anexo o ticket de pesagem do seu carregamento."}});
    t->commit();
}

void silos(const fs::path& dir) {
    auto f = criaTabela(dir, "SIFORNO.DBF");
    grava(*f, {{"COD_FORNO", "1"}, {"NOME_FORNO", "FORNO VERTICAL 1"}});
    grava(*f, {{"COD_FORNO", "2"}, {"NOME_FORNO", "FORNO VERTICAL 2"}});
    grava(*f, {{"COD_FORNO", "3"}, {"NOME_FORNO", "FORNO ROTATIVO"}});
    f->commit();
    auto b = criaTabela(dir, "SIBOX.DBF");
    const char* boxes[] = {"BOX CAL VIRGEM", "BOX CAL DOLOMÍTICA", "BOX CAL HIDRATADA", "BOX CALCÁRIO"};
    // Boxes 1 and 2 sit on furnaces 1 and 2, and boxes 3 and 4 both sit on furnace 3.
    for (int i = 1; i <= 4; ++i)
        grava(*b, {{"COD_BOX", std::to_string(i)},
                   {"NO_BOX", std::to_string(i)},
                   {"FORNO", std::to_string(i <= 2 ? i : 3)},
                   {"NOME_BOX", boxes[i - 1]},
                   {"STATUS_BOX", "A"}});
    b->commit();
    // The ERP's silo table carries RESERVADO, which the one the weighing system creates lacks.
    auto s = criaTabela(dir, "SISILO.DBF");
    const char* desc[] = {"CAL VIRGEM CALCÍTICA", "CAL VIRGEM MOÍDA", "CAL DOLOMÍTICA",
                          "CAL DOLOMÍTICA 2",     "CAL HIDRATADA",    "CAL HIDRATADA SACARIA",
                          "CALCÁRIO AGRÍCOLA",    "CALCÁRIO FILLER"};
    // Silo i belongs to box (i + 1) / 2, two silos per box. Silos 1 to 4 hold 250,000, silos 5 to
    // 8 hold 180,000, and silo 8 is inactive.
    for (int i = 1; i <= kSilos; ++i)
        grava(*s, {{"COD_SILO", std::to_string(i)},
                   {"NO_SILO", std::to_string(i)},
                   {"BOX", std::to_string((i + 1) / 2)},
                   {"CAPACIDADE", numero(i <= 4 ? 250000 : 180000, 2)},
                   {"STATUS_SIL", i == 8 ? "I" : "A"},
                   {"DESCRICAO", desc[i - 1]}});
    s->commit();
    // The lot and balance tables start empty, and they must exist because garanteLoteDoDia opens
    // them rather than creating them.
    criaTabela(dir, "SILOTBAL.DBF")->commit();
    criaTabela(dir, "SILOTSAL.DBF")->commit();
}

void especies(const fs::path& dir) {
    auto t = criaTabela(dir, "SESPECIE.DBF");
    const char* nomes[] = {"GRANEL",     "BIG BAG 1000 KG", "BIG BAG 1500 KG", "PALETE 40 SC", "SACO 20 KG",
                           "SACO 25 KG", "SACO 40 KG",      "SACO 50 KG",      "RAFIA 25 KG",  "CONTAINER"};
    int n = 0;
    // Species are coded 1 to 10 in the order of nomes.
    for (const char* nome : nomes)
        grava(*t, {{"CODIGO_ESP", std::to_string(++n)}, {"NOME_ESP", nome}, {"USUARIO", "0101ADM0800"}});
    t->commit();
    // These two tables are created empty, SEPECIE with its code tag.
    criaTabela(dir, "SEPECIE.DBF", {{"SICODESP", "CODIGO_ESP", ""}})->commit();
    criaTabela(dir, "SICRTC.DBF")->commit();
}

// Invoices of the last days, their items, the receivables and the orders.
void vendas(const fs::path& dir, const Data& hoje, std::mt19937& r) {
    auto nf = criaTabela(dir, "SINF.dbf",
                         {{"SICODNF", "CODIGO_NF+SERIE_NF", ""},
                          {"SIDATNF", "DTOS(DATA_NF)+CODIGO_NF", ""},
                          {"SICHANF", "TICK_PES", ""},
                          {"SISERNF", "SERIE_NF+CODIGO_NF", ""}});
    auto it = criaTabela(dir, "SIPRONFS.DBF");
    // All five receivable tags share the one SIRBMOV.nsx file.
    auto rb = criaTabela(dir, "SIRBMOV.DBF",
                         {{"SIRBCOD", "CODIGO_RB", "SIRBMOV.nsx"},
                          {"SIRBNUM", "NUMERO_DOC", "SIRBMOV.nsx"},
                          {"SIRBVENC", "DTOS(DT_VENC)+COD_CLI", "SIRBMOV.nsx"},
                          {"SIRBCLVE", "COD_CLI+DTOS(DT_VENC)", "SIRBMOV.nsx"},
                          {"SIRBEMIS", "DTOS(DT_EMISSAO)+COD_CLI", "SIRBMOV.nsx"}});
    int receber = 0;
    // zeros(1000 + i, 6) numbers the invoices "001001" to "001008". Invoice i is issued 9 − i days
    // before today, from 8 days ago up to yesterday. It has a client among the first 150, an item
    // among the first 20 products and a quantity of 20 to 39.
    for (int i = 1; i <= 8; ++i) {
        const std::string numeroNf = zeros(1000 + i, 6), cliente = direita(std::to_string(1 + r() % 150), 5);
        const Data emissao = hoje.mais(-(9 - i));
        const int item = 1 + int(r() % 20);
        const double qtde = 20 + r() % 20, preco = kProdutos[item - 1].preco, total = qtde * preco;
        grava(*nf, {{"CODIGO_NF", numeroNf},
                    {"SERIE_NF", "1"},
                    {"DATA_NF", emissao.iso()},
                    {"COD_CLI", cliente},
                    {"VRTOTAL_NF", numero(total, 2)}});
        grava(*it, {{"CODIGO_NF", numeroNf},
                    {"SERIE_NF", "1"},
                    {"CODITEM", direita(std::to_string(item), 5)},
                    {"QTDE", numero(qtde, 3)},
                    {"VALOR", numero(preco, 2)}});
        // Each invoice gets two receivables of half its total, due 28 and 56 days after issue.
        // receber numbers them 000001 to 000016 across all invoices.
        for (int parcela = 1; parcela <= 2; ++parcela)
            grava(*rb, {{"CODIGO_RB", zeros(++receber, 6)},
                        {"NUMERO_DOC", numeroNf},
                        {"COD_CLI", cliente},
                        {"DT_EMISSAO", emissao.iso()},
                        {"DT_VENC", emissao.mais(28 * parcela).iso()},
                        {"DTBASE_RB", emissao.iso()},
                        {"VR_TITULO", numero(total / 2, 2)},
                        {"NO_PARCELA", std::to_string(parcela)},
                        {"TIPO_REG", "1"},
                        {"SITUAC_RB", "A"},
                        {"COD_DOC", numeroNf},
                        {"COD_TDC", "DUP"},
                        {"COD_HIST", "1"},
                        {"USUARIO", "0101ADM0800"}});
    }
    nf->commit();
    it->commit();
    rb->commit();
    auto ch = criaTabela(dir, "SICHAVES.DBF");
    // The counters hold the last numbers used: U_RECEB is 16 after the loop, U_NF "1008" matches
    // the last invoice, and U_ORC "15" matches the last order written below.
    grava(*ch,
          {{"U_PESAG", "000000"}, {"U_RECEB", std::to_string(receber)}, {"U_NF", "1008"}, {"U_ORC", "15"}});
    ch->commit();
    auto orc = criaTabela(dir, "SIESTORC.DBF");
    for (int i = 1; i <= 15; ++i) {
        // Every fifth order (5, 10 and 15) has type "O" and the others "C"; the client is 1 + (i *
        // 13) % 60.
        Linha l = {{"CODIGO_ORC", zeros(i, 6)},
                   {"DATA", hoje.mais(-int(r() % 20)).iso()},
                   {"PEDIDO", "PC-" + zeros(4000 + i, 4)},
                   {"CLIENTE", direita(std::to_string(1 + (i * 13) % 60), 5)},
                   {"TIPO_ORC", i % 5 == 0 ? "O" : "C"}};
        static const char* prod[] = {"PROD_01", "PROD_02", "PROD_03"};
        static const char* valor[] = {"VALOR_01", "VALOR_02", "VALOR_03"};
        static const char* saldo[] = {"SALDO_01", "SALDO_02", "SALDO_03"};
        // Order i fills i % 3 + 1 of the three product slots, so order 1 gets two, order 2 three
        // and order 3 one. Each slot takes a random product, its base price and a balance of 10 to
        // 99.
        for (int p = 0; p <= i % 3; ++p) {
            const int item = 1 + int(r() % std::size(kProdutos));
            l.push_back({prod[p], direita(std::to_string(item), 5)});
            l.push_back({valor[p], numero(kProdutos[item - 1].preco, 2)});
            l.push_back({saldo[p], numero(10 + r() % 90, 3)});
        }
        grava(*orc, l);
    }
    orc->commit();
}

}  // namespace

void criaEmpresa(const fs::path& dir, const Data& hoje) {
    fs::create_directories(dir);
    // The fixed seed makes every run write the same data. clientes, fornecedores, itens,
    // transportadores and vendas draw from r in this order, so reordering them or adding draws
    // changes the data of every table written afterwards.
    std::mt19937 r(20240315);
    empresa(dir);
    clientes(dir, r);
    fornecedores(dir, r);
    itens(dir, hoje, r);
    transportadores(dir, r);
    silos(dir);
    especies(dir);
    vendas(dir, hoje, r);
    // The first call finds the empty lot table and adds lot 000001 for yesterday; the second adds
    // 000002 for today.
    garanteLoteDoDia(dir, hoje.mais(-1));
    garanteLoteDoDia(dir, hoje);
}

bool garanteLoteDoDia(const fs::path& dir, const Data& hoje) {
    xbase::OpenOptions o;
    auto lotes = xbase::Table::open((dir / "SILOTBAL.DBF").string(), o);
    int ultimo = 0;
    // A lot already dated hoje ends the function with no write. Otherwise the scan keeps the
    // highest code, and atoi reads a non-numeric code as 0.
    for (lotes->goTop(); !lotes->eof(); lotes->skip()) {
        if (lotes->getText("DATA_LOT") == hoje.iso()) return false;
        ultimo = std::max(ultimo, std::atoi(lotes->getText("CODIGO_LOT").c_str()));
    }
    const std::string lote = zeros(ultimo + 1, 6);
    // The new lot takes the next code, zero-padded to six digits, so "000002" follows lot 1.
    grava(*lotes, {{"CODIGO_LOT", lote}, {"DATA_LOT", hoje.iso()}});
    lotes->commit();
    auto saldos = xbase::Table::open((dir / "SILOTSAL.DBF").string(), o);
    // Seeding with the new lot number instead of the shared generator means a given lot number
    // always gets the same balances; lot 2 always uses seed 2.
    std::mt19937 r(unsigned(ultimo + 1));
    // Each silo gets a balance of 40,000 to 199,999. Silo 8, inactive in SISILO, is not released,
    // and silo 6 is reserved.
    for (int silo = 1; silo <= kSilos; ++silo)
        grava(*saldos, {{"LOTE", lote},
                        {"SILO", std::to_string(silo)},
                        {"SALDO_ATU", numero(40000 + r() % 160000, 2)},
                        {"LIBERADO", silo == 8 ? "F" : "T"},
                        {"RESERVADO", silo == 6 ? "T" : "F"}});
    saldos->commit();
    return true;
}

}  // namespace demo
