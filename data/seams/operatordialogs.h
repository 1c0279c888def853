#pragma once
// The one seam through which every operator dialog of the system passes. The
// windows layer implements it with real boxes; tests use ScriptedDialogs.

#include <QString>
#include <optional>

namespace qx {

enum class MsgKind { Warning, Error, Information, Confirmation, Custom };

// Buttons and results of message boxes (flags when a set is asked for).
enum MsgButton : unsigned {
    BtnNone = 0,
    BtnYes = 1u << 0,
    BtnNo = 1u << 1,
    BtnOk = 1u << 2,
    BtnCancel = 1u << 3,
    BtnAbort = 1u << 4,
    BtnRetry = 1u << 5,
    BtnIgnore = 1u << 6,
    BtnAll = 1u << 7,
    BtnNoToAll = 1u << 8,
    BtnYesToAll = 1u << 9,
    BtnHelp = 1u << 10,
    BtnClose = 1u << 11,
};
using MsgButtons = unsigned;

class OperatorDialogs {
public:
    virtual ~OperatorDialogs() = default;

    // The standard message box: kind chooses title and icon ("Atenção",
    // "Erro", "Informação", "Confirme"); returns the button pressed.
    virtual MsgButton messageBox(const QString& text, MsgKind kind, MsgButtons buttons) = 0;
    // MensagemDialogo: the variant with its own titles and captions; an
    // empty button set means OK alone.
    virtual MsgButton mensagemDialogo(const QString& text, MsgKind kind, MsgButtons buttons) = 0;
    // MensagemTempo: counts seconds and answers BtnOk by itself past the
    // limit; BtnCancel when the operator cancels.
    virtual MsgButton mensagemTempo(int limitSeconds, const QString& message, const QString& secondText,
                                    bool offerCancel) = 0;
    // The input box: the text typed, or nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& title, const QString& prompt, const QString& initial) = 0;
    // MostraAguarde: shows or updates the wait window; an empty text closes it.
    virtual void mostraAguarde(const QString& text) = 0;

    // Shorthands used all over the system.
    void informacao(const QString& text) { messageBox(text, MsgKind::Information, BtnOk); }
    void atencao(const QString& text) { messageBox(text, MsgKind::Warning, BtnOk); }
    void erro(const QString& text) { messageBox(text, MsgKind::Error, BtnOk); }
    // Confirma: true exactly when "&Sim" was pressed.
    bool confirma(const QString& text) { return mensagemDialogo(text, MsgKind::Confirmation, BtnYes | BtnNo) == BtnYes; }
};

}  // namespace qx
