#pragma once
// The tables the system creates in the company data directory when they are
// missing, their layouts, and the rebuild of the system's own index tags.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "data/sql/indexfiles.hpp"
#include "xbase/table.hpp"

namespace qx {

class DbfTable;
class OperatorDialogs;

std::vector<xbase::FieldSpec> camposFila(int tamItem);
std::vector<xbase::FieldSpec> camposVeiculo();
std::vector<xbase::FieldSpec> camposPesagem(int tamItem);
std::vector<xbase::FieldSpec> camposCheckList(int tamItem);
std::vector<xbase::FieldSpec> camposSilo();
std::vector<xbase::FieldSpec> camposBox();
std::vector<xbase::FieldSpec> camposForno();
std::vector<xbase::FieldSpec> camposLoteBal();
std::vector<xbase::FieldSpec> camposLotSal();

// "cdx" or "CDX" gives the .cdx format, anything else .nsx.
QString extensaoIndice(const QString& indice);
// Index files a table object opens (those that exist): every file of its
// tags in either format, so that writes keep all of them current.
QStringList arquivosIndicePesagem();
QStringList arquivosIndiceVeiculo();
// The ERP tags' file names (tagsErp), both formats, for one table (empty for other tables).
QStringList arquivosIndiceErp(const QString& tabela);

class CatalogoTabelas {
public:
    enum class Resultado { JaExiste, Criada, FalhaInicio, FalhaFim };
    // tag name, step (1-based) and total steps of a rebuild
    using Progresso = std::function<void(const QString& tabela, const QString& tag, int passo, int total)>;

    CatalogoTabelas(QString diretorio, int tamItem, OperatorDialogs& dialogs);

    bool criaVeiculo();
    bool criaPesagem();  // with its designed indexes
    bool criaCheckList();
    bool criaFila();
    // SISILO, SIBOX, SIFORNO, SILOTBAL, SILOTSAL: a table that cannot be
    // started skips the ones after it.
    void criaSilos();

    // Rebuilds the tags of PESAGEM, then VEICULO, under an exclusive open.
    // The two table objects are closed first and get their index lists back
    // afterwards; an engine error is shown and ends the rebuild (false).
    bool reconstroiIndices(const QString& indice, DbfTable& pesagem, DbfTable& veiculo,
                           const Progresso& progresso);

    // One creation: skips an existing file; shows msgInicio / msgFim.
    Resultado criaTabela(const QString& nome, const std::vector<xbase::FieldSpec>& campos,
                         const QString& msgInicio, const QString& msgFim);

private:
    bool criaIndicesPesagem(const QString& caminho);
    bool reconstroiTabela(const QString& nome, const std::vector<TagDbf>& tags, const QString& ext,
                          int& passo, int total, const Progresso& progresso);

    QString m_dir;
    int m_tamItem;
    OperatorDialogs& m_dialogs;
};

}  // namespace qx
