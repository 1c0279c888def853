#pragma once
// The record navigator bar's work on a table object of the data module, without widgets: include with
// the generated code, edit under the record lock with the timed retry question, save (the generated
// code taken again under the table's append lock, so that two stations never save the same code),
// cancel, delete with its confirmation, the moves with the data set's beginning and end, the code and
// name searches and the close guard. The operator is reached through the dialog seam; the window's
// checks and reactions come in through the hooks (a before-hook that answers false stops the step).

#include <QString>
#include <functional>

#include "data/resultado.h"
#include "workflow/regrasnavegador.h"

namespace qx {

class DbfTable;
class OperatorDialogs;

class NavegadorTabela {
public:
    enum class Estado { Navegando, Incluindo, Alterando };
    struct Config {
        QString campoCodigo, campoNome;
        TeDBTipoCampo tipo = TeDBTipoCampo::nDbInteger;
        bool codigoEdita = false;
        DireitosNavegador direitos;
    };
    struct Ganchos {
        std::function<bool()> beforeInsert, beforeEdit, beforePost, beforeDelete;
        // Runs under the table's append lock just before the write (checks against other stations' rows).
        std::function<bool()> verificaGravacao;
        std::function<void()> afterInsert, afterEdit, afterPost, afterDelete, afterCancel, afterChange;
    };

    explicit NavegadorTabela(OperatorDialogs& dialogs) : m_dialogs(dialogs) {}

    // Null: no data source (every button disabled).
    void setTabela(DbfTable* tabela);
    DbfTable* tabela() const { return m_tabela; }
    Config config;
    Ganchos ganchos;

    Estado estado() const { return m_estado; }
    bool editando() const { return m_estado != Estado::Navegando; }
    SituacaoDados situacao() const;
    BotoesNavegador botoes() const { return estadoBotoes(situacao(), config.direitos); }

    // Opens the table when needed and moves to its last record.
    Sucesso abre();
    bool incluir();
    bool alterar();
    bool gravar();
    void cancelar();
    bool excluir();
    void primeiro();
    void anterior();
    void proximo();
    void ultimo();
    void atualizar();
    // Moves to a record number (a row picked in the list); false when the table does not show it.
    bool vaiPara(uint32_t registro);
    // Positions on the record whose code (nome: name beginning) matches; false after the message.
    bool pesquisaCodigo(const QString& digitado);
    bool pesquisaNome(const QString& digitado);
    // The input-box searches of the bar (title and prompt as the bar shows them).
    bool perguntaCodigo();
    bool perguntaNome();
    // Close guard: true when the window may close (changes cancelled after "Sim").
    bool podeFechar();

    // The code the last include proposed (the save may take a later one).
    const QString& codigoProposto() const { return m_codigoProposto; }

private:
    bool codigoGerado() const;
    QString codigoAposUltimo();
    bool travaComPergunta(const std::function<bool()>& tenta);
    void marcaPosicao(bool inicio, bool fim);
    void posicaoAposGravar();
    void mudou();

    OperatorDialogs& m_dialogs;
    DbfTable* m_tabela = nullptr;
    Estado m_estado = Estado::Navegando;
    bool m_inicio = true, m_fim = true;
    bool m_inicioAntes = true, m_fimAntes = true;
    QString m_codigoProposto;
};

}  // namespace qx
