#pragma once
// TfrmPesquisaGeral, the general search window: one modal list of clients,
// suppliers, products or carriers, narrowed by its filter row, from which the
// operator picks a row; the key of that row comes back as text.

#include <QDialog>
#include <QSqlQuery>
#include <memory>
#include <optional>

#include "search/perfispesquisa.h"

namespace Ui {
class TfrmPesquisaGeral;
}

namespace qx {
class TListaGrid;
}

class QCheckBox;

class TfrmPesquisaGeral : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPesquisaGeral(QWidget* parent = nullptr);
    ~TfrmPesquisaGeral() override;

    // Filter option, caption, key fields, columns and the focused column of a profile.
    void aplicaPerfil(const qx::PerfilPesquisa& perfil, const QString& filtroGrid);
    // Loading: prepared shows the query as the caller opened it; otherwise the
    // profile's statement (with the filter) is run on it. A failure carries the engine's text.
    qx::Sucesso carrega(QSqlQuery& query, bool preparada, const QString& filtro);

    bool confirmado() const { return m_confirmado; }
    // The key fields' values of the current row joined by "-"; "" unless confirmed.
    QString resultado() const;
    qx::LinhaEscolhida linhaAtual() const;
    // Puts the caller's query on the picked row when it can go back (not forward-only).
    void posicionaConsulta();

    QString chaves() const { return m_chaves; }
    QString tabela() const { return m_tabela; }
    qx::TListaGrid* grade() const;
    qx::ModeloLista* modelo() const { return m_modelo; }
    QCheckBox* opcaoFiltro() const;

    void confirma();
    void inverteOpcaoFiltro();  // F2

    // The rule of the result: the values joined by "-".
    static QString compoeResultado(const QStringList& valores);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void opcaoMudou(bool marcada);
    // The row confirmed (kept at the confirmation, so nothing that runs after it moves it), or the current
    // one.
    int linhaEscolhida() const;

    std::unique_ptr<Ui::TfrmPesquisaGeral> m_ui;
    qx::ModeloLista* m_modelo = nullptr;
    QSqlQuery* m_query = nullptr;
    std::optional<qx::PerfilPesquisa> m_perfil;
    QString m_tabela, m_chaves;
    int m_colunaFoco = 0;
    bool m_confirmado = false;
    int m_linhaConfirmada = -1;
};
