/*
 * Ties code editors to search profiles. TEditPesquisa adds the search button, the F8 shortcut, the
 * text held on entry and a saiu signal that fires only when the focus really leaves.
 * TDBEditPesquisa mirrors a table field and writes typed text into that field while the record is
 * being edited. Each binding object is a child of its editor and filters the editor's keys through
 * teclaAceitaPesquisa. On pesquisaPedida it runs evtBtnPesquisa and writes back the picked code,
 * and on saiu it queues validaSaida for the next event-loop pass. The DB binding also keeps the
 * read-only description in step through valorMudou.
 */
#include "search/configurapesquisas.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSqlError>
#include <QStyle>
#include <QTimer>

#include "data/dbftable.h"
#include "data/seams/operatordialogs.h"
#include "data/sql/builders.hpp"

using namespace qx;

namespace {

// What qxUtil's validations see of an editor; a missing second editor keeps its text here.
class AdaptadorEditor : public qxUtil::EditorCodigo {
public:
    // Lets the qxUtil validators read and write a line edit, or a caller-owned string when there
    // is no editor. With neither, reads give an empty string and writes are dropped.
    AdaptadorEditor(QLineEdit* editor, QString* ausente = nullptr) : m_editor(editor), m_ausente(ausente) {}
    QString texto() const override {
        return m_editor ? m_editor->text() : (m_ausente ? *m_ausente : QString());
    }
    void setTexto(const QString& t) override {
        if (m_editor)
            m_editor->setText(t);
        else if (m_ausente)
            *m_ausente = t;
    }
    // Only a TEditPesquisa records its text on entry. For a plain QLineEdit the current text
    // stands in for it.
    QString textoAnterior() const override {
        auto* e = qobject_cast<TEditPesquisa*>(m_editor);
        return e ? e->textoAnterior() : texto();
    }
    void focaEditor() override {
        if (m_editor) m_editor->setFocus(Qt::OtherFocusReason);
    }

private:
    QLineEdit* m_editor;
    QString* m_ausente;
};

bool saidaConta(const QFocusEvent* e) {
    // A popup, a menu or another window taking the focus is not leaving the field.
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason &&
           e->reason() != Qt::MenuBarFocusReason;
}

// Keys that move or edit instead of typing. Some platforms give them a text (X11: Tab "\t",
// Delete "\x7f"), which must not make the filter take them for typed characters.
bool teclaQueNaoDigita(const QKeyEvent& e) {
    switch (e.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        case Qt::Key_Delete:
            return !e.matches(QKeySequence::Cut);  // Shift+Delete cuts: the clipboard rule below
        default:
            return false;
    }
}

}  // namespace

// ---- Key filter -------------------------------------------------------------------

bool qx::teclaAceitaPesquisa(const QString& tabela, const QKeyEvent& e, bool parSimples) {
    // The checks run in order and the first that applies decides. A printable character that
    // reaches the end is judged by the table's own rule.
    if (teclaQueNaoDigita(e)) return true;
    const QString texto = e.text();
    if (texto.isEmpty()) return true;  // keys that type nothing (F8, ...) are not filtered
    const QChar c = texto.at(0);
    // Carriage return, line feed, Escape and Backspace keep their editing meaning whatever the
    // table.
    if (c == u'\r' || c == u'\n' || c == QChar(0x1B) || c == QChar(0x08)) return true;
    // Only the pair binding passes true. In the DB binding, clipboard shortcuts get no exemption
    // and go through the rules below.
    if (parSimples &&
        (e.matches(QKeySequence::Copy) || e.matches(QKeySequence::Paste) || e.matches(QKeySequence::Cut)))
        return true;
    // The product table takes any character: " item " trims and upper-cases to "ITEM", so even
    // non-printable text passes.
    if (tabela.trimmed().toUpper() == QLatin1String("ITEM")) return true;
    if (!c.isPrint()) return false;
    return qxUtil::caractereAceito(tabela, c);
}

// ---- TEditPesquisa ----------------------------------------------------------------

TEditPesquisa::TEditPesquisa(QWidget* parent) : QLineEdit(parent) {
    // The button is a trailing action inside the line edit. Its triggered signal is re-emitted as
    // pesquisaPedida, so a click and F8 take the same path to the bindings.
    m_botao =
        addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    m_botao->setToolTip(QStringLiteral("Pesquisar (F8)"));
    connect(m_botao, &QAction::triggered, this, &TEditPesquisa::pesquisaPedida);
}

void TEditPesquisa::focusInEvent(QFocusEvent* e) {
    // Captured before the base handler runs, so textoAnterior holds the value the editor had when
    // entered; AdaptadorEditor hands it to the validators.
    m_anterior = text();
    QLineEdit::focusInEvent(e);
}

void TEditPesquisa::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (saidaConta(e)) emit saiu();
}

void TEditPesquisa::keyPressEvent(QKeyEvent* e) {
    // F8 opens the search only while the button is enabled. Otherwise the key goes to QLineEdit
    // like any other.
    if (e->key() == Qt::Key_F8 && m_botao->isEnabled()) {
        m_botao->trigger();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// ---- TDBEditPesquisa --------------------------------------------------------------

TDBEditPesquisa::TDBEditPesquisa(QWidget* parent) : TEditPesquisa(parent) {
    // textEdited fires for the user's typing but not for setText, so values loaded by atualiza or
    // gravaValor are not written back into the field. Typed text reaches the field only while the
    // record is being edited.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (editando()) (void)m_tabela->setText(m_campo, t);
        emit valorMudou();
    });
}

void TDBEditPesquisa::setCampo(DbfTable* tabela, const QString& campo) {
    m_tabela = tabela;
    m_campo = campo;
    atualiza();
}

bool TDBEditPesquisa::editando() const {
    return m_tabela && m_tabela->engine() && m_tabela->engine()->editing();
}

QString TDBEditPesquisa::valorCampo() const { return m_tabela ? m_tabela->text(m_campo) : QString(); }

void TDBEditPesquisa::atualiza() {
    setReadOnly(!editando());
    const QString v = valorCampo();
    // The text is set only when the value differs, since setText moves the cursor to the end and
    // clears the undo history. valorMudou is emitted either way.
    if (v != text()) setText(v);
    emit valorMudou();
}

void TDBEditPesquisa::gravaValor(const QString& valor) {
    // Out of edit mode nothing is written, and the editor then shows the field's current value
    // instead of the passed one.
    if (editando()) (void)m_tabela->setText(m_campo, valor);
    setText(valorCampo());
    emit valorMudou();
}

// ---- TconfiguraPesquisasDB --------------------------------------------------------

TconfiguraPesquisasDB* TconfiguraPesquisasDB::cria(const ContextoPesquisa& ctx, TDBEditPesquisa* editor,
                                                   QLineEdit* descricao, QSqlQuery* query,
                                                   const Definicao& def) {
    if (!editor || !query) {
        if (ctx.dialogs) ctx.dialogs->informacao(qxUtil::kMsgConstrucaoDB);
        return nullptr;
    }
    return new TconfiguraPesquisasDB(ctx, editor, descricao, query, def);
}

TconfiguraPesquisasDB* TconfiguraPesquisasDB::clientes(const ContextoPesquisa& ctx, TDBEditPesquisa* editor,
                                                       QLineEdit* descricao, QSqlQuery* query) {
    // Key and label carry surrounding blanks, and the key is trimmed where it is used. The width
    // is 5 in the fixed profiles; produtos takes it from the caller.
    return cria(ctx, editor, descricao, query,
                {"CLIENTES", " CODIGO_CLI ", " Cliente ", "NOME_CLI", 5, u'P'});
}
TconfiguraPesquisasDB* TconfiguraPesquisasDB::fornecedores(const ContextoPesquisa& ctx,
                                                           TDBEditPesquisa* editor, QLineEdit* descricao,
                                                           QSqlQuery* query) {
    return cria(ctx, editor, descricao, query,
                {"FORNECED", " CODIGO_FOR ", " Fornecedores ", "NOME_FOR", 5, u'P'});
}
TconfiguraPesquisasDB* TconfiguraPesquisasDB::produtos(const ContextoPesquisa& ctx, TDBEditPesquisa* editor,
                                                       QLineEdit* descricao, QSqlQuery* query, int tamanho) {
    return cria(ctx, editor, descricao, query,
                {"ITEM", " CODITEM ", " PRODUTO ", "DESCRICAO", tamanho, u'P'});
}
TconfiguraPesquisasDB* TconfiguraPesquisasDB::transportadores(const ContextoPesquisa& ctx,
                                                              TDBEditPesquisa* editor, QLineEdit* descricao,
                                                              QSqlQuery* query) {
    return cria(ctx, editor, descricao, query,
                {"SIESTTRA", " CODIGO_TRA ", " Transportador ", "NOME_TRA", 5, u'Z'});
}

TconfiguraPesquisasDB::TconfiguraPesquisasDB(const ContextoPesquisa& ctx, TDBEditPesquisa* editor,
                                             QLineEdit* descricao, QSqlQuery* query, const Definicao& def)
    : QObject(editor), m_ctx(ctx), m_editor(editor), m_descricao(descricao), m_query(query), m_def(def) {
    // The description becomes display-only: cleared, read-only, never focused and shaded silver.
    if (m_descricao) {
        m_descricao->clear();
        m_descricao->setReadOnly(true);
        m_descricao->setFocusPolicy(Qt::NoFocus);
        QPalette p = m_descricao->palette();
        p.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));  // silver
        m_descricao->setPalette(p);
    }
    editor->installEventFilter(this);
    connect(editor, &TEditPesquisa::pesquisaPedida, this, &TconfiguraPesquisasDB::btnPesquisaClick);
    connect(editor, &TDBEditPesquisa::valorMudou, this, &TconfiguraPesquisasDB::atualizaDescricao);
    // A zero-delay timer defers validation to the event loop, so it runs after the focus change
    // has finished instead of inside the focus-out handler.
    connect(editor, &TEditPesquisa::saiu, this,
            [this] { QTimer::singleShot(0, this, [this] { validaSaida(); }); });
    atualizaDescricao();
}

void TconfiguraPesquisasDB::btnPesquisaClick() {
    if (!m_editor->editando()) return;
    const QString codigo = evtBtnPesquisa(m_ctx, m_def.tabela, QString(), *m_query);
    // An empty result counts as no pick and leaves the field unchanged. A picked code goes through
    // gravaValor, whose valorMudou refreshes the description.
    if (!codigo.isEmpty()) m_editor->gravaValor(codigo);
}

void TconfiguraPesquisasDB::atualizaDescricao() {
    if (!m_descricao) return;
    if (m_editor->text().isEmpty()) {
        m_descricao->clear();
        return;
    }
    // Without a description column there is nothing to look up. The message repeats on every
    // refresh, and the old description stays.
    if (m_def.campoDescricao.trimmed().isEmpty()) {
        if (m_ctx.dialogs)
            m_ctx.dialogs->informacao(
                QStringLiteral("Campo da Descrição não informado entre em contato com o desenvolvedor!"));
        return;
    }
    const QString tabela = m_def.tabela.trimmed(), chave = m_def.campoChave.trimmed(),
                  descricao = m_def.campoDescricao.trimmed();
    // A fresh forward-only query on the context's connection, separate from the search query
    // m_query.
    QSqlQuery q(m_ctx.db);
    q.setForwardOnly(true);
    QString erro;
    const auto comando =
        sql::montaDescricaoCodigo(tabela.toStdString(), chave.toStdString(), descricao.toStdString());
    // An empty result from the builder means it rejected a name, and this is reported with the
    // table and key.
    if (!comando) {
        erro = QStringLiteral("Tabela ou campo inválido: %1.%2").arg(tabela, chave);
    } else if (!q.prepare(QString::fromStdString(comando->sql))) {
        erro = q.lastError().text();
    } else {
        // When the editor is tied to a table, the stored field value is bound; otherwise the
        // editor's text is bound.
        q.bindValue(QStringLiteral(":CODIGO"),
                    m_editor->tabela() ? m_editor->valorCampo() : m_editor->text());
        if (!q.exec()) erro = q.lastError().text();
    }
    // A failure in building, preparing or running the query shows one error naming the data
    // directory and leaves the description unchanged.
    if (!erro.isEmpty()) {
        if (m_ctx.dialogs)
            m_ctx.dialogs->erro(
                QStringLiteral("Erro ao Mostrar os dados do detalhe \r\rDiretório BD : \"%1\"\r%2")
                    .arg(m_ctx.diretorioDados, erro));
        return;
    }
    // The first column of the first row is the description. A code with no matching row clears it.
    m_descricao->setText(q.next() ? q.value(0).toString() : QString());
}

bool TconfiguraPesquisasDB::validaSaida() {
    // With no table to check against, or no dialogs to report through, leaving is accepted.
    if (!m_editor->tabela() || !m_ctx.dialogs) return true;
    qxUtil::ValidadorCodigo v(*m_ctx.dialogs, m_ctx.db,
                              {m_def.tabela, m_def.campoChave.trimmed(), m_def.largura, m_def.tipo});
    AdaptadorEditor ed(m_editor);
    const bool ok = v.validaRegistro(ed, *m_editor->tabela(), m_editor->campo());
    // Emitted whatever the result, so the description is queried again for whatever text the
    // validator left.
    emit m_editor->valorMudou();
    return ok;
}

bool TconfiguraPesquisasDB::eventFilter(QObject* obj, QEvent* e) {
    // A refused key is consumed here before the editor sees it.
    if (obj == m_editor && e->type() == QEvent::KeyPress)
        return !teclaAceitaPesquisa(m_def.tabela, *static_cast<QKeyEvent*>(e), false);
    return QObject::eventFilter(obj, e);
}

// ---- TconfiguraPesquisas ----------------------------------------------------------

TconfiguraPesquisas* TconfiguraPesquisas::cria(const ContextoPesquisa& ctx, TEditPesquisa* inicial,
                                               TEditPesquisa* final, QSqlQuery* query, const Definicao& def) {
    // The first editor and the query are required. The final editor may be null, and then the
    // final code lives in m_textoFinalAusente.
    if (!inicial || !query) {
        if (ctx.dialogs) ctx.dialogs->informacao(qxUtil::kMsgConstrucaoPar);
        return nullptr;
    }
    return new TconfiguraPesquisas(ctx, inicial, final, query, def);
}

TconfiguraPesquisas* TconfiguraPesquisas::clientes(const ContextoPesquisa& ctx, TEditPesquisa* inicial,
                                                   TEditPesquisa* final, QSqlQuery* query) {
    return cria(ctx, inicial, final, query, {"CLIENTES", " CODIGO_CLI ", " Cliente ", 5, u'P'});
}
TconfiguraPesquisas* TconfiguraPesquisas::fornecedores(const ContextoPesquisa& ctx, TEditPesquisa* inicial,
                                                       TEditPesquisa* final, QSqlQuery* query) {
    return cria(ctx, inicial, final, query, {"FORNECED", " CODIGO_FOR ", " Fornecedores ", 5, u'P'});
}
TconfiguraPesquisas* TconfiguraPesquisas::produtos(const ContextoPesquisa& ctx, TEditPesquisa* inicial,
                                                   TEditPesquisa* final, QSqlQuery* query, int tamanho) {
    return cria(ctx, inicial, final, query, {"ITEM", " CODITEM ", " PRODUTO ", tamanho, u'P'});
}

TconfiguraPesquisas::TconfiguraPesquisas(const ContextoPesquisa& ctx, TEditPesquisa* inicial,
                                         TEditPesquisa* final, QSqlQuery* query, const Definicao& def)
    : QObject(inicial), m_ctx(ctx), m_inicial(inicial), m_final(final), m_query(query), m_def(def) {
    liga(inicial);
    if (final) liga(final);
}

void TconfiguraPesquisas::liga(TEditPesquisa* editor) {
    editor->installEventFilter(this);
    connect(editor, &TEditPesquisa::pesquisaPedida, this, [this, editor] { btnPesquisaClick(editor); });
    connect(editor, &TEditPesquisa::saiu, this, [this, editor] {
        // The QPointer guard skips the deferred check if the editor was deleted before the timer
        // fired.
        QTimer::singleShot(0, this, [this, guard = QPointer<TEditPesquisa>(editor)] {
            if (guard) validaSaida(guard);
        });
    });
}

void TconfiguraPesquisas::btnPesquisaClick(TEditPesquisa* editor) {
    // Unlike the DB binding, this does not check edit state: the picked code goes straight into
    // the editor that asked.
    const QString codigo = evtBtnPesquisa(m_ctx, m_def.tabela, QString(), *m_query);
    if (!codigo.isEmpty()) editor->setText(codigo);
}

bool TconfiguraPesquisas::validaSaida(TEditPesquisa* editor) {
    if (!m_ctx.dialogs) return true;
    // Completion to the width first (the editor's validate step), when the mask applies.
    const QString texto = qxUtil::removeBrancosDireita(editor->text());
    // Completion runs only on non-empty text, with right blanks removed, for tables where the mask
    // applies. A failure reports its message, refocuses the editor and refuses the exit.
    if (!texto.isEmpty() && qxUtil::aplicaMascara(m_def.tabela)) {
        const qxUtil::Completado c = qxUtil::completaCodigo(texto, m_def.largura, m_def.tipo);
        if (!c.ok) {
            m_ctx.dialogs->informacao(c.erro);
            editor->setFocus(Qt::OtherFocusReason);
            return false;
        }
        // The completed code replaces the text first, so the range check sees the padded value.
        editor->setText(c.codigo);
    }
    qxUtil::ValidadorCodigo v(*m_ctx.dialogs, m_ctx.db,
                              {m_def.tabela, m_def.campoChave.trimmed(), m_def.largura, m_def.tipo});
    AdaptadorEditor ini(m_inicial);
    // With no final editor, the adapter reads and writes m_textoFinalAusente, so the range check
    // always has two ends.
    AdaptadorEditor fim(m_final.data(), &m_textoFinalAusente);
    // True when the editor being left is the final one, false for the initial one.
    return v.validaFaixa(ini, fim, editor != m_inicial);
}

bool TconfiguraPesquisas::eventFilter(QObject* obj, QEvent* e) {
    // Both editors share this filter with parSimples true, so copy, paste and cut shortcuts pass.
    if (e->type() == QEvent::KeyPress && (obj == m_inicial || obj == m_final))
        return !teclaAceitaPesquisa(m_def.tabela, *static_cast<QKeyEvent*>(e), true);
    return QObject::eventFilter(obj, e);
}
