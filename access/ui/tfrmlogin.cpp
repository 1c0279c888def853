/*
 * Login dialog that collects user, password and company, and hands the first three to confirmar
 * when Acessar is clicked; the window is accepted only on true. The company combo filters as the
 * operator types: cbbEmpresaTextEdited rebuilds its items from m_empresas, and m_filtrando makes
 * it return at once while a rebuild is in progress. eventFilter watches the combo, its line edit
 * and its popup view. It drops the list down on focus and sends Enter on to the Acessar button.
 * setEmpresas supplies the full list that the filter works from.
 */
#include "access/ui/tfrmlogin.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "access/filtroempresa.h"
#include "ui_tfrmlogin.h"

namespace qx {

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TfrmLogin>()) {
    m_ui->setupUi(this);
    m_ui->cbbEmpresa->lineEdit()->setPlaceholderText(QStringLiteral("Informe ou pesquisa a empresa."));
    // All three objects are watched because focus and key events arrive on whichever one holds
    // focus; eventFilter tells them apart by obj.
    m_ui->cbbEmpresa->installEventFilter(this);
    m_ui->cbbEmpresa->lineEdit()->installEventFilter(this);
    m_ui->cbbEmpresa->view()->installEventFilter(this);
    connect(m_ui->btnAcessar, &QPushButton::clicked, this, &TfrmLogin::btnAcessarClick);
    connect(m_ui->btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnEsqueci, &QPushButton::clicked, this, [this] {
        if (esqueciSenha) esqueciSenha(usuario());
    });
    connect(m_ui->cbbEmpresa->lineEdit(), &QLineEdit::textEdited, this, &TfrmLogin::cbbEmpresaTextEdited);
    m_ui->edtUsuario->setFocus();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::setEmpresas(const QStringList& empresas, const QString& atual) {
    m_empresas = empresas;
    // With an empty list and atual "X", the combo offers the single item "X".
    if (m_empresas.isEmpty() && !atual.isEmpty()) m_empresas << atual;
    // Raised during the rebuild so that cbbEmpresaTextEdited returns at once if it is reached
    // meanwhile.
    m_filtrando = true;
    m_ui->cbbEmpresa->clear();
    m_ui->cbbEmpresa->addItems(m_empresas);
    const int i = m_empresas.indexOf(atual);
    // When atual is missing from a non-empty list, the first item is selected; an empty list
    // selects nothing (-1).
    m_ui->cbbEmpresa->setCurrentIndex(i >= 0 ? i : (m_empresas.isEmpty() ? -1 : 0));
    m_filtrando = false;
}

QString TfrmLogin::empresa() const { return m_ui->cbbEmpresa->currentText(); }
QString TfrmLogin::usuario() const { return m_ui->edtUsuario->text(); }
void TfrmLogin::setUsuario(const QString& login) { m_ui->edtUsuario->setText(login); }

QStringList TfrmLogin::empresasVisiveis() const {
    QStringList out;
    for (int i = 0; i < m_ui->cbbEmpresa->count(); ++i) out << m_ui->cbbEmpresa->itemText(i);
    return out;
}

void TfrmLogin::cbbEmpresaTextEdited(const QString& texto) {
    if (m_filtrando) return;
    m_filtrando = true;
    QLineEdit* le = m_ui->cbbEmpresa->lineEdit();
    const QString plano = semAcento(texto);
    // The cursor is saved before clear and addItems change the edit text. It is restored clamped
    // to the new length: cursor 5 with a three-character plano gives 3.
    const int cursor = le->cursorPosition();
    m_ui->cbbEmpresa->clear();
    m_ui->cbbEmpresa->addItems(filtraEmpresas(m_empresas, plano));
    // Index -1 keeps the combo from taking over the first match as its text; the typed text is put
    // back on the next line.
    m_ui->cbbEmpresa->setCurrentIndex(-1);
    le->setText(plano);
    le->setCursorPosition(qMin(cursor, int(plano.size())));
    // The popup opens only when the combo is on screen and the filter left at least one match.
    if (m_ui->cbbEmpresa->isVisible() && m_ui->cbbEmpresa->count() > 0) m_ui->cbbEmpresa->showPopup();
    m_filtrando = false;
}

bool TfrmLogin::eventFilter(QObject* obj, QEvent* ev) {
    const bool caixa = obj == m_ui->cbbEmpresa || obj == m_ui->cbbEmpresa->lineEdit();
    auto enter = [ev] {
        if (ev->type() != QEvent::KeyPress) return false;
        const int k = static_cast<QKeyEvent*>(ev)->key();
        return k == Qt::Key_Return || k == Qt::Key_Enter;
    };
    if (caixa && ev->type() == QEvent::FocusIn) {
        // Entering the box from another field drops its list down; the focus coming back when the list
        // closes (or when the window is activated again) does not.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(ev)->reason();
        if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason)
            QTimer::singleShot(0, this, [this] {
                if (m_ui->cbbEmpresa->hasFocus() && m_ui->cbbEmpresa->count() > 0 &&
                    !m_ui->cbbEmpresa->view()->isVisible())
                    m_ui->cbbEmpresa->showPopup();
            });
    } else if (caixa && enter()) {
        m_ui->cbbEmpresa->hidePopup();
        m_ui->btnAcessar->setFocus();
        // Returning true stops this Enter from being processed any further.
        return true;
    } else if (obj == m_ui->cbbEmpresa->view() && enter()) {
        // Enter in the open list takes the company under the cursor and goes on to "&Acessar".
        QTimer::singleShot(0, this, [this] { m_ui->btnAcessar->setFocus(); });
    }
    return QDialog::eventFilter(obj, ev);
}

void TfrmLogin::btnAcessarClick() {
    // An unset confirmar refuses the login. The company passed is the combo's current text, which
    // may be typed text that matches no listed item.
    const bool ok = confirmar && confirmar(m_ui->edtUsuario->text(), m_ui->edtSenha->text(), empresa());
    // The password is emptied on both outcomes, so a retry always retypes it.
    m_ui->edtSenha->clear();
    if (ok) {
        accept();
        return;
    }
    m_ui->edtUsuario->setFocus();
}

}  // namespace qx
