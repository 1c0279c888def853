/*
 * Creates the system's DBF tables and their index files in one company directory, and rebuilds
 * those indexes. Field lists come from the sql layout table and index names from the tag lists.
 * Each creation goes through criaTabela, which reserves the name, builds under a .tmp name and
 * renames over it, reporting failures through the OperatorDialogs it holds. The rebuild closes the
 * caller's PESAGEM and VEICULO objects and rebuilds each tag in its own file under an exclusive
 * open. It then leaves those objects closed, set to reopen shared with all their index files.
 */
#include "data/catalogotabelas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "data/caminhos.h"
#include "data/dbftable.h"
#include "data/seams/operatordialogs.h"
#include "data/sql/layouts.hpp"
#include "xbase/error.hpp"

namespace qx {

namespace {

using F = xbase::FieldSpec;

const QString kErroArquivo = QStringLiteral("Erro na criação do arquivo!");
const QString kErroCriacao = QStringLiteral("Erro na criação!");

}  // namespace

// The layouts live in the plain table list of data/sql, shared with the demo and the tests.
std::vector<F> camposFila(int tamItem) { return sql::fieldsOf("FILA", tamItem); }
std::vector<F> camposVeiculo() { return sql::fieldsOf("VEICULO"); }
std::vector<F> camposPesagem(int tamItem) { return sql::fieldsOf("PESAGEM", tamItem); }
std::vector<F> camposCheckList(int tamItem) { return sql::fieldsOf("SICHKLIST", tamItem); }
std::vector<F> camposSilo() { return sql::fieldsOf("SISILO"); }
std::vector<F> camposBox() { return sql::fieldsOf("SIBOX"); }
std::vector<F> camposForno() { return sql::fieldsOf("SIFORNO"); }
std::vector<F> camposLoteBal() { return sql::fieldsOf("SILOTBAL"); }
std::vector<F> camposLotSal() { return sql::fieldsOf("SILOTSAL"); }

QString extensaoIndice(const QString& indice) {
    // Only exact "cdx" or "CDX" selects cdx; "Cdx", an empty text or anything else gives nsx.
    return (indice == QLatin1String("cdx") || indice == QLatin1String("CDX")) ? QStringLiteral("cdx")
                                                                              : QStringLiteral("nsx");
}

QStringList arquivosIndicePesagem() {
    QStringList out;
    // Designed PESAGEM indexes are always .cdx and the system tags .nsx; DbfTable::open skips
    // files that do not exist.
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

QStringList arquivosIndiceErp(const QString& tabela) {
    QStringList out;
    for (const auto& [nome, tags] : tagsErp()) {
        // Table names match without regard to case; a table absent from tagsErp gives an empty
        // list.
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
    // A file found under any case counts as present and is left untouched.
    if (!caminhos::procuraArquivo(m_dir, nome).isEmpty()) return Resultado::JaExiste;
    const QString caminho = QDir(m_dir).filePath(nome);
    QFile reserva(caminho);
    // NewOnly fails when the file already exists, so only one of two stations creating the same
    // table gets past this point; the other reports msgInicio.
    if (!reserva.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_dialogs.informacao(msgInicio);
        return Resultado::FalhaInicio;
    }
    reserva.close();
    const QString temp = caminho + QStringLiteral(".tmp");
    bool ok = false;
    try {
        // A .tmp left behind is removed before the engine creates the table there.
        if (QFileInfo(temp).isFile()) QFile::remove(temp);
        xbase::Table::create(temp.toStdString(), campos);
        // std::rename replaces the empty reserved file in one step; a nonzero result counts as
        // failure.
        ok = std::rename(temp.toUtf8().constData(), caminho.toUtf8().constData()) == 0;
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        if (QFileInfo(temp).isFile()) QFile::remove(temp);
        // On failure both the .tmp and the reserved name are removed, so a later call starts over
        // from an absent file.
        QFile::remove(caminho);
        m_dialogs.informacao(msgFim);
        return Resultado::FalhaFim;
    }
    return Resultado::Criada;
}

bool CatalogoTabelas::criaVeiculo() {
    // Only a failed reservation gives false; an existing table or a failed build (already shown)
    // gives true.
    return criaTabela(QStringLiteral("VEICULO.DBF"), camposVeiculo(), kErroArquivo, kErroCriacao) !=
           Resultado::FalhaInicio;
}

bool CatalogoTabelas::criaPesagem() {
    const auto r =
        criaTabela(QStringLiteral("PESAGEM.dbf"), camposPesagem(m_tamItem), kErroArquivo, kErroCriacao);
    // An existing table is success with its indexes untouched; a failure is false; only a newly
    // built table gets its designed indexes.
    if (r != Resultado::Criada) return r == Resultado::JaExiste;
    if (criaIndicesPesagem(QDir(m_dir).filePath(QStringLiteral("PESAGEM.dbf")))) return true;
    // A failed index build leaves the new table in place and only reports the error.
    m_dialogs.informacao(kErroCriacao);
    return false;
}

bool CatalogoTabelas::criaIndicesPesagem(const QString& caminho) {
    try {
        xbase::OpenOptions o;
        // Exclusive open with openStructural off; each tag is written to the bag file named below.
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
        // An exception from the open, any createTag or the commit ends the build with false.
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
    // FILA has its own build-failure message; as with the others, only a failed reservation gives
    // false.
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
    // Order matters: a FalhaInicio stops the loop so later tables are not tried, while JaExiste
    // and FalhaFim go on to the next.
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
    // The progress total counts every tag of both tables, including the designed .cdx tags added
    // for nsx.
    const int total = int(tagsPes.size() + tagsVeiculo().size());
    int passo = 0;
    // The caller's objects must release the files before the exclusive opens below.
    pesagem.close();
    veiculo.close();
    // && stops after a PESAGEM failure, skipping VEICULO; passo runs across both tables so
    // progress counts 1..total.
    bool ok = reconstroiTabela(QStringLiteral("PESAGEM.dbf"), tagsPes, ext, passo, total, progresso) &&
              reconstroiTabela(QStringLiteral("VEICULO.DBF"), tagsVeiculo(), ext, passo, total, progresso);
    // Done whether or not the rebuild succeeded: the objects are set to reopen shared with every
    // index file of both formats.
    pesagem.setExclusive(false);
    veiculo.setExclusive(false);
    pesagem.setIndexFiles(arquivosIndicePesagem());
    veiculo.setIndexFiles(arquivosIndiceVeiculo());
    (void)pesagem.setOrder(QStringLiteral("PECODPES"));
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
            // A tag name that is all upper case is a designed index and always keeps .cdx; a name
            // with any lower-case letter takes ext.
            const bool projeto = QString::fromLatin1(tag.nome).toUpper() == QLatin1String(tag.nome);
            const QString arquivo =
                QLatin1String(tag.nome) + QLatin1Char('.') + (projeto ? QStringLiteral("cdx") : ext);
            // Progress is reported before the tag is built, with passo already counting it.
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
        // The engine's message is shown and false stops reconstroiIndices from going on to the
        // next table.
        m_dialogs.erro(QStringLiteral("Erro ao reindexar %1: %2").arg(nome, QString::fromUtf8(e.what())));
        return false;
    }
}

}  // namespace qx
