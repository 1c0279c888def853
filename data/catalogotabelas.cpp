#include "data/catalogotabelas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "data/caminhos.h"
#include "data/dbftable.h"
#include "data/seams/operatordialogs.h"
#include "xbase/error.hpp"

namespace qx {

namespace {

using F = xbase::FieldSpec;

uint16_t largura(int tamItem) { return static_cast<uint16_t>(tamItem < 0 ? 0 : tamItem); }

const QString kErroArquivo = QStringLiteral("Erro na criação do arquivo!");
const QString kErroCriacao = QStringLiteral("Erro na criação!");

}  // namespace

std::vector<F> camposFila(int tamItem) {
    return {{"CODIGO", 'N', 6, 0},      {"PESO", 'N', 11, 0},
            {"DATA", 'D', 8, 0},        {"HORA", 'C', 8, 0},
            {"PLACA", 'C', 8, 0},       {"TIPPESAGEM", 'N', 5, 0},
            {"TIPOCARGA", 'N', 5, 0},   {"CODCLIENTE", 'C', 5, 0},
            {"CODFOR", 'C', 5, 0},      {"CODPRODUTO", 'C', largura(tamItem), 0},
            {"QTDE", 'C', 6, 0},        {"APESO", 'C', 6, 0},
            {"ESPECIE", 'N', 6, 0},     {"QTD_ESPECI", 'C', 5, 0},
            {"STATUS", 'N', 6, 0},      {"NOMEMOT", 'C', 40, 0},
            {"COD_SILO", 'N', 3, 0},    {"QTD_ESTIM", 'N', 10, 0},
            {"CODTRANS", 'C', 5, 0},    {"ACOP01", 'C', 8, 0},
            {"ACOP02", 'C', 8, 0},      {"PLACA2", 'C', 8, 0},
            {"UF2_PLACA", 'C', 2, 0},   {"PLACA3", 'C', 8, 0},
            {"UF3_PLACA", 'C', 2, 0},   {"TRANSP", 'C', 5, 0},
            {"NOTA_FISCA", 'C', 8, 0},  {"HORAINI", 'C', 8, 0},
            {"HORAFIM", 'C', 8, 0},     {"UF_PLACA", 'C', 2, 0},
            {"ESPECI", 'C', 1, 0},      {"OBS", 'C', 200, 0},
            {"VRUNITP", 'N', 14, 3},    {"PESO_BRUTO", 'N', 11, 0},
            {"PESO_LIQUI", 'N', 11, 0}, {"TARA", 'N', 11, 0},
            {"USUARIO", 'C', 10, 0}};
}

std::vector<F> camposVeiculo() {
    return {
        {"CODIGO", 'C', 5, 0},    {"PLACA", 'C', 8, 0},      {"PLACA2", 'C', 8, 0},  {"PLACA3", 'C', 8, 0},
        {"COD_CLI", 'C', 5, 0},   {"COD_FOR", 'C', 5, 0},    {"NOME", 'C', 30, 0},   {"NOME_MOT", 'C', 40, 0},
        {"ANO", 'C', 4, 0},       {"MARCA", 'C', 30, 0},     {"TARA", 'N', 6, 0},    {"TRANSP", 'C', 5, 0},
        {"CARGAMAX", 'N', 6, 0},  {"CARGA_EST", 'N', 10, 2}, {"TIPO", 'C', 1, 0},    {"PLACA_UF", 'C', 2, 0},
        {"UF2_PLACA", 'C', 2, 0}, {"UF3_PLACA", 'C', 2, 0},  {"CARGAMX", 'N', 10, 2}};
}

// TIPPESAGEM, NMOTORISTA and VINCULO are character fields listed with decimal
// counts 3, 2 and 2. In a character descriptor that byte is the high byte of
// the width for Clipper-family readers (the ERP's engine among them), which
// would read 778, 552 and 513; they are written with 0 so that every reader
// sees widths 10, 40 and 1.
std::vector<F> camposPesagem(int tamItem) {
    return {{"CODIGO", 'C', 6, 0},      {"PESO_BRUTO", 'N', 11, 0}, {"PESO_LIQUI", 'N', 11, 0},
            {"TARA", 'N', 11, 0},       {"DATA", 'D', 8, 0},        {"HORAINI", 'C', 8, 0},
            {"HORAFIM", 'C', 8, 0},     {"PLACA", 'C', 8, 0},       {"COD_PROD", 'C', largura(tamItem), 0},
            {"COD_CLI", 'C', 5, 0},     {"COD_FOR", 'C', 5, 0},     {"TIPPESAGEM", 'C', 10, 0},
            {"NMOTORISTA", 'C', 40, 0}, {"NOTA_FISCA", 'C', 6, 0},  {"TIPCARGA", 'C', 10, 0},
            {"IMPRESSAO", 'C', 1, 0},   {"VINCULO", 'C', 1, 0},     {"ESPECIE", 'N', 6, 0},
            {"TRANSP", 'C', 5, 0},      {"ESPECI", 'C', 10, 0},     {"QTD_ESPECI", 'C', 5, 0},
            {"COD_SILO", 'N', 3, 0},    {"UF_PLACA", 'C', 2, 0},    {"ACOP01", 'C', 8, 0},
            {"ACOP02", 'C', 8, 0},      {"PLACA2", 'C', 8, 0},      {"UF2_PLACA", 'C', 2, 0},
            {"PLACA3", 'C', 8, 0},      {"UF3_PLACA", 'C', 2, 0},   {"QTD_ESTIM", 'N', 12, 2},
            {"STATUS", 'C', 1, 0},      {"USUARIO", 'C', 12, 0},    {"VRUNITP", 'N', 14, 3},
            {"OBS", 'C', 200, 0}};
}

std::vector<F> camposCheckList(int tamItem) {
    return {{"CODIGO", 'N', 8, 0},      {"NO_TICKET", 'C', 6, 0},  {"DATA", 'D', 8, 0},
            {"HORA", 'C', 5, 0},        {"COD_TRANS", 'C', 5, 0},  {"PLACA", 'C', 8, 0},
            {"MOTORISTA", 'C', 150, 0}, {"TIPO_VEI", 'N', 2, 0},   {"TPVEIOU", 'C', 50, 0},
            {"EST_CAR", 'N', 2, 0},     {"ESTCAROU", 'C', 50, 0},  {"CARFORR", 'C', 1, 0},
            {"VEIAPROV", 'C', 1, 0},    {"OBSVEIC", 'C', 100, 0},  {"COD_PRO", 'C', largura(tamItem), 0},
            {"ESP_PRO", 'N', 2, 0},     {"ESPPROOU", 'C', 50, 0},  {"COLCALCAR", 'N', 2, 0},
            {"COLCALOU", 'C', 50, 0},   {"GRANULOMET", 'N', 2, 0}, {"SITUACBAL", 'N', 2, 0},
            {"ESTADOCOL", 'N', 2, 0},   {"MATCONFER", 'C', 1, 0},  {"PESCONFER", 'C', 1, 0},
            {"SEMUMID", 'C', 1, 0},     {"OBSPRO", 'C', 100, 0}};
}

std::vector<F> camposSilo() {
    return {{"COD_SILO", 'N', 3, 0},    {"NO_SILO", 'N', 3, 0},    {"BOX", 'N', 3, 0},
            {"CAPACIDADE", 'N', 10, 2}, {"STATUS_SIL", 'C', 1, 0}, {"DESCRICAO", 'C', 80, 0}};
}

std::vector<F> camposBox() {
    return {{"COD_BOX", 'N', 3, 0},
            {"NO_BOX", 'N', 3, 0},
            {"FORNO", 'N', 3, 0},
            {"NOME_BOX", 'C', 80, 0},
            {"STATUS_BOX", 'C', 1, 0}};
}

std::vector<F> camposForno() { return {{"COD_FORNO", 'N', 3, 0}, {"NOME_FORNO", 'C', 20, 0}}; }

std::vector<F> camposLoteBal() { return {{"CODIGO_LOT", 'C', 6, 0}, {"DATA_LOT", 'D', 8, 0}}; }

std::vector<F> camposLotSal() {
    return {{"LOTE", 'C', 6, 0},
            {"SILO", 'N', 3, 0},
            {"SALDO_ATU", 'N', 10, 2},
            {"LIBERADO", 'L', 1, 0},
            {"RESERVADO", 'L', 1, 0}};
}

const std::vector<TagDbf>& indicesProjetoPesagem() {
    static const std::vector<TagDbf> t = {
        {"PECODPES", "CODIGO"}, {"PEDATPES", "DTOS(DATA)+CODIGO"}, {"PEPLAPES", "PLACA+CODIGO+DTOS(DATA)"}};
    return t;
}

// The rebuild passes "dtos(DATA),CODIGO" and "PLACA,CODIGO,dtos(DATA)"; our
// engine takes the single expressions of the designed list.
const std::vector<TagDbf>& tagsPesagem() {
    static const std::vector<TagDbf> t = {
        {"peCodPes", "CODIGO"}, {"peDatPes", "DTOS(DATA)+CODIGO"}, {"pePlaPes", "PLACA+CODIGO+DTOS(DATA)"}};
    return t;
}

const std::vector<TagDbf>& tagsVeiculo() {
    static const std::vector<TagDbf> t = {{"veCodVei", "CODIGO"}, {"vePlaVei", "PLACA"}};
    return t;
}

QString extensaoIndice(const QString& indice) {
    return (indice == QLatin1String("cdx") || indice == QLatin1String("CDX")) ? QStringLiteral("cdx")
                                                                              : QStringLiteral("nsx");
}

QStringList arquivosIndicePesagem() {
    QStringList out;
    for (const TagDbf& t : indicesProjetoPesagem()) out << QLatin1String(t.nome) + QStringLiteral(".cdx");
    for (const TagDbf& t : tagsPesagem()) out << QLatin1String(t.nome) + QStringLiteral(".nsx");
    return out;
}

QStringList arquivosIndiceVeiculo() {
    QStringList out;
    for (const char* ext : {".cdx", ".nsx"})
        for (const TagDbf& t : tagsVeiculo()) out << QLatin1String(t.nome) + QLatin1String(ext);
    return out;
}

const std::vector<std::pair<const char*, std::vector<const char*>>>& tagsErp() {
    static const std::vector<std::pair<const char*, std::vector<const char*>>> tags = {
        {"CLIENTES", {"INDNOMCL", "INDCODCL", "INDCGCCL", "INDFATCL", "INDCPFCL"}},
        {"FORNECED", {"LFNOMFOR", "LFCODFOR", "LFFATFOR", "LFCGCFOR"}},
        {"ITEM", {"SIDESCIT", "CODITEM", "SIORIGIT"}},
        {"SIESTTRA", {"SINOMTRA", "SICODTRA"}},
        {"SIRBMOV", {"SIRBCOD", "SIRBNUM", "SIRBVENC", "SIRBCLVE", "SIRBEMIS"}},
        {"SINF", {"SICODNF", "SIDATNF", "SICHANF", "SISERNF"}},
        {"SEPECIE", {"SICODESP"}},
    };
    return tags;
}

QStringList arquivosIndiceErp(const QString& tabela) {
    QStringList out;
    for (const auto& [nome, tags] : tagsErp()) {
        if (tabela.compare(QLatin1String(nome), Qt::CaseInsensitive) != 0) continue;
        for (const char* ext : {".cdx", ".nsx"})
            for (const char* t : tags) out << QLatin1String(t) + QLatin1String(ext);
    }
    return out;
}

CatalogoTabelas::CatalogoTabelas(QString diretorio, int tamItem, OperatorDialogs& dialogs)
    : m_dir(std::move(diretorio)), m_tamItem(tamItem), m_dialogs(dialogs) {}

// The file name is taken first (an empty file), then the table is built under
// a temporary name and moved over it in one step, so that another station
// never opens a half-written table.
CatalogoTabelas::Resultado CatalogoTabelas::criaTabela(const QString& nome, const std::vector<F>& campos,
                                                       const QString& msgInicio, const QString& msgFim) {
    if (!caminhos::procuraArquivo(m_dir, nome).isEmpty()) return Resultado::JaExiste;
    const QString caminho = QDir(m_dir).filePath(nome);
    QFile reserva(caminho);
    if (!reserva.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_dialogs.informacao(msgInicio);
        return Resultado::FalhaInicio;
    }
    reserva.close();
    const QString temp = caminho + QStringLiteral(".tmp");
    bool ok = false;
    try {
        if (QFileInfo(temp).isFile()) QFile::remove(temp);
        xbase::Table::create(temp.toStdString(), campos);
        ok = std::rename(temp.toUtf8().constData(), caminho.toUtf8().constData()) == 0;
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        if (QFileInfo(temp).isFile()) QFile::remove(temp);
        QFile::remove(caminho);
        m_dialogs.informacao(msgFim);
        return Resultado::FalhaFim;
    }
    return Resultado::Criada;
}

bool CatalogoTabelas::criaVeiculo() {
    return criaTabela(QStringLiteral("VEICULO.DBF"), camposVeiculo(), kErroArquivo, kErroCriacao) !=
           Resultado::FalhaInicio;
}

bool CatalogoTabelas::criaPesagem() {
    const auto r =
        criaTabela(QStringLiteral("PESAGEM.dbf"), camposPesagem(m_tamItem), kErroArquivo, kErroCriacao);
    if (r != Resultado::Criada) return r == Resultado::JaExiste;
    if (criaIndicesPesagem(QDir(m_dir).filePath(QStringLiteral("PESAGEM.dbf")))) return true;
    m_dialogs.informacao(kErroCriacao);
    return false;
}

bool CatalogoTabelas::criaIndicesPesagem(const QString& caminho) {
    try {
        xbase::OpenOptions o;
        o.mode = xbase::OpenMode::Exclusive;
        o.openStructural = false;
        auto t = xbase::Table::open(caminho.toStdString(), o);
        for (const TagDbf& tag : indicesProjetoPesagem()) {
            const QString arquivo = QLatin1String(tag.nome) + QStringLiteral(".cdx");
            // A new table: index files left by an earlier one are stale.
            const QString antigo = caminhos::procuraArquivo(m_dir, arquivo);
            if (!antigo.isEmpty()) QFile::remove(antigo);
            xbase::TagSpec definicao;
            definicao.name = tag.nome;
            definicao.keyExpr = tag.chave;
            definicao.bagPath = QDir(m_dir).filePath(arquivo).toStdString();
            t->createTag(definicao);
        }
        t->commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CatalogoTabelas::criaCheckList() {
    return criaTabela(QStringLiteral("SICHKLIST.DBF"), camposCheckList(m_tamItem), kErroArquivo,
                      kErroCriacao) != Resultado::FalhaInicio;
}

bool CatalogoTabelas::criaFila() {
    return criaTabela(QStringLiteral("FILA.dbf"), camposFila(m_tamItem), kErroArquivo,
                      QStringLiteral("Erro na criação da tabela FILA.dbf!")) != Resultado::FalhaInicio;
}

void CatalogoTabelas::criaSilos() {
    struct Passo {
        const char* nome;
        std::vector<F> campos;
        QString msgInicio, msgFim;
    };
    const Passo passos[] = {
        {"SISILO.DBF", camposSilo(), kErroArquivo, kErroCriacao},
        {"SIBOX.DBF", camposBox(), QStringLiteral("Erro na criação do arquivo!!"), kErroCriacao},
        {"SIFORNO.DBF", camposForno(), kErroArquivo, kErroCriacao},
        {"SILOTBAL.DBF", camposLoteBal(), kErroArquivo, kErroCriacao},
        {"SILOTSAL.DBF", camposLotSal(), kErroArquivo,
         QStringLiteral("Erro na criação da tabela SILOTSAL.dbf!")},
    };
    for (const Passo& p : passos)
        if (criaTabela(QLatin1String(p.nome), p.campos, p.msgInicio, p.msgFim) == Resultado::FalhaInicio)
            return;
}

bool CatalogoTabelas::reconstroiIndices(const QString& indice, DbfTable& pesagem, DbfTable& veiculo,
                                        const Progresso& progresso) {
    const QString ext = extensaoIndice(indice);
    std::vector<TagDbf> tagsPes = tagsPesagem();
    // With .nsx tags the designed .cdx files are rebuilt too: the table object
    // keeps them open, and a stale one would answer wrong at the next start.
    if (ext == QLatin1String("nsx"))
        tagsPes.insert(tagsPes.end(), indicesProjetoPesagem().begin(), indicesProjetoPesagem().end());
    const int total = int(tagsPes.size() + tagsVeiculo().size());
    int passo = 0;
    pesagem.close();
    veiculo.close();
    bool ok = reconstroiTabela(QStringLiteral("PESAGEM.dbf"), tagsPes, ext, passo, total, progresso) &&
              reconstroiTabela(QStringLiteral("VEICULO.DBF"), tagsVeiculo(), ext, passo, total, progresso);
    pesagem.setExclusive(false);
    veiculo.setExclusive(false);
    pesagem.setIndexFiles(arquivosIndicePesagem());
    veiculo.setIndexFiles(arquivosIndiceVeiculo());
    pesagem.setOrder(QStringLiteral("PECODPES"));
    return ok;
}

bool CatalogoTabelas::reconstroiTabela(const QString& nome, const std::vector<TagDbf>& tags,
                                       const QString& ext, int& passo, int total,
                                       const Progresso& progresso) {
    const QString tabela = caminhos::procuraArquivo(m_dir, nome);
    try {
        xbase::OpenOptions o;
        o.mode = xbase::OpenMode::Exclusive;
        o.openStructural = false;
        auto t =
            xbase::Table::open((tabela.isEmpty() ? QDir(m_dir).filePath(nome) : tabela).toStdString(), o);
        for (const TagDbf& tag : tags) {
            const bool projeto = QString::fromLatin1(tag.nome).toUpper() == QLatin1String(tag.nome);
            const QString arquivo =
                QLatin1String(tag.nome) + QLatin1Char('.') + (projeto ? QStringLiteral("cdx") : ext);
            if (progresso) progresso(nome, QLatin1String(tag.nome), ++passo, total);
            // One tag per file. The new file is written beside the old one and renamed over it: a failure
            // (or a killed program) leaves the old index as it was.
            const QString antigo = caminhos::procuraArquivo(m_dir, arquivo);
            xbase::TagSpec definicao;
            definicao.name = tag.nome;
            definicao.keyExpr = tag.chave;
            // An existing file keeps its name (peCodPes.cdx is PECODPES.cdx).
            definicao.bagPath = (antigo.isEmpty() ? QDir(m_dir).filePath(arquivo) : antigo).toStdString();
            t->rebuildBag(definicao.bagPath, {definicao});
        }
        t->commit();
        return true;
    } catch (const std::exception& e) {
        m_dialogs.erro(QStringLiteral("Erro ao reindexar %1: %2").arg(nome, QString::fromUtf8(e.what())));
        return false;
    }
}

}  // namespace qx
