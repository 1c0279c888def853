/*
 * Implements the picture button. A table indexed by kind gives the caption, hint, resource picture
 * and spacing that setKindPersonalizado() applies through the QPushButton setters. This class's
 * own setText() and setToolTip() turn the button into eCustom. A click hands modalResult to the
 * enclosing QDialog, and the kind eSair adds an Esc shortcut. TeBitBtn differs only in dropping
 * the trailing 2 from picture names.
 */
#include "ui/tebitbtn2.h"

#include <QDialog>
#include <QIcon>
#include <QShortcut>
#include <array>
#include <optional>

static void registerQxUiResources() { Q_INIT_RESOURCE(qxui); }

namespace qx {
void initUiResources() {
    // The static local runs the registration once, on the first call, however many buttons are
    // made; C++ makes its initialisation happen only once.
    static const bool registered = (registerQxUiResources(), true);
    (void)registered;
}
}  // namespace qx

namespace {

struct KindLook {
    const char* caption;  // nullptr: the kind leaves the caption alone
    const char* hint;     // nullptr: the kind leaves the hint alone
    const char* picture;
    // An empty value keeps the button's current spacing; a number replaces it.
    std::optional<int> spacing;
};

using K = TeBitBtn2;

// One row per kind, in the order of the enumeration.
const std::array<KindLook, 25> kLooks{{
    {nullptr, nullptr, nullptr, std::nullopt},  // eCustom
    {"&Incluir", "Inclui o registro atual.", "EINCLUIR2", -5},
    {"&Alterar", "Altera o registro atual.", "EALTERAR2", -6},
    {"Ca&ncelar", "Cancela o registro atual. Abandona as Mudanças", "ECANCELAR2", -6},
    {"&Gravar", "Grava o registro atual.", "EGRAVAR2", -6},
    {"&Excluir", "Exclui o registro atual.", "EEXCLUIR2", -4},
    {"P&rimeiro", "Posiciona no primeiro registro.", "EPRIMEIRO2", -6},
    {"Anteri&or", "Posiciona no registro anterior.", "EANTERIOR2", -6},
    {"&Próximo", "Posiciona no próximo registro.", "EPROXIMO2", -6},
    {"&Último", "Posiciona no último registro.", "EULTIMO2", -6},
    {nullptr, nullptr, "EPESQUISAR2", -6},
    {"A&tualizar", "Atualiza a tabela.", "EATUALIZAR2", -2},
    {"&Fechar", "Fecha o formulario atual.", "EFECHAR2", -8},
    {"&Fechar", "Fecha o formulario atual.", "EVOLTAR2", 4},
    {"&Confirma", "Confirma a seleção.", "ECONFIRMA2", 4},
    {"Sair", "Fecha o formulario atual.", "ESAIR2", std::nullopt},
    {"Im&primir", "Imprimir.", "EIMPRIMIR2", 4},
    {"&Visualiza", "Visualiza o relatório.", "EVISUALIZA2", std::nullopt},
    {"&Visualiza", "Visualiza o relatório.", "EPREVIEW2", 4},
    {"&Grafico", "Visualiza o Grafico.", "EGRAFICO2", 4},
    {nullptr, "Seleciona a Impressora.", "ECONFIG_IMPRESSORA2", std::nullopt},
    {"&Calculadora", "Calculadora", "ECALCULADORA2", std::nullopt},
    {"&Calculadora", "Calculadora", "ECALC_FITA2", std::nullopt},
    {nullptr, nullptr, "ECD2", std::nullopt},
    {"&Novo", "Inclui um novo registro.", "ENOVO2", std::nullopt},
}};

// at() throws std::out_of_range for a value past the table, such as a kind cast from an int of 25
// or more, instead of reading outside it.
const KindLook& lookOf(K::TKindPersonalizado kind) { return kLooks.at(static_cast<std::size_t>(kind)); }

}  // namespace

TeBitBtn2::TeBitBtn2(QWidget* parent) : QPushButton(parent) {
    qx::initUiResources();
    // The starting size equals the least size that sizeHint() reports.
    resize(90, 44);
    setIconSize(QSize(24, 24));
    connect(this, &QAbstractButton::clicked, this, &TeBitBtn2::onClicked);
}

TeBitBtn2::~TeBitBtn2() = default;

QString TeBitBtn2::pictureName(TKindPersonalizado kind) const {
    const char* picture = lookOf(kind).picture;
    // In the table only eCustom has no picture, and it gives an empty name.
    return picture ? QString::fromLatin1(picture) : QString();
}

QString TeBitBtn::pictureName(TKindPersonalizado kind) const {
    QString name = TeBitBtn2::pictureName(kind);
    // For example EINCLUIR2 becomes EINCLUIR; a name without the trailing 2 is returned unchanged.
    if (name.endsWith(QLatin1Char('2'))) name.chop(1);
    return name;
}

void TeBitBtn2::setKindPersonalizado(TKindPersonalizado kind) {
    m_kind = kind;
    // Choosing any kind clears the modal result, so a window that wants one must set it after the
    // kind.
    m_modalResult = 0;
    if (kind != eCustom) {
        const KindLook& look = lookOf(kind);
        // The path uses the virtual pictureName(): eFechar gives :/botoes/EFECHAR2.svg on a
        // TeBitBtn2 and :/botoes/EFECHAR.svg on a TeBitBtn.
        setIcon(QIcon(QStringLiteral(":/botoes/%1.svg").arg(pictureName(kind))));
        // The base setters, so that choosing a kind does not turn it back to eCustom.
        if (look.caption) QPushButton::setText(QString::fromUtf8(look.caption));
        if (look.hint) QPushButton::setToolTip(QString::fromUtf8(look.hint));
        setLayoutDirection(Qt::LeftToRight);  // picture to the left of the caption
        if (look.spacing) m_spacing = *look.spacing;
        // Each kind other than eCustom sets or removes the Esc shortcut, so moving from eSair to
        // another kind gives Esc back to the dialog.
        setCancelButton(kind == eSair);
    }
    update();
}

void TeBitBtn2::setText(const QString& text) {
    m_kind = eCustom;
    QPushButton::setText(text);
}

void TeBitBtn2::setToolTip(const QString& hint) {
    m_kind = eCustom;
    QPushButton::setToolTip(hint);
}

// expandedTo keeps the larger of each dimension, so the hint never drops under 90 by 44 but grows
// for a long caption.
QSize TeBitBtn2::sizeHint() const { return QPushButton::sizeHint().expandedTo(QSize(90, 44)); }

void TeBitBtn2::onClicked() {
    // With no result the click only emits its usual signal.
    if (m_modalResult == 0) return;
    // window() is the top-level widget; when it is not a QDialog the result is ignored.
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(m_modalResult);
}

void TeBitBtn2::setCancelButton(bool on) {
    // Already in the asked state, there is nothing to add or remove.
    if (on == (m_escape != nullptr)) return;
    if (on) {
        // A window shortcut on the button: it answers only while the button is visible and enabled, and
        // it comes before QDialog's own handling of Esc.
        m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        m_escape->setContext(Qt::WindowShortcut);
        connect(m_escape, &QShortcut::activated, this, [this] {
            if (isVisible() && isEnabled()) click();
        });
    } else {
        // Deleting the shortcut also ends its connection to the lambda.
        delete m_escape;
        m_escape = nullptr;
    }
}
