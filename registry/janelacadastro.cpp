/*
 * Builds a record window from a DbfTable, a navigator bar and a list grid. The constructor creates
 * the two tabs and hands them and the table to the bar. It also plugs lambdas into the bar for
 * export, grid mode and reloading after a save or delete. When the bar reports a record move
 * (registroMudou), the bound editors are refreshed and the grid goes to the matching row; a row
 * picked in the grid moves the table through the bar. m_sincronizando marks the row changes the
 * window makes itself, so gridMudouLinha ignores them and the two directions do not feed each
 * other.
 */
#include "registry/janelacadastro.h"

#include <QComboBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/dbftable.h"
#include "data/tdm.h"

using qx::ModeloLista;
using qx::TListaGrid;

namespace {

// Returns the xBase type letter of a field, matched by name without regard to case. It falls back
// to 'C' when the table has no engine or no such field, so the field is then shown as plain text.
char tipoCampo(qx::DbfTable& t, const QString& campo) {
    xbase::Table* e = t.engine();
    if (!e) return 'C';
    for (const auto& f : e->fields())
        if (campo.compare(QLatin1String(f.name.c_str()), Qt::CaseInsensitive) == 0) return f.type;
    return 'C';
}

}  // namespace

JanelaCadastro::JanelaCadastro(qx::TDM& dm, qx::DbfTable& tabela, const char* comandoLista,
                               const QList<qx::ColunaLista>& colunas, QWidget* parent)
    : QDialog(parent),
      m_dm(dm),
      m_tabela(tabela),
      m_comandoLista(comandoLista),
      m_lista(dm.AdsConnection1()) {
    setModal(true);
    // With delete-on-close off, closing only hides the dialog, so the object and its bindings
    // survive to be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_nav = new TeDBNavegadorCX(dm.dialogs(), this);
    v->addWidget(m_nav);
    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("pgcPrincipal"));
    v->addWidget(m_paginas, 1);
    m_abaCadastro = new QWidget;
    m_abaCadastro->setObjectName(QStringLiteral("tsCadastro"));
    auto* vc = new QVBoxLayout(m_abaCadastro);
    m_grade = new QGridLayout;
    vc->addLayout(m_grade);
    vc->addStretch(1);
    m_abaConsulta = new QWidget;
    m_abaConsulta->setObjectName(QStringLiteral("tsConsulta"));
    auto* vl = new QVBoxLayout(m_abaConsulta);
    m_grid = new TListaGrid(m_abaConsulta);
    m_grid->setObjectName(QStringLiteral("grd1"));
    vl->addWidget(m_grid);
    m_paginas->addTab(m_abaCadastro, QStringLiteral("Cadastro"));
    m_paginas->addTab(m_abaConsulta, QStringLiteral("Consulta"));
    m_modelo = new ModeloLista(this);
    m_modelo->setColunas(colunas);
    m_grid->setModelo(m_modelo);
    // The list starts in the model's current load mode with its filter row hidden.
    m_grid->setFiltroVisivel(false);

    m_nav->setDataSource(&tabela);
    m_nav->setNDbGridConsulta(m_grid);
    m_nav->setNTabSheetCadastro(m_abaCadastro);
    m_nav->setNTabSheetConsulta(m_abaConsulta);
    m_nav->setNPageControl(m_paginas);
    m_nav->exportador = [this](const QString& arquivo) { return m_grid->exporta(arquivo); };
    m_nav->gridEmModoGrade = [this] { return m_modelo->carga() == ModeloLista::Carga::Paginada; };
    // Grid mode means paginated loading; switching to it hides the filter row, and full loading
    // shows it again.
    m_nav->defineModoGrade = [this](bool grade) {
        m_modelo->setCarga(grade ? ModeloLista::Carga::Paginada : ModeloLista::Carga::Completa);
        m_grid->setFiltroVisivel(!grade);
    };
    // Both hooks share one lambda: after a save or a delete, the list is queried again.
    m_nav->afterPost = m_nav->afterDelete = [this](QWidget*) { recarregaLista(); };
    // The editors are refreshed first, then the grid row is moved; sincronizaGrid keeps the row
    // change from moving the table back.
    connect(m_nav, &TeDBNavegadorCX::registroMudou, this, [this] {
        mostraRegistro();
        sincronizaGrid();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &JanelaCadastro::gridMudouLinha);
    // The first load runs in the constructor, so the list already holds rows when the window is
    // first shown.
    recarregaLista();
}

void JanelaCadastro::recarregaLista() {
    m_sincronizando = true;  // the list's reset must not move the table
    // A failed prepare or exec empties the list instead of keeping stale rows; the current load
    // mode is kept across reloads.
    if (m_dm.preparaComando(m_lista, m_comandoLista) && m_lista.exec())
        m_modelo->carregaConsulta(m_lista, m_modelo->carga());
    else
        m_modelo->limpa();
    m_sincronizando = false;
    // The grid is moved to the table's record only after the flag is cleared, so that move is
    // guarded by sincronizaGrid itself.
    sincronizaGrid();
}

void JanelaCadastro::reject() {
    // Esc and the close button both come here; the dialog stays open whenever the bar's podeFechar
    // returns false.
    if (m_nav->podeFechar()) QDialog::reject();
}

void JanelaCadastro::liga(QLineEdit* editor, const QString& campo) { m_ligacoes.push_back({editor, campo}); }
void JanelaCadastro::liga(QComboBox* editor, const QString& campo) { m_ligacoes.push_back({editor, campo}); }

void JanelaCadastro::mostraRegistro() {
    const bool editando = m_nav->editando();
    for (const Ligacao& l : std::as_const(m_ligacoes)) {
        // Each binding reads its field as text and then reformats it by field type. Dates become
        // dd/MM/yyyy, or empty when invalid. A non-blank numeric field is truncated to a whole
        // number, so 12.7 shows as 12.
        QString valor = m_tabela.text(l.campo);
        const char tipo = tipoCampo(m_tabela, l.campo);
        if (tipo == 'D') {
            const QDate d = m_tabela.date(l.campo);
            valor = d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        } else if (tipo == 'N' && !valor.trimmed().isEmpty()) {
            // Weights and counts are shown without decimals.
            valor = QString::number(qlonglong(m_tabela.number(l.campo)));
        }
        if (auto* e = qobject_cast<QLineEdit*>(l.editor)) {
            e->setText(valor);
            // Editors are read-only outside edit or insert, so typing cannot change a record that
            // is not being edited.
            e->setReadOnly(!editando);
        } else if (auto* c = qobject_cast<QComboBox*>(l.editor)) {
            // The value is matched by item data first, then by the shown text; when neither
            // matches, index -1 leaves the combo with no selection.
            int i = c->findData(valor.trimmed());
            if (i < 0) i = c->findText(valor.trimmed());
            c->setCurrentIndex(i);
            c->setEnabled(editando);
        }
    }
}

void JanelaCadastro::gravaEditores() {
    // Writes each bound editor's value as text into the current record, the reverse of
    // mostraRegistro. A combo with no selection writes an empty value; otherwise it writes its
    // item data, or its text when the item has no data. The result of setText is not checked.
    for (const Ligacao& l : std::as_const(m_ligacoes)) {
        QString valor;
        if (auto* e = qobject_cast<QLineEdit*>(l.editor)) {
            valor = e->text();
            if (valor.trimmed() == QLatin1String("/  /")) valor.clear();  // an empty date mask
        } else if (auto* c = qobject_cast<QComboBox*>(l.editor)) {
            const QVariant d = c->currentData();
            valor = c->currentIndex() < 0 ? QString() : d.isValid() ? d.toString() : c->currentText();
        }
        (void)m_tabela.setText(l.campo, valor);
    }
}

QLabel* JanelaCadastro::rotulo(QGridLayout* g, int linha, int coluna, const QString& texto, QWidget* editor,
                               int vao) {
    auto* l = new QLabel(texto);
    // The buddy lets the label's mnemonic give focus to the editor; the editor spans vao columns
    // to the right of its label.
    l->setBuddy(editor);
    g->addWidget(l, linha, coluna);
    g->addWidget(editor, linha, coluna + 1, 1, vao);
    return l;
}

// The list's row of the table's record, when the list has read it. Searched from the end: the list is in
// the table's order, and the records just saved and the one the window opens on are the last ones.
void JanelaCadastro::sincronizaGrid() {
    // Rows are matched through the REGISTRO source column; without that column the grid never
    // follows the table.
    const int campo = int(m_modelo->camposFonte().indexOf(QStringLiteral("REGISTRO")));
    if (campo < 0) return;
    const QString registro = QString::number(m_tabela.recNo());
    const QString& nome = m_modelo->camposFonte().at(campo);
    const int atual = m_grid->linhaAtual();
    // Nothing is done when the current row already shows the record, which also avoids the scan.
    if (atual >= 0 && m_modelo->valor(atual, nome) == registro) return;
    for (int linha = m_modelo->rowCount() - 1; linha >= 0; --linha) {
        if (m_modelo->valor(linha, nome) != registro) continue;
        // The flag keeps gridMudouLinha from moving the table back while the row changes.
        m_sincronizando = true;
        m_grid->vaiParaLinha(linha);
        m_sincronizando = false;
        return;
    }
}

void JanelaCadastro::gridMudouLinha() {
    // Rows moved by the window itself are ignored, and so is any row change during an edit, so the
    // table's record is not moved while it is being edited.
    if (m_sincronizando || m_nav->editando()) return;
    const int linha = m_grid->linhaAtual();
    if (linha < 0) return;
    // The row's REGISTRO text becomes a record number, 0 when it is not a number. The buttons and
    // editors are refreshed only when vaiPara succeeds.
    if (m_nav->navegador().vaiPara(m_modelo->valor(linha, QStringLiteral("REGISTRO")).toUInt())) {
        m_nav->atualizaBotoes();
        mostraRegistro();
    }
}
