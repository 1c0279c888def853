/*
 * Builds a message box dialog, along with the title, caption and button-choice rules behind it.
 * The constructor sets the title, an icon for the kind and one button per requested flag, laid out
 * in kOrder order whatever the flag values. Every button click stores its button in m_answer and
 * accepts, so the answer, not accept or reject, tells which button was pressed. Escape clicks the
 * chosen escape button. The Dialogo vocabulary replaces some titles and captions with its own.
 */
#include "ui/messageboxform.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <array>
#include <utility>

#include "ui_messageboxform.h"

namespace qx {

namespace {

// Every button of a box in its place from left to right, with the name a window can find it by.
constexpr std::array<std::pair<MsgButton, const char*>, 12> kOrder{{
    {BtnYes, "Yes"},
    {BtnNo, "No"},
    {BtnOk, "OK"},
    {BtnCancel, "Cancel"},
    {BtnAbort, "Abort"},
    {BtnRetry, "Retry"},
    {BtnIgnore, "Ignore"},
    {BtnAll, "All"},
    {BtnNoToAll, "NoToAll"},
    {BtnYesToAll, "YesToAll"},
    {BtnHelp, "Help"},
    {BtnClose, "Close"},
}};

// Gives the object name of a single button; BtnNone or a combination of flags gives "None".
const char* nameOf(MsgButton button) {
    for (const auto& [b, name] : kOrder)
        if (b == button) return name;
    return "None";
}

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// MensagemDialogo widens its two long captions to this width.
constexpr int kWideButtonWidth = 100;

}  // namespace

// The Dialogo vocabulary differs only for Confirmation and Custom.
QString messageTitle(MsgKind kind, MsgVocabulary vocabulary) {
    const bool dialogo = vocabulary == MsgVocabulary::Dialogo;
    switch (kind) {
        case MsgKind::Warning:
            return QStringLiteral("Atenção");
        case MsgKind::Error:
            return QStringLiteral("Erro");
        case MsgKind::Information:
            return QStringLiteral("Informação");
        case MsgKind::Confirmation:
            return dialogo ? QStringLiteral("Confirmação") : QStringLiteral("Confirme");
        case MsgKind::Custom:
            break;
    }
    // A custom standard box has no title of its own: it bears the program's name.
    return dialogo ? QStringLiteral("Personalisada") : QGuiApplication::applicationDisplayName();
}

// Dialogo captions replace the standard ones for None, OK, Cancel, Abort, Retry, Ignore and All.
// Other buttons fall through to the standard switch, where BtnNone gives an empty string.
QString buttonCaption(MsgButton button, MsgVocabulary vocabulary) {
    if (vocabulary == MsgVocabulary::Dialogo) {
        switch (button) {
            case BtnNone:
                return QStringLiteral("Nenhum");
            case BtnOk:
                return QStringLiteral("&Ok");
            case BtnCancel:
                return QStringLiteral("&Cancelar");
            case BtnAbort:
                return QStringLiteral("&Abortar");
            case BtnRetry:
                return QStringLiteral("&Repetir");
            case BtnIgnore:
                return QStringLiteral("&Ignorar");
            case BtnAll:
                return QStringLiteral("&Todos");
            default:
                break;  // the others read as in the standard box
        }
    }
    switch (button) {
        case BtnYes:
            return QStringLiteral("&Sim");
        case BtnNo:
            return QStringLiteral("&Não");
        case BtnOk:
            return QStringLiteral("OK");
        case BtnCancel:
            return QStringLiteral("Cancelar");
        case BtnHelp:
            return QStringLiteral("Ajuda");
        case BtnAbort:
            return QStringLiteral("Abortar");
        case BtnRetry:
            return QStringLiteral("Repetir operação");
        case BtnIgnore:
            return QStringLiteral("Ignorar");
        case BtnAll:
            return QStringLiteral("Tudo");
        case BtnNoToAll:
            return QStringLiteral("Não para todos");
        case BtnYesToAll:
            return QStringLiteral("Sim para todos");
        case BtnClose:
            return QStringLiteral("Fechar");
        case BtnNone:
            break;
    }
    return QString();
}

// An empty set shows a single OK button. Order follows kOrder, so Yes|No|Cancel gives Yes, No,
// Cancel.
QList<MsgButton> buttonsInOrder(MsgButtons buttons) {
    if (buttons == BtnNone) buttons = BtnOk;
    QList<MsgButton> out;
    for (const auto& entry : kOrder)
        if (buttons & entry.first) out << entry.first;
    return out;
}

// Enter goes to OK when it is present or when nothing was asked for, else to Yes, else to Retry.
// Examples: Yes|No gives Yes; Abort|Retry|Ignore gives Retry.
MsgButton defaultButtonOf(MsgButtons buttons) {
    if (buttons == BtnNone || (buttons & BtnOk)) return BtnOk;
    if (buttons & BtnYes) return BtnYes;
    return BtnRetry;
}

// Escape goes to Cancel, else No, else OK, so with Yes|No it presses No.
MsgButton escapeButtonOf(MsgButtons buttons) {
    if (buttons & BtnCancel) return BtnCancel;
    if (buttons & BtnNo) return BtnNo;
    return BtnOk;
}

MessageBoxForm::MessageBoxForm(const QString& text, MsgKind kind, MsgButtons buttons,
                               MsgVocabulary vocabulary, QWidget* parent)
    : QDialog(parent), m_ui(new Ui::MessageBoxForm) {
    // setupUi must run first, because setKindIcon and addButtons use its labels and layout.
    m_ui->setupUi(this);
    setWindowTitle(messageTitle(kind, vocabulary));
    m_ui->lblMensagem->setText(text);
    setKindIcon(kind);
    addButtons(buttons, vocabulary);
}

MessageBoxForm::~MessageBoxForm() { delete m_ui; }

// Looks the button up by the object name addButtons gave it; findChild returns nullptr when no
// such child exists.
QPushButton* MessageBoxForm::button(MsgButton which) const {
    return findChild<QPushButton*>(QString::fromLatin1(nameOf(which)));
}

// Custom boxes hide the icon label; other kinds take the style's standard icon at its message-box
// icon size.
void MessageBoxForm::setKindIcon(MsgKind kind) {
    QStyle::StandardPixmap pixmap{};
    switch (kind) {
        case MsgKind::Warning:
            pixmap = QStyle::SP_MessageBoxWarning;
            break;
        case MsgKind::Error:
            pixmap = QStyle::SP_MessageBoxCritical;
            break;
        case MsgKind::Information:
            pixmap = QStyle::SP_MessageBoxInformation;
            break;
        case MsgKind::Confirmation:
            pixmap = QStyle::SP_MessageBoxQuestion;
            break;
        case MsgKind::Custom:
            m_ui->lblIcone->hide();
            return;
    }
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_ui->lblIcone->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(size, size));
}

// Creates the buttons in order between the row's spacers, then sizes them in a second pass,
// because the shared width is known only after every caption has been measured.
void MessageBoxForm::addButtons(MsgButtons buttons, MsgVocabulary vocabulary) {
    const QList<MsgButton> order = buttonsInOrder(buttons);
    const MsgButton byEnter = defaultButtonOf(buttons);
    const MsgButton byEscape = escapeButtonOf(buttons);
    int width = kButtonWidth;
    int insertAt = 1;  // between the two spacers that centre the row
    for (MsgButton b : order) {
        auto* btn = new QPushButton(buttonCaption(b, vocabulary), this);
        btn->setObjectName(QString::fromLatin1(nameOf(b)));
        // With auto-default off, moving focus does not take the Enter default away from byEnter.
        btn->setAutoDefault(false);
        // Every button accepts the dialog, Cancel included; callers tell the buttons apart by
        // m_answer.
        connect(btn, &QPushButton::clicked, this, [this, b] {
            m_answer = b;
            accept();
        });
        const bool wide = vocabulary == MsgVocabulary::Dialogo && (b == BtnNoToAll || b == BtnYesToAll);
        // The two long captions of MensagemDialogo do not set the width of the others: they are widened.
        if (!wide) width = qMax(width, btn->sizeHint().width());
        // The flag is stored on the button so the sizing pass can tell the wide ones apart.
        btn->setProperty("qxLargo", wide);
        m_ui->layBotoes->insertWidget(insertAt++, btn);
        m_buttons << btn;
        if (b == byEnter) {
            btn->setDefault(true);
            btn->setFocus();
        }
        // If byEscape is not among the buttons, m_escapeButton is not set here.
        if (b == byEscape) m_escapeButton = btn;
    }
    for (QPushButton* btn : std::as_const(m_buttons)) {
        // Widening a button pushes the ones to its right along, and the box grows with the row.
        const int own =
            btn->property("qxLargo").toBool() ? qMax(kWideButtonWidth, btn->sizeHint().width()) : width;
        // Normal buttons share one width, the largest of 75 and their size hints, so hints of 60
        // and 90 make both 90 wide. Wide buttons take at least 100 on their own. Height is at
        // least 25.
        btn->setFixedSize(own, qMax(kButtonHeight, btn->sizeHint().height()));
    }
}

// Escape without modifiers clicks the escape button, so the box is accepted with that answer.
// Without an escape button, QDialog handles the key and rejects.
void MessageBoxForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_escapeButton) {
        m_escapeButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace qx
