#pragma once
// The search bindings of the code editors. A binding ties a code editor (or a
// pair, initial and final code) to a search profile once, at the window's
// creation: the search button or F8 opens the search and writes the picked
// code; typing is filtered; leaving the editor pads the code and checks it
// against its table (qxUtil). TconfiguraPesquisasDB serves an editor bound to
// a field of a table record, with a read-only description beside it;
// TconfiguraPesquisas serves a plain pair of editors.

#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>

#include "data/qxutil.h"
#include "search/perfispesquisa.h"

class QAction;

namespace qx {
class DbfTable;
}

// A code editor with a search button; F8 presses the button.
class TEditPesquisa : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditPesquisa(QWidget* parent = nullptr);

    QAction* botaoPesquisa() const { return m_botao; }
    // The text the editor had when it took the focus.
    const QString& textoAnterior() const { return m_anterior; }

signals:
    void pesquisaPedida();
    // The focus went to another field of the window.
    void saiu();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QAction* m_botao = nullptr;
    QString m_anterior;
};

// A code editor showing a field of a table record; it can be typed in only
// while the record is inserted or edited, and what is typed goes into the field.
// The window calls atualiza() whenever the record moves or changes state.
class TDBEditPesquisa : public TEditPesquisa {
    Q_OBJECT
public:
    explicit TDBEditPesquisa(QWidget* parent = nullptr);

    void setCampo(qx::DbfTable* tabela, const QString& campo);
    qx::DbfTable* tabela() const { return m_tabela; }
    const QString& campo() const { return m_campo; }
    bool editando() const;
    QString valorCampo() const;
    void atualiza();
    // Writes the value into the field (while editing) and shows it.
    void gravaValor(const QString& valor);

signals:
    void valorMudou();

private:
    qx::DbfTable* m_tabela = nullptr;
    QString m_campo;
};

class TconfiguraPesquisasDB : public QObject {
    Q_OBJECT
public:
    struct Definicao {
        QString tabela, campoChave, rotulo, campoDescricao;
        int largura = 5;
        QChar tipo = u'P';
    };
    // Null (after the construction message) without editor or query; owned by the editor.
    static TconfiguraPesquisasDB* cria(const qx::ContextoPesquisa& ctx, TDBEditPesquisa* editor,
                                       QLineEdit* descricao, QSqlQuery* query, const Definicao& def);
    static TconfiguraPesquisasDB* clientes(const qx::ContextoPesquisa& ctx, TDBEditPesquisa* editor,
                                           QLineEdit* descricao, QSqlQuery* query);
    static TconfiguraPesquisasDB* fornecedores(const qx::ContextoPesquisa& ctx, TDBEditPesquisa* editor,
                                               QLineEdit* descricao, QSqlQuery* query);
    static TconfiguraPesquisasDB* produtos(const qx::ContextoPesquisa& ctx, TDBEditPesquisa* editor,
                                           QLineEdit* descricao, QSqlQuery* query, int tamanho);
    static TconfiguraPesquisasDB* transportadores(const qx::ContextoPesquisa& ctx, TDBEditPesquisa* editor,
                                                  QLineEdit* descricao, QSqlQuery* query);

    const Definicao& definicao() const { return m_def; }
    void btnPesquisaClick();
    void atualizaDescricao();
    bool validaSaida();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    TconfiguraPesquisasDB(const qx::ContextoPesquisa& ctx, TDBEditPesquisa* editor, QLineEdit* descricao,
                          QSqlQuery* query, const Definicao& def);

    qx::ContextoPesquisa m_ctx;
    TDBEditPesquisa* m_editor;
    QPointer<QLineEdit> m_descricao;
    QSqlQuery* m_query;
    Definicao m_def;
};

class TconfiguraPesquisas : public QObject {
    Q_OBJECT
public:
    struct Definicao {
        QString tabela, campoChave, rotulo;
        int largura = 5;
        QChar tipo = u'P';
    };
    // Null (after the construction message) without editor or query; owned by the first editor.
    static TconfiguraPesquisas* cria(const qx::ContextoPesquisa& ctx, TEditPesquisa* inicial,
                                     TEditPesquisa* final, QSqlQuery* query, const Definicao& def);
    static TconfiguraPesquisas* clientes(const qx::ContextoPesquisa& ctx, TEditPesquisa* inicial,
                                         TEditPesquisa* final, QSqlQuery* query);
    static TconfiguraPesquisas* fornecedores(const qx::ContextoPesquisa& ctx, TEditPesquisa* inicial,
                                             TEditPesquisa* final, QSqlQuery* query);
    static TconfiguraPesquisas* produtos(const qx::ContextoPesquisa& ctx, TEditPesquisa* inicial,
                                         TEditPesquisa* final, QSqlQuery* query, int tamanho);

    const Definicao& definicao() const { return m_def; }
    void btnPesquisaClick(TEditPesquisa* editor);
    // Leaving an editor: completion, then the range check. False when refused.
    bool validaSaida(TEditPesquisa* editor);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    TconfiguraPesquisas(const qx::ContextoPesquisa& ctx, TEditPesquisa* inicial, TEditPesquisa* final,
                        QSqlQuery* query, const Definicao& def);
    void liga(TEditPesquisa* editor);

    qx::ContextoPesquisa m_ctx;
    TEditPesquisa* m_inicial;
    QPointer<TEditPesquisa> m_final;
    QString m_textoFinalAusente;  // the pair's final code when there is no second editor
    QSqlQuery* m_query;
    Definicao m_def;
};

namespace qx {
// Key filter of the bindings: true when the key may reach the editor.
bool teclaAceitaPesquisa(const QString& tabela, const QKeyEvent& e, bool parSimples);
}  // namespace qx
