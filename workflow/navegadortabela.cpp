/*
 * Runs the navigator bar's state machine over one DbfTable. The states are Navegando, Incluindo
 * and Alterando, and moves are refused while editing. Most actions call their before-hook first,
 * where an unset hook counts as yes, and their after-hook last, and moves and refreshes end in
 * afterChange. m_inicio and m_fim record whether the cursor is at the data set's beginning or end.
 * They feed situacao, and through it the button states, and incluir saves them so that cancelar
 * can put them back. Record locks are retried with a timed question to the operator. gravar holds
 * the append lock across the window's check and the write.
 */
#include "workflow/navegadortabela.h"

#include <QStringList>

#include "data/dbftable.h"
#include "data/seams/operatordialogs.h"

namespace qx {

namespace {

const QString kRegistroTravado =
    QStringLiteral("Outro usuário já está editando este registro.\rDeseja tentar novamente?");
const QString kErroSalvar = QStringLiteral("Erro ao Salvar : ");

// An unset hook lets the step go on.
bool chama(const std::function<bool()>& f) { return !f || f(); }
void chama(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

void NavegadorTabela::setTabela(DbfTable* tabela) {
    // Only the state is reset here; the beginning and end marks keep their last values.
    m_tabela = tabela;
    m_estado = Estado::Navegando;
}

SituacaoDados NavegadorTabela::situacao() const {
    SituacaoDados s;
    s.temFonte = m_tabela && m_tabela->isOpen();
    s.editando = editando();
    s.inicio = m_inicio;
    s.fim = m_fim;
    return s;
}

void NavegadorTabela::marcaPosicao(bool inicio, bool fim) {
    m_inicio = inicio;
    m_fim = fim;
}

void NavegadorTabela::mudou() { chama(ganchos.afterChange); }

Sucesso NavegadorTabela::abre() {
    if (!m_tabela) return Falha(QStringLiteral("nenhuma tabela"));
    if (Sucesso aberta = m_tabela->open(); !aberta) return aberta;
    // ultimo also sets the marks and fires afterChange.
    ultimo();
    return {};
}

bool NavegadorTabela::codigoGerado() const {
    // The code is generated unless the operator may type it or the field type is nDbLivre.
    return !config.codigoEdita && config.tipo != TeDBTipoCampo::nDbLivre;
}

QString NavegadorTabela::codigoAposUltimo() {
    (void)m_tabela->last();
    // On an empty table (eof after last), the next code is computed from an empty text.
    const QString ultimo = m_tabela->eof() ? QString() : m_tabela->text(config.campoCodigo);
    return proximoCodigo(config.tipo, ultimo, m_tabela->fieldWidth(config.campoCodigo));
}

bool NavegadorTabela::incluir() {
    bool ok = false;
    if (chama(ganchos.beforeInsert) && config.direitos.incluir && m_tabela && m_tabela->isOpen() &&
        !config.campoCodigo.isEmpty() && !editando()) {
        // Saved so that cancelar can restore the marks from before the insert.
        m_inicioAntes = m_inicio;
        m_fimAntes = m_fim;
        m_codigoProposto = codigoAposUltimo();
        Sucesso r = m_tabela->append();
        if (r) r = m_tabela->setText(config.campoCodigo, m_codigoProposto);
        ok = r.ok();
        if (ok) {
            m_estado = Estado::Incluindo;
        } else {
            // A failed append or code write is reported and then dropped.
            m_dialogs.atencao(r.erro());
            (void)m_tabela->cancel();
        }
    }
    // afterInsert runs even when the insert was refused or failed.
    chama(ganchos.afterInsert);
    return ok;
}

// Asks again while the operator answers OK (or lets the question run out); false on Cancel.
bool NavegadorTabela::travaComPergunta(const std::function<bool()>& tenta) {
    while (!tenta())
        if (m_dialogs.mensagemTempo(5, kRegistroTravado, QString(), true) == BtnCancel) return false;
    return true;
}

bool NavegadorTabela::alterar() {
    if (!m_tabela || !m_tabela->isOpen() || editando() || !config.direitos.alterar) return false;
    if (!chama(ganchos.beforeEdit)) return false;
    QString erro;
    const bool ok = travaComPergunta([&] {
        const Resultado<bool> r = m_tabela->editaRegistro();
        // An engine error ends the loop by returning true, and is kept in erro to be reported. A
        // false result means the record is locked, so the question is asked.
        if (!r) {
            erro = r.erro();
            return true;
        }
        return *r;
    });
    if (!erro.isEmpty()) {
        m_dialogs.atencao(erro);
        return false;
    }
    if (!ok) return false;
    m_estado = Estado::Alterando;
    chama(ganchos.afterEdit);
    return true;
}

// The save runs under the table's append lock, so that what the window checks there (a duplicate plate)
// and what is written cannot interleave with another station's save. A new record with a generated code
// is taken again under that lock: its code becomes the larger of the one proposed and the one after the
// last record now on disk, so that a station that saved in between never shares its code with this one.
bool NavegadorTabela::gravar() {
    if (!m_tabela || !editando()) return false;
    if (!chama(ganchos.beforePost)) return false;
    DbfTable& t = *m_tabela;
    const bool incluindo = m_estado == Estado::Incluindo;
    // The field values are copied first, so the record can be rebuilt after the re-append here or
    // after a failed post.
    QStringList valores = t.valores();
    if (const auto trava = t.travaInclusao(true); !trava) {
        m_dialogs.atencao(kErroSalvar + trava.erro());
        return false;
    }
    Sucesso r;
    // For example, an include proposed 0005, and another station has since saved 0005 and 0006.
    // codigoAposUltimo then gives 0007, and the larger of 0005 and 0007 is written into the copied
    // values.
    if (incluindo && codigoGerado()) {
        const int iCodigo = t.nomesCampos().indexOf(config.campoCodigo.toUpper());
        (void)t.cancel();
        QString codigo = codigoAposUltimo();
        if (iCodigo >= 0) {
            codigo = maiorCodigo(config.tipo, valores[iCodigo], codigo);
            valores[iCodigo] = codigo;
        }
        r = t.append();
        if (r && !t.restauraValores(valores))
            r = Falha::em(t.fileName(), QStringLiteral("os valores do registro não couberam nos campos"));
    }
    if (r && !chama(ganchos.verificaGravacao)) {
        // The lock is released before returning, and the state stays Incluindo or Alterando so the
        // operator can correct the record.
        t.liberaInclusao();
        return false;  // the window said why; the record stays in editing
    }
    if (r) r = t.post();
    t.liberaInclusao();
    if (!r) {
        m_dialogs.atencao(kErroSalvar + r.erro());
        (void)t.cancel();
        // After a failed post, the record is reopened (appended again, or edited again under lock)
        // and the copied values are restored so the operator can retry. If reopening fails, the
        // state drops back to Navegando.
        if (incluindo ? t.append().ok() : t.editaRegistro().valorOu(false))
            t.restauraValores(valores);
        else
            m_estado = Estado::Navegando;
        return false;
    }
    m_estado = Estado::Navegando;
    // After a save, neither end is marked.
    marcaPosicao(false, false);
    chama(ganchos.afterPost);
    return true;
}

void NavegadorTabela::cancelar() {
    if (m_tabela && editando()) {
        (void)m_tabela->cancel();
        // Only an include restores the marks saved by incluir; an edit never changed them.
        if (m_estado == Estado::Incluindo) marcaPosicao(m_inicioAntes, m_fimAntes);
        m_estado = Estado::Navegando;
    }
    chama(ganchos.afterCancel);
}

bool NavegadorTabela::excluir() {
    if (!config.direitos.excluir || !m_tabela || !m_tabela->isOpen() || editando()) return false;
    if (!chama(ganchos.beforeDelete)) return false;
    bool ok = false;
    // Both marks set means there is no record, so there is no confirmation and nothing is deleted.
    const bool vazio = m_inicio && m_fim;
    if (!vazio && m_dialogs.messageBox(QStringLiteral("Confirma a exclusão deste registro?"),
                                       MsgKind::Confirmation, BtnYes | BtnNo) == BtnYes) {
        DbfTable& t = *m_tabela;
        if (travaComPergunta([&] { return t.lockRecord().ok(); })) {
            Sucesso r = t.deleteRecord();
            if (r) r = t.commit();
            ok = r.ok();
            if (!ok) m_dialogs.atencao(r.erro());
            t.unlockAll();
            (void)t.next();
            if (t.eof()) {
                (void)t.last();
                marcaPosicao(t.eof(), true);
            } else {
                marcaPosicao(false, false);
            }
        }
    }
    chama(ganchos.afterDelete);
    return ok;
}

void NavegadorTabela::primeiro() {
    if (!m_tabela || editando()) return;
    (void)m_tabela->first();
    // On an empty table, eof marks the end as well as the beginning.
    marcaPosicao(true, m_tabela->eof());
    mudou();
}

void NavegadorTabela::ultimo() {
    if (!m_tabela || editando()) return;
    (void)m_tabela->last();
    marcaPosicao(m_tabela->eof(), true);
    mudou();
}

void NavegadorTabela::proximo() {
    if (!m_tabela || editando()) return;
    (void)m_tabela->next();
    if (m_tabela->eof()) {
        (void)m_tabela->last();
        marcaPosicao(m_tabela->eof(), true);
    } else {
        marcaPosicao(false, false);
    }
    mudou();
}

void NavegadorTabela::anterior() {
    if (!m_tabela || editando()) return;
    (void)m_tabela->prior();
    if (m_tabela->bof()) {
        (void)m_tabela->first();
        marcaPosicao(true, m_tabela->eof());
    } else {
        marcaPosicao(false, false);
    }
    mudou();
}

void NavegadorTabela::atualizar() {
    if (!m_tabela || editando()) return;
    // The record number is kept across the reopen. If that record is gone or deleted, the cursor
    // goes to the last record.
    const uint32_t registro = m_tabela->recNo();
    m_tabela->close();
    if (const Sucesso aberta = m_tabela->open(); !aberta) {
        m_dialogs.atencao(aberta.erro());
        // A failed reopen shows the error and marks both ends, which the marks read as no record.
        marcaPosicao(true, true);
        mudou();
        return;
    }
    auto* e = m_tabela->engine();
    if (registro > 0 && e->goTo(registro) && !e->deleted()) {
        marcaPosicao(false, false);
    } else {
        (void)m_tabela->last();
        marcaPosicao(m_tabela->eof(), true);
    }
    mudou();
}

bool NavegadorTabela::vaiPara(uint32_t registro) {
    // Record 0 is never a record.
    if (!m_tabela || !m_tabela->isOpen() || editando() || registro == 0) return false;
    auto* e = m_tabela->engine();
    if (!e->goTo(registro) || e->deleted()) return false;
    marcaPosicao(false, false);
    mudou();
    return true;
}

bool NavegadorTabela::pesquisaCodigo(const QString& digitado) {
    if (!m_tabela || config.campoCodigo.isEmpty()) return false;
    const QString chave =
        chavePesquisaCodigo(config.tipo, digitado, m_tabela->fieldWidth(config.campoCodigo));
    const bool numero = config.tipo == TeDBTipoCampo::nDbInteger;
    const uint32_t antes = m_tabela->recNo();
    for ((void)m_tabela->first(); !m_tabela->eof(); (void)m_tabela->next()) {
        const QString v = m_tabela->text(config.campoCodigo);
        // For integer codes, the trimmed stored text also counts as a match, so padding in the
        // field does not hide a typed number.
        if (v == chave || (numero && !chave.isEmpty() && v.trimmed() == chave)) {
            marcaPosicao(false, false);
            mudou();
            return true;
        }
    }
    // On a miss, the scan has left the cursor at eof, so it returns to the starting record when
    // there was one.
    if (antes > 0) m_tabela->engine()->goTo(antes);
    m_dialogs.informacao(QStringLiteral("Registro não Encontrado!"));
    return false;
}

bool NavegadorTabela::pesquisaNome(const QString& digitado) {
    if (!m_tabela || config.campoNome.isEmpty()) return false;
    const uint32_t antes = m_tabela->recNo();
    for ((void)m_tabela->first(); !m_tabela->eof(); (void)m_tabela->next()) {
        // Matches a case-insensitive prefix of the field text, and the first match in table order
        // wins.
        if (m_tabela->text(config.campoNome).startsWith(digitado, Qt::CaseInsensitive)) {
            marcaPosicao(false, false);
            mudou();
            return true;
        }
    }
    if (antes > 0) m_tabela->engine()->goTo(antes);
    m_dialogs.informacao(QStringLiteral("Nenhum Registro Encontrado!"));
    return false;
}

bool NavegadorTabela::perguntaCodigo() {
    if (config.campoCodigo.isEmpty()) {
        m_dialogs.informacao(
            QStringLiteral("Pesquisa não configurada corretamente!\r\nEntre em contato com o suporte!"));
        return false;
    }
    const auto texto = m_dialogs.inputBox(QStringLiteral("Pesquisa por código"),
                                          QStringLiteral("Digite o código a pesquisar:"), QString());
    // A cancelled input box gives false without searching.
    return texto && pesquisaCodigo(*texto);
}

bool NavegadorTabela::perguntaNome() {
    const auto texto = m_dialogs.inputBox(QStringLiteral("Pesquisa por nome"),
                                          QStringLiteral("Digite o nome a pesquisar:"), QString());
    return texto && !config.campoNome.isEmpty() && pesquisaNome(*texto);
}

bool NavegadorTabela::podeFechar() {
    if (!editando()) return true;
    if (!m_dialogs.confirma(QStringLiteral("Deseja sair, sem gravar as informações"))) return false;
    // cancelar also runs afterCancel, and for an include it restores the marks.
    cancelar();
    return true;
}

}  // namespace qx
