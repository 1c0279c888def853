#pragma once
// TeDBNavegadorCX, the record navigator bar of the record windows: sixteen picture buttons that drive a
// table object of the data module through include, edit, save, cancel and delete, move through it,
// search by code and name, export the list, switch the list's grid mode and close the window; it keeps
// the window's "Cadastro" and "Consulta" tabs and its list in step with the table's state and guards
// the window's close. The decisions are NavegadorTabela's (workflow/); this class is its widget.

#include <QAbstractItemView>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <functional>

#include "data/resultado.h"
#include "ui/tebitbtn2.h"
#include "workflow/navegadortabela.h"

namespace qx {
class DbfTable;
class OperatorDialogs;
}  // namespace qx

class TeDBNavegadorCX : public QWidget {
    Q_OBJECT
public:
    enum Botao {
        bIncluir,
        bAlterar,
        bGravar,
        bExcluir,
        bCancelar,
        bPrimeiro,
        bAnterior,
        bProximo,
        bUltimo,
        bAtualizar,
        bCodigo,
        bNome,
        bExportar,
        bGenerica,
        bGridMode,
        bFechar,
        kBotoes
    };
    // A hook of the window; the sender is the button pressed. A before-hook answering false stops the step.
    using TeventoPadrao = std::function<void(QWidget* sender)>;
    using TeventoAntes = std::function<bool(QWidget* sender)>;

    TeDBNavegadorCX(qx::OperatorDialogs& dialogs, QWidget* parent = nullptr);

    // ---- Properties, set by the window before it is shown -------------------------------------
    bool nAcessoPesquisa = false;  // not consulted
    void setDireitos(const qx::DireitosNavegador& d);
    const qx::DireitosNavegador& direitos() const { return m_nav.config.direitos; }
    void setNDbEditNome(QWidget* editor, const QString& campo);
    void setNDbEditCodigo(QWidget* editor, const QString& campo);
    void setNDbCodigoTipo(qx::TeDBTipoCampo tipo) { m_nav.config.tipo = tipo; }
    void setNDbCodigoEdita(bool edita) { m_nav.config.codigoEdita = edita; }
    void setNDbGridConsulta(QAbstractItemView* grid) { m_grid = grid; }
    void setNTabSheetCadastro(QWidget* tab) { m_abaCadastro = tab; }
    void setNTabSheetConsulta(QWidget* tab) { m_abaConsulta = tab; }
    void setNPageControl(QTabWidget* paginas) { m_paginas = paginas; }
    bool nReaproveitaRegistro = false;  // no effect on the tables of this system
    void setDataSource(qx::DbfTable* tabela) { m_nav.setTabela(tabela); }
    qx::DbfTable* dataSource() const { return m_nav.tabela(); }

    TeventoPadrao OnePesquisaCodigo, OnePesquisaNome, OnePesquisaGenerica, OneGridMode;
    TeventoAntes beforeInsert, beforeDelete, beforePost, BeforeEdit;
    TeventoPadrao afterInsert, afterDelete, afterPost, afterEdit, AfterCancel, AfterChange;
    // Runs under the table's append lock just before the write: checks against other stations' rows.
    std::function<bool()> verificaGravacao;
    // Writes the list to a file (.xls/.xlsx, .html, .xml, .txt) for "Exportar"; set with the list grid.
    std::function<qx::Sucesso(const QString& arquivo)> exportador;
    // The file chosen in the save dialog (tests replace the dialog).
    std::function<QString()> escolheArquivo;
    // Opens the written file with the program the system associates with it (tests replace it).
    std::function<void(const QString& arquivo)> abreArquivo;
    // The grid mode of the list: on demand (true) or every row held with its filter row (false).
    std::function<bool()> gridEmModoGrade;
    std::function<void(bool)> defineModoGrade;

    // ---- State ---------------------------------------------------------------------------------
    TeBitBtn2* botao(Botao b) const { return m_botoes[b]; }
    qx::NavegadorTabela& navegador() { return m_nav; }
    bool editando() const { return m_nav.editando(); }
    // The buttons, tabs and list again from the table's state.
    void atualizaBotoes();
    // The close guard: true when the window may close.
    bool podeFechar();
    // Runs once when the bar is first shown; the windows that drive it before showing call it themselves.
    void inicia();

    // ---- Operations, as the buttons run them ------------------------------------------------------
    void incluir();
    void alterar();
    void gravar();
    void excluir();
    void cancelar();
    void primeiro();
    void anterior();
    void proximo();
    void ultimo();
    void atualizar();
    void pesquisaCodigo();
    void pesquisaNome();
    void pesquisaGenerica();
    void modoGrade();
    void exportar();
    void fechar();

signals:
    // After every operation: the window shows the current record in its editors.
    void registroMudou();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void criaBotoes();
    void posicionaBotoes();
    void ligaGanchos();
    void mostraCadastro();
    void habilitaGrid(bool on);
    void focaSeHabilitado(QWidget* w);
    QString arquivoExportacao();

    qx::OperatorDialogs& m_dialogs;
    qx::NavegadorTabela m_nav;
    std::array<TeBitBtn2*, kBotoes> m_botoes{};
    QPointer<QWidget> m_editNome, m_editCodigo, m_abaCadastro, m_abaConsulta;
    QPointer<QAbstractItemView> m_grid;
    QPointer<QTabWidget> m_paginas;
    QWidget* m_remetente = nullptr;  // the button of the running operation
    bool m_iniciado = false;
    bool m_fechando = false;
};
