/*
 * Builds the silo query dialog and runs its statement once, in the constructor. The model gets six
 * columns, money formatting on the two balance columns, group lines by kiln and then box, and a
 * row style keyed on RESERV. The "silo.consulta" rows are loaded in full, and the cursor is put on
 * the first row that is not a group line. escolhe turns the current grid row into a source row and
 * copies four of its fields before accept. cancela clears those fields and rejects, so the caller
 * reads the getters after the dialog closes.
 */
#include "search/tfrmconsultasilo.h"

#include <QLocale>
#include <QShortcut>
#include <QSqlError>

#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "search/listagrid.h"
#include "ui_tfrmconsultasilo.h"

using qx::ColunaLista;
using qx::ModeloLista;

// The locale is built once, on the first call. Fixed notation with two decimals and the Brazilian
// separators turns 45000 into "45.000,00".
QString TfrmConsultaSilo::formataSaldo(double valor) {
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(valor, 'f', 2);
}

TfrmConsultaSilo::TfrmConsultaSilo(qx::TDM& dm, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmConsultaSilo>()), m_query(dm.AdsConnection1()) {
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Consultar Silo"));
    setProperty("qxTeclasProprias", true);
    m_ui->btnConfirma->setKindPersonalizado(TeBitBtn2::eConfirmar);
    m_ui->btnCancela->setKindPersonalizado(TeBitBtn2::eCancelar);
    // With auto-default off, neither button takes over Enter; Enter is left to the grid, which
    // confirms through confirmou.
    m_ui->btnConfirma->setAutoDefault(false);
    m_ui->btnCancela->setAutoDefault(false);
    m_modelo = new ModeloLista(this);
    m_modelo->setColunas(
        {ColunaLista{"Silo", "SILO", 90}, ColunaLista{"Descrição", "DESCRICAO", 200},
         ColunaLista{"Saldo Atual", "SALDO_ATU", 110}, ColunaLista{"Saldo Estimado", "ESTIMADO", 110},
         ColunaLista{"Carregamentos", "QTDE_FILA", 95}, ColunaLista{"Reservado", "RESERV", 90}});
    // Empty cells stay empty instead of showing "0,00". A cell holding "45000" shows "45.000,00".
    auto dinheiro = [](const QString& t) { return t.isEmpty() ? t : formataSaldo(t.toDouble()); };
    m_modelo->setFormato(2, dinheiro);
    m_modelo->setFormato(3, dinheiro);
    // Rows are grouped by NOME_FORNO and then BOX. SALDO_ATU and formataSaldo are handed over for
    // the figure on the group lines.
    m_modelo->setGrupos({{"NOME_FORNO", "Forno"}, {"BOX", "Box"}}, QStringLiteral("SALDO_ATU"),
                        &formataSaldo);
    // Any row whose RESERV has text gets the red/white style. nullopt leaves every other row with
    // the grid's default look.
    m_modelo->estiloLinha = [](const ModeloLista& m, int linha) -> std::optional<qx::EstiloLinha> {
        if (m.valorFonte(linha, QStringLiteral("RESERV")).isEmpty()) return std::nullopt;
        return qx::EstiloLinha{Qt::red, Qt::white, true};
    };
    m_ui->grd1->setModelo(m_modelo);
    m_ui->grd1->setFiltroVisivel(false);
    m_ui->grd1->setTextoVazio(QStringLiteral("Nenhum Registro"));
    // The spans are reapplied on every reset, so each group line covers all columns whenever the
    // rows are rebuilt.
    connect(m_modelo, &QAbstractItemModel::modelReset, this, [this] {
        for (int r = 0; r < m_modelo->rowCount(); ++r)
            if (m_modelo->linhaDeGrupo(r)) m_ui->grd1->setSpan(r, 0, 1, m_modelo->columnCount());
    });
    connect(m_ui->grd1, &qx::TListaGrid::confirmou, this, &TfrmConsultaSilo::escolhe);
    connect(m_ui->btnConfirma, &QPushButton::clicked, this, &TfrmConsultaSilo::escolhe);
    connect(m_ui->btnCancela, &QPushButton::clicked, this, &TfrmConsultaSilo::cancela);
    auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
    f11->setContext(Qt::WindowShortcut);
    connect(f11, &QShortcut::activated, this, &TfrmConsultaSilo::escolhe);
    m_query.setForwardOnly(true);
    // The forward-only query is read once. If prepare or exec fails, the engine's error text is
    // shown to the operator.
    if (dm.preparaComando(m_query, "silo.consulta") && m_query.exec())
        m_modelo->carregaConsulta(m_query, ModeloLista::Carga::Completa);
    else
        dm.dialogs().erro(m_query.lastError().text());
    // The first silo (not its group lines) is current.
    for (int r = 0; r < m_modelo->rowCount(); ++r)
        if (!m_modelo->linhaDeGrupo(r)) {
            // break stops at the first silo row, so only that row becomes current.
            m_ui->grd1->vaiParaLinha(r);
            break;
        }
}

TfrmConsultaSilo::~TfrmConsultaSilo() = default;

qx::TListaGrid* TfrmConsultaSilo::grade() const { return m_ui->grd1; }

void TfrmConsultaSilo::escolhe() {
    // linhaFonte maps the grid row, which may be sorted or grouped, to the model's source row.
    const int linha = m_modelo->linhaFonte(m_ui->grd1->linhaAtual());
    if (linha < 0) return;  // a group line or no row
    // toInt yields 0 for text that is not a number, the same value that cancela leaves.
    m_codSilo = m_modelo->valorFonte(linha, QStringLiteral("COD_SILO")).toInt();
    m_forno = m_modelo->valorFonte(linha, QStringLiteral("NOME_FORNO"));
    m_box = m_modelo->valorFonte(linha, QStringLiteral("BOX"));
    m_silo = m_modelo->valorFonte(linha, QStringLiteral("SILO"));
    accept();
}

void TfrmConsultaSilo::cancela() {
    // All four fields are cleared, so a cancel after an earlier pick reads as nothing chosen.
    m_codSilo = 0;
    m_forno.clear();
    m_box.clear();
    m_silo.clear();
    reject();
}
