/*
 * Binds a start and an end date editor to the period rules. Each present editor gets a dd/mm/yyyy
 * mask and this object as its event filter. Keys other than digits and a few control keys are
 * dropped, and losing focus runs saiuInicio() or saiuFim(). These read both editors through
 * leData, ask the period functions for the corrected dates and write them back, or show a box and
 * put the focus back. Either editor may be null, and the methods check it before use.
 */
#include "ui/tconfiguraeditdata.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"

const QString TconfiguraEditData::kDataInvalida = QStringLiteral("Data Inválida!");
const QString TconfiguraEditData::kFimAntesInicio = QStringLiteral("Data Final menor que a data Inicial!");

namespace {

bool teclaAceita(const QKeyEvent& k) {
    switch (k.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Backspace:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            break;
    }
    const QString t = k.text();
    // Any other key passes only if it types exactly one digit; letters, the slash and keys with no
    // text, such as the arrows or Delete, are swallowed.
    return t.size() == 1 && t.at(0).isDigit();
}

}  // namespace

TconfiguraEditData::TconfiguraEditData(QLineEdit* inicio, QLineEdit* fim, qx::OperatorDialogs& dialogs,
                                       const qx::Clock& clock, QObject* parent)
    : QObject(parent), m_inicio(inicio), m_fim(fim), m_dialogs(dialogs), m_clock(clock) {
    for (QLineEdit* e : {inicio, fim}) {
        if (!e) continue;
        preparaEditor(e);
        e->installEventFilter(this);
    }
    // The default period comes from the clock's date, so a test clock fixes what the editors start
    // with.
    definePeriodo(qx::periodoPadrao(m_clock.now().date()));
}

void TconfiguraEditData::preparaEditor(QLineEdit* e) {
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    e->setMaxLength(10);
}

qx::DataDigitada TconfiguraEditData::inicio() const { return qx::leData(textoInicio()); }
qx::DataDigitada TconfiguraEditData::fim() const { return qx::leData(textoFim()); }

QString TconfiguraEditData::textoInicio() const {
    return m_inicio && qx::leData(m_inicio->text()).estado != qx::DataDigitada::Vazia ? m_inicio->text()
                                                                                      : QString();
}
QString TconfiguraEditData::textoFim() const {
    return m_fim && qx::leData(m_fim->text()).estado != qx::DataDigitada::Vazia ? m_fim->text() : QString();
}

void TconfiguraEditData::definePeriodo(const qx::Periodo& p) {
    if (m_inicio) m_inicio->setText(qx::textoData(p.inicio));
    if (m_fim) m_fim->setText(qx::textoData(p.fim));
}

void TconfiguraEditData::retemFoco(QLineEdit* e) {
    // The focus is set on a later pass of the event loop, after the focus change under way has
    // finished, so that change does not undo it.
    QTimer::singleShot(0, e, [e] { e->setFocus(Qt::OtherFocusReason); });
}

bool TconfiguraEditData::saiuInicio() {
    if (!m_inicio) return true;
    const qx::DataDigitada ini = inicio();
    if (ini.estado == qx::DataDigitada::Invalida) {
        m_dialogs.erro(kDataInvalida);
        retemFoco(m_inicio);
        return false;
    }
    // The typed start, the current end and today's date give the period to show, and both editors
    // are rewritten with it.
    const qx::Periodo p = qx::saiInicio(ini, fim(), m_clock.now().date());
    m_inicio->setText(qx::textoData(p.inicio));
    if (m_fim) m_fim->setText(qx::textoData(p.fim));
    return true;
}

bool TconfiguraEditData::saiuFim() {
    if (!m_fim) return true;
    const qx::DataDigitada f = fim();
    if (f.estado == qx::DataDigitada::Invalida) {
        m_dialogs.erro(kDataInvalida);
        retemFoco(m_fim);
        return false;
    }
    const qx::SaidaFim s = qx::saiFim(inicio(), f);
    // The end text is rewritten whenever saiFim gives a date, even when that date is before the
    // start and the notice follows.
    if (s.fim) m_fim->setText(qx::textoData(*s.fim));
    if (s.antesDoInicio) {
        m_dialogs.informacao(kFimAntesInicio);
        retemFoco(m_fim);
        return false;
    }
    return true;
}

bool TconfiguraEditData::eventFilter(QObject* obj, QEvent* e) {
    if (obj != m_inicio && obj != m_fim) return QObject::eventFilter(obj, e);
    // Returning true swallows the key, so the editor never receives it.
    if (e->type() == QEvent::KeyPress && !teclaAceita(*static_cast<QKeyEvent*>(e))) return true;
    // m_avisando blocks re-entry: the error box takes the focus, which would send another FocusOut
    // while the first check is still running.
    if (e->type() == QEvent::FocusOut && !m_avisando) {
        const auto motivo = static_cast<QFocusEvent*>(e)->reason();
        // A box of the pair itself, or another window taking over, is not leaving the editor.
        if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason) {
            m_avisando = true;
            // The result is not needed here; on failure the check has already queued the focus
            // back to the editor.
            obj == m_inicio ? saiuInicio() : saiuFim();
            m_avisando = false;
        }
    }
    // Other events, and a FocusOut after its check, still reach the editor.
    return QObject::eventFilter(obj, e);
}
