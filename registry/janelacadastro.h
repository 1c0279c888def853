#pragma once
// The shared frame of the record windows (vehicles, loading checklist, species): the record navigator
// bar on top, a "Cadastro" tab with the record's editors and a "Consulta" tab with the list of every
// record. It binds plain editors to fields of the table (shown when the record moves, written before
// the save, typed in only while the record is edited or inserted), loads the list from a statement of
// the catalogue, keeps the list's row and the table's record together, and sends Esc and the close
// button through the bar's close guard.

#include <QDialog>
#include <QSqlQuery>
#include <functional>

#include "search/listagrid.h"
#include "ui/tedbnavegadorcx.h"

class QComboBox;
class QFormLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace qx {
class DbfTable;
class TDM;
}  // namespace qx

class JanelaCadastro : public QDialog {
    Q_OBJECT
public:
    JanelaCadastro(qx::TDM& dm, qx::DbfTable& tabela, const char* comandoLista,
                   const QList<qx::ColunaLista>& colunas, QWidget* parent);

    TeDBNavegadorCX* navegador() const { return m_nav; }
    qx::TListaGrid* grid() const { return m_grid; }
    QTabWidget* paginas() const { return m_paginas; }
    QWidget* abaCadastro() const { return m_abaCadastro; }
    QWidget* abaConsulta() const { return m_abaConsulta; }
    qx::DbfTable& tabela() const { return m_tabela; }
    qx::TDM& dm() const { return m_dm; }

    // The list again from the table (after a save or delete).
    void recarregaLista();

    void reject() override;

protected:
    // Editors bound to fields. A combo box holds its values as item data (text when there is none).
    void liga(QLineEdit* editor, const QString& campo);
    void liga(QComboBox* editor, const QString& campo);
    // The editors from the current record / into the record being edited.
    virtual void mostraRegistro();
    void gravaEditores();
    // An editor with its label in the record tab's grid.
    QLabel* rotulo(QGridLayout* g, int linha, int coluna, const QString& texto, QWidget* editor, int vao = 1);
    QGridLayout* gradeCadastro() const { return m_grade; }

private:
    struct Ligacao {
        QWidget* editor;
        QString campo;
    };
    void sincronizaGrid();
    void gridMudouLinha();

    qx::TDM& m_dm;
    qx::DbfTable& m_tabela;
    const char* m_comandoLista;
    TeDBNavegadorCX* m_nav = nullptr;
    QTabWidget* m_paginas = nullptr;
    QWidget *m_abaCadastro = nullptr, *m_abaConsulta = nullptr;
    QGridLayout* m_grade = nullptr;
    qx::TListaGrid* m_grid = nullptr;
    qx::ModeloLista* m_modelo = nullptr;
    QSqlQuery m_lista;
    QList<Ligacao> m_ligacoes;
    bool m_sincronizando = false;
};
